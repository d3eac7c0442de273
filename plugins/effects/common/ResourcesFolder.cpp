/*
 * Picks the resources folder in this order: a path set through setResourcesFolder, then
 * "Resources" beside the program if that is a directory, then a source folder compiled into the
 * build.
 */
#include "plugins/effects/common/ResourcesFolder.h"

#include "foundation/util/Program.h"

#include <system_error>

namespace {

std::filesystem::path& overriddenFolder() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path besideTheProgram() {
    const auto program = quenlark::foundation::getExecutablePath();
    if (program.empty())
        return {};
    // For "/apps/tool/prog" the joined path "/apps/tool/prog/../Resources" normalises to
    // "/apps/tool/Resources".
    return (program / ".." / "Resources").lexically_normal();
}

} // namespace

std::filesystem::path getResourcesFolder() {
    if (!overriddenFolder().empty())
        return overriddenFolder();
    auto folder = besideTheProgram();
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder, error))
        return folder;
#ifdef LUMATROPE_SOURCE_RESOURCES
    return LUMATROPE_SOURCE_RESOURCES;
#else
    // With no compiled-in fallback, the candidate is returned even when it is not a directory, and
    // it is empty when the program path is unknown.
    return folder;
#endif
}

void setResourcesFolder(const std::filesystem::path& folder) {
    overriddenFolder() = folder;
}
