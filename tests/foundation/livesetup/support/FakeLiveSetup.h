#pragma once

#include "foundation/files/ResourceProvider.h"
#include "platform/live/LivePlatform.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quenlark::foundation::testing {

// A made-up Live: whether it runs, its version and program path are set by the test. Its
// drive "C:" is a folder of the test's own; other paths name no place.
class FakeLivePlatform : public platform::live::LivePlatform {
  public:
    std::optional<platform::live::LiveProcess> running;
    std::optional<std::string> productVersion;
    std::filesystem::path roaming;
    std::filesystem::path driveC;

    std::optional<platform::live::LiveProcess> findLive() const override { return running; }
    std::optional<std::string> readProductVersion(const platform::live::LiveProcess&) const override {
        return productVersion;
    }
    std::filesystem::path getRoamingDirectory(const platform::live::LiveProcess&) const override {
        return roaming;
    }
    std::filesystem::path toLocalPath(const platform::live::LiveProcess&,
                                      const std::string& livePath) const override;
};

// A Live set-up in a temporary folder, installed as the process-wide platform and resources
// folder while the object lives: Live 11.3.4 Suite runs; its "Library.cfg" names
// "C:\Users\me\Documents\Ableton\User Library", which exists; the resources folder holds a
// control surface of version 2.3.2, a demo project, devices numbered 7, ISF shaders, a plug-in
// kit and video samples. Nothing is installed and the control surface is not selected.
class FakeLiveSetup {
  public:
    FakeLiveSetup();
    ~FakeLiveSetup();
    FakeLiveSetup(const FakeLiveSetup&) = delete;
    FakeLiveSetup& operator=(const FakeLiveSetup&) = delete;

    static constexpr const char* userLibraryLivePath = "C:\\Users\\me\\Documents\\Ableton\\User Library";

    FakeLivePlatform& live() { return *platform; }
    void quitLive();
    void startLive(const std::string& programName = "Ableton Live 11 Suite.exe");

    const std::filesystem::path& root() const { return folder.path(); }
    std::filesystem::path userLibrary() const;
    std::filesystem::path preferencesFolder() const;
    std::filesystem::path resources() const;

    // Live's "Library.cfg" naming `projectPath` and `projectName`, or with the given whole text.
    void writeLibraryConfig(const std::string& projectPath, const std::string& projectName);
    void writeLibraryConfigText(const std::string& text);

    // Live's "Preferences.cfg" holding the control surface's name, so that it is selected.
    void selectControlSurface();
    // Everything installed and selected, so that no set-up step is needed.
    void completeSetup();

  private:
    TemporaryFolder folder;
    std::shared_ptr<FakeLivePlatform> platform;
    std::shared_ptr<platform::live::LivePlatform> replacedPlatform;
    std::unique_ptr<FolderResourceProvider> resourceProvider;
};

// Writes `content` to `file`, making its folders.
void writeFile(const std::filesystem::path& file, const std::string& content);
std::string readFile(const std::filesystem::path& file);

} // namespace quenlark::foundation::testing
