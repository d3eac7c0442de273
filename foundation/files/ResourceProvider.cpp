#include "foundation/files/ResourceProvider.h"

#include "foundation/util/Program.h"

#include <system_error>

namespace quenlark::foundation {

namespace {

const ResourceProvider*& currentInstance() {
    static const ResourceProvider* instance = nullptr;
    return instance;
}

} // namespace

ResourceProvider::ResourceProvider() {
    currentInstance() = this;
}

ResourceProvider::~ResourceProvider() {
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
    return (programFile / ".." / "Resources").lexically_normal();
}

std::filesystem::path applicationResourcesDirectory() {
    const auto program = getExecutablePath();
    auto folder = program.empty() ? std::filesystem::path() : resourcesDirectoryBeside(program);
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder, error))
        return folder;
#ifdef LUMATROPE_SOURCE_RESOURCES
    return LUMATROPE_SOURCE_RESOURCES;
#else
    return folder;
#endif
}

std::filesystem::path getResourcesDirectory() {
    const auto* instance = ResourceProvider::getInstance();
    return instance ? instance->getResourcesDirectory() : applicationResourcesDirectory();
}

} // namespace quenlark::foundation
