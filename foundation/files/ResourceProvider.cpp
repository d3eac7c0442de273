/*
 * Keeps one process-wide pointer to the latest ResourceProvider built, and resolves the resources
 * folder through it or, when there is none, from the running program's own path. For a program
 * file, the folder beside it is taken when it exists. Otherwise the program's canonical path is
 * compared with the configured build tree, and a program found under that tree gets the source
 * folder. Any other program gets the beside path even though it is missing.
 */
#include "foundation/files/ResourceProvider.h"

#include "foundation/util/Program.h"

#include <system_error>

namespace quenlark::foundation {

namespace {

// A function-local static, so the pointer is set up on first use whatever order the static
// initializers run in.
const ResourceProvider*& currentInstance() {
    static const ResourceProvider* instance = nullptr;
    return instance;
}

} // namespace

ResourceProvider::ResourceProvider() {
    currentInstance() = this;
}

ResourceProvider::~ResourceProvider() {
    // Clears the pointer only while this provider is still the current one, so destroying an older
    // provider leaves a newer one in place.
    if (currentInstance() == this)
        currentInstance() = nullptr;
}

const ResourceProvider* ResourceProvider::getInstance() {
    return currentInstance();
}

std::filesystem::path ApplicationResourceProvider::getResourcesDirectory() const {
    return applicationResourcesDirectory();
}

std::filesystem::path resourcesDirectoryBeside(const std::filesystem::path& programFile) {
    // Purely lexical: "/x/bin/App" becomes "/x/bin/App/../Resources" and then "/x/bin/Resources".
    // No filesystem access is made, so symlinks are not followed.
    return (programFile / ".." / "Resources").lexically_normal();
}

std::filesystem::path resourcesDirectoryFor(const std::filesystem::path& programFile,
                                            const std::filesystem::path& buildTree,
                                            const std::filesystem::path& sourceResources) {
    if (programFile.empty())
        return {};
    const auto beside = resourcesDirectoryBeside(programFile);
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into "not a directory" instead of
    // an exception. Empty build-tree or source paths switch the fallback off.
    if (std::filesystem::is_directory(beside, error) || buildTree.empty() || sourceResources.empty())
        return beside;
    // For example, program "/b/tests/T" under build tree "/b" gives "tests/T", which is inside.
    // Program "/opt/T" gives "../opt/T", which is outside. An empty result also counts as outside.
    const auto fromBuildTree = std::filesystem::weakly_canonical(programFile, error)
                                   .lexically_relative(std::filesystem::weakly_canonical(buildTree, error));
    const bool inBuildTree = !error && !fromBuildTree.empty() && *fromBuildTree.begin() != "..";
    return inBuildTree ? sourceResources : beside;
}

std::filesystem::path applicationResourcesDirectory() {
#if defined(LUMATROPE_BUILD_TREE) && defined(LUMATROPE_SOURCE_RESOURCES)
    // Without both build-time paths, empty arguments make the result always the beside folder.
    return resourcesDirectoryFor(getExecutablePath(), LUMATROPE_BUILD_TREE, LUMATROPE_SOURCE_RESOURCES);
#else
    return resourcesDirectoryFor(getExecutablePath(), {}, {});
#endif
}

std::filesystem::path getResourcesDirectory() {
    const auto* instance = ResourceProvider::getInstance();
    return instance ? instance->getResourcesDirectory() : applicationResourcesDirectory();
}

} // namespace quenlark::foundation
