#pragma once

#include <filesystem>

namespace quenlark::lumatrope {

// What the installer asks of the application: three copies into Live's User Library and
// opening the demo set.
class InstallerDelegate {
  public:
    virtual ~InstallerDelegate() = default;

    // Opens the demo set in Live; reports its own failures and never throws.
    virtual void openDemoProject() = 0;
    // Each copies into the User Library folder given; throws std::runtime_error on failure.
    virtual void installISFShaders(const std::filesystem::path& userLibrary) = 0;
    virtual void installPluginSDK(const std::filesystem::path& userLibrary) = 0;
    virtual void installVideoSamples(const std::filesystem::path& userLibrary) = 0;
};

} // namespace quenlark::lumatrope
