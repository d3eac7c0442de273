/*
 * Installs bundled content into a running Live's User Library. Each install function takes its
 * source from the resources folder and its destination from the User Library lookup, then passes
 * both to copyFolderTree. Looking up the destination can throw before any copy starts.
 */
#include "foundation/livesetup/ContentInstallation.h"

#include "foundation/livesetup/BundledContent.h"
#include "foundation/livesetup/SetupChecks.h"
#include "foundation/livesetup/UserLibrary.h"
#include "foundation/util/PathConversion.h"

#include <stdexcept>

namespace quenlark::foundation {

void copyFolderTree(const std::filesystem::path& source, const std::filesystem::path& destination,
                    const std::string& failureText) {
    // copyDirectoryTo reports failure only by returning false; that result is turned into an
    // exception carrying the caller's text.
    if (!juce::File(toJuceString(source)).copyDirectoryTo(juce::File(toJuceString(destination))))
        throw std::runtime_error(failureText);
}

void installControlSurface(const LiveApp& app) {
    // This check runs first, so an incompatible bundle is refused before the User Library is
    // looked up or anything is copied.
    if (!isResourceControlSurfaceCompatible())
        throw std::runtime_error("The bundled Control Surface is not compatible with this application");
    copyFolderTree(getResourceControlSurfaceDirectory(), getControlSurfaceDirectory(app),
                   "Failed to install the Control Surface");
}

void installDemoProject(const LiveApp& app) {
    copyFolderTree(getResourceDemoProjectDirectory(), getDemoProjectDirectory(app),
                   "Failed to install the Demo Project");
}

void installPlugins(const LiveApp& app) {
    const juce::File bundled(toJuceString(getResourcePluginsDirectory()));
    // Only entries directly inside the folder are counted; a missing folder also counts 0 and
    // gives the same error.
    if (bundled.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*") == 0)
        throw std::runtime_error("The bundled Plugins directory is empty");
    copyFolderTree(getResourcePluginsDirectory(), getPluginsDirectory(app), "Failed to install the Plugins");
}

} // namespace quenlark::foundation
