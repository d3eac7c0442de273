/*
 * Builds a throwaway Live installation for tests: a fake platform that reports a running Live
 * process, a product version and a roaming folder, and maps "C:\" paths into a temporary folder,
 * plus the preferences, user library and resource files around it. The FakeLiveSetup constructor
 * fills in the fake platform before it writes any file, because preferencesFolder() reads the
 * product version. It then installs the fake as the Live platform, and the destructor hands back
 * the platform it replaced. Tests then start or quit Live and rewrite the library and preferences
 * files to build each situation.
 */
#include "tests/foundation/livesetup/support/FakeLiveSetup.h"

#include <fstream>
#include <iterator>

namespace quenlark::foundation::testing {

namespace {

// The name as 16 bytes, each letter followed by a zero byte; the explicit length keeps the
// embedded zeros, which a plain literal would cut off at the first one.
const std::string utf16Name = std::string("Q\0u\0e\0n\0l\0a\0r\0k\0", 16);

} // namespace

void writeFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is flushed and closed at the end of the statement; binary mode writes
    // the bytes unchanged.
    std::ofstream(file, std::ios::binary) << content;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    // Reads the whole file unchanged; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::filesystem::path FakeLivePlatform::toLocalPath(const platform::live::LiveProcess&,
                                                    const std::string& livePath) const {
    // Only paths starting with "C:\" map anywhere; any other path gives an empty path.
    if (livePath.rfind("C:\\", 0) != 0)
        return {};
    auto path = driveC;
    std::string rest = livePath.substr(3);
    // Splits on backslashes and skips empty pieces, so "Users\me\" becomes driveC/"Users"/"me":
    // the pieces end at 5 and 8, and after the trailing backslash start reaches the size and the
    // loop stops.
    for (std::size_t start = 0; start < rest.size();) {
        const auto end = std::min(rest.find('\\', start), rest.size());
        if (end > start)
            path /= rest.substr(start, end - start);
        start = end + 1;
    }
    return path;
}

FakeLiveSetup::FakeLiveSetup() : platform(std::make_shared<FakeLivePlatform>()) {
    // Set before any file is written, since preferencesFolder() builds "Live 11.3.4" from this
    // version.
    platform->productVersion = "11.3.4";
    platform->roaming = folder / "roaming";
    platform->driveC = folder / "c";
    startLive();
    std::filesystem::create_directories(userLibrary());
    // Mapped through toLocalPath, this project path plus the project name gives exactly
    // userLibrary().
    writeLibraryConfig("C:\\Users\\me\\Documents\\Ableton\\", "User Library");
    writeFile(resources() / "Control Surface" / "version", "2.3.2");
    writeFile(resources() / "Control Surface" / "__init__.py", "# control surface\n");
    writeFile(resources() / "Demo Project" / "Lumatrope Demo.als", "demo");
    writeFile(resources() / "Demo Project" / "Lumatrope Intro Demo.als", "intro demo");
    writeFile(resources() / "Plugins" / ".version", "7");
    writeFile(resources() / "Plugins" / "Lumatrope Effect.amxd", "device");
    writeFile(resources() / "ISF Shaders" / "Invert.fs", "factory shader");
    writeFile(resources() / "Plugin SDK" / "README.txt", "kit");
    writeFile(resources() / "Video Samples" / "Sample.txt", "video");
    // Keeps whatever setLivePlatform hands back so that the destructor can reinstall it.
    replacedPlatform = platform::live::setLivePlatform(platform);
    resourceProvider = std::make_unique<FolderResourceProvider>(resources());
}

FakeLiveSetup::~FakeLiveSetup() {
    // Runs before the members are destroyed, so the fake is swapped out while this object still
    // holds it.
    platform::live::setLivePlatform(replacedPlatform);
}

void FakeLiveSetup::quitLive() {
    // findLive() then reports no process until startLive() is called again.
    platform->running.reset();
}

void FakeLiveSetup::startLive(const std::string& programName) {
    platform->running =
        platform::live::LiveProcess{4242, "C:\\ProgramData\\Ableton\\Live 11 Suite\\Program\\" + programName};
}

std::filesystem::path FakeLiveSetup::userLibrary() const {
    // Matches userLibraryLivePath mapped through toLocalPath with driveC set to folder / "c".
    return folder / "c" / "Users" / "me" / "Documents" / "Ableton" / "User Library";
}

std::filesystem::path FakeLiveSetup::preferencesFolder() const {
    // If a test clears productVersion, the folder is named "Live NaN".
    return folder / "roaming" / "Ableton" / ("Live " + platform->productVersion.value_or("NaN")) /
           "Preferences";
}

std::filesystem::path FakeLiveSetup::resources() const {
    return folder / "app" / "Resources";
}

void FakeLiveSetup::writeLibraryConfig(const std::string& projectPath, const std::string& projectName) {
    writeLibraryConfigText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ableton>\n  <ContentLibrary>\n"
        "    <UserLibrary>\n      <LibraryProject>\n        <ProjectPath Value=\"" +
        projectPath + "\" />\n        <ProjectName Value=\"" + projectName +
        "\" />\n      </LibraryProject>\n    </UserLibrary>\n  </ContentLibrary>\n</Ableton>\n");
}

void FakeLiveSetup::writeLibraryConfigText(const std::string& text) {
    writeFile(preferencesFolder() / "Library.cfg", text);
}

void FakeLiveSetup::selectControlSurface() {
    // A fixed four-byte prefix, the 16 name bytes and one closing byte, kept as a std::string so
    // that the zero bytes survive.
    writeFile(preferencesFolder() / "Preferences.cfg", std::string("\x12\x34\0\0", 4) + utf16Name + "\x01");
}

void FakeLiveSetup::completeSetup() {
    // The versions written here match the ones under resources(): 2.3.2 for the control surface
    // and 7 for the devices.
    writeFile(userLibrary() / "Remote Scripts" / "Quenlark" / "version", "2.3.2");
    writeFile(userLibrary() / "Lumatrope" / "2.1 Devices" / ".version", "7");
    std::filesystem::create_directories(userLibrary() / "Lumatrope" / "2.1 Demo Project");
    selectControlSurface();
}

} // namespace quenlark::foundation::testing
