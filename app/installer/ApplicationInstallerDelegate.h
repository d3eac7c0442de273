#pragma once

#include "app/installer/InstallerDelegate.h"

#include <functional>
#include <string>

namespace quenlark::lumatrope {

// The installer's copies and the opening of the demo set as the application performs them.
// The copies take their folders from the resources folder and replace files without
// deleting any.
class ApplicationInstallerDelegate : public InstallerDelegate {
  public:
    // Opens a document with the desktop's program for it; false when that could not start.
    using DocumentOpener = std::function<bool(const std::filesystem::path&)>;
    // Shows a warning with a title and a text.
    using WarningBox = std::function<void(const std::string&, const std::string&)>;

    // The desktop's opener and an asynchronous warning box.
    ApplicationInstallerDelegate();
    ApplicationInstallerDelegate(DocumentOpener opener, WarningBox warningBox);

    // Opens the running Live's demo set; any failure shows "Couldn't open Demo Set".
    void openDemoProject() override;
    // "ISF Shaders" into "Lumatrope/ISF Shaders/Factory", refreshed on every call; the
    // "User" folder beside it is made once and then left alone.
    void installISFShaders(const std::filesystem::path& userLibrary) override;
    void installPluginSDK(const std::filesystem::path& userLibrary) override;
    void installVideoSamples(const std::filesystem::path& userLibrary) override;

  private:
    DocumentOpener openDocument;
    WarningBox showWarning;
};

} // namespace quenlark::lumatrope
