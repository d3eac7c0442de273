/*
 * Keeps one ISF shader loaded from its files and reloads it when they change, plus a cache that
 * shares one resource per base path. The constructor resolves both paths, loads once and registers
 * file watchers whose callbacks call reload on the same object; the destructor removes them.
 * reload rebuilds the IsfShader and turns any failure into `error`. The cache holds weak pointers,
 * so it never keeps a resource alive by itself.
 */
#include "plugins/isf/resource/IsfResource.h"

#include "foundation/files/FileSearchPath.h"
#include "foundation/files/Watchdog.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

using quenlark::foundation::FileSearchPath;
using quenlark::foundation::Watchdog;

namespace {

// Without a search path, only a regular file at the path as given counts. An unfound file gives
// the empty text, which later checks treat as absent.
std::string locate(const std::string& path) {
    if (auto* searchPath = FileSearchPath::get())
        return searchPath->locate(path).value_or("");
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored) ? path : "";
}

bool isExistingFile(const std::string& path) {
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

// The whole file, or the empty text when it cannot be read.
std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // A file that cannot be opened leaves the stream failed and yields the empty text.
    return file ? text.str() : std::string();
}

} // namespace

IsfResource::IsfResource(const std::string& basePath)
    : vertexPath(locate(basePath + ".vs")), fragmentPath(locate(basePath + ".fs")) {
    if (!isExistingFile(fragmentPath))
        throw std::runtime_error("Fragment Shader Path: " + basePath + ".fs" + " does not exist");
    reload();
    const auto reloadOnChange = [this](const std::filesystem::path&) { reload(); };
    fragmentWatcher = Watchdog::watch(fragmentPath, reloadOnChange);
    if (!vertexPath.empty()) {
        // A throw here skips the destructor, so the fragment watcher registered just before is
        // removed by hand.
        try {
            vertexWatcher = Watchdog::watch(vertexPath, reloadOnChange);
        } catch (...) {
            Watchdog::unwatch(fragmentPath, fragmentWatcher);
            throw;
        }
    }
}

// Only this resource's watchers go: another resource may watch the same files.
IsfResource::~IsfResource() {
    if (!vertexPath.empty())
        Watchdog::unwatch(vertexPath, vertexWatcher);
    Watchdog::unwatch(fragmentPath, fragmentWatcher);
}

void IsfResource::reload() {
    // Raised even when the load fails, so users also notice a change to an error.
    ++version;
    // An unreadable fragment reads as empty text, which has no header, so IsfShader throws and the
    // failure lands in `error`.
    const std::string fragmentText = readText(fragmentPath);
    std::optional<std::string> vertexText;
    if (isExistingFile(vertexPath))
        vertexText = readText(vertexPath);
    const std::string name = std::filesystem::path(fragmentPath).stem().string();
    error.reset();
    try {
        shader = std::make_unique<IsfShader>(vertexText, fragmentText);
    } catch (const std::exception& failure) {
        shader.reset();
        error = IsfError{1, "Failed to create shader '" + name + "'\n" + failure.what()};
    } catch (...) {
        shader.reset();
        error = IsfError{0, "Unknown error creating shader '" + name + "'"};
    }
}

std::shared_ptr<IsfResource> IsfResourceCache::getOrCreate(const std::string& basePath) {
    auto& cache = entries();
    if (const auto entry = cache.find(basePath); entry != cache.end())
        if (auto resource = entry->second.lock())
            return resource;
    try {
        auto resource = std::make_shared<IsfResource>(basePath);
        // An expired entry for this path is overwritten here; entries are replaced, never erased.
        cache[basePath] = resource;
        return resource;
    } catch (const std::exception& failure) {
        throw std::runtime_error(std::string("Failed to create the ISF Resource\n") + failure.what());
    } catch (...) {
        throw std::runtime_error("Unknown error creating ISF Resource.");
    }
}

std::map<std::string, std::weak_ptr<IsfResource>>& IsfResourceCache::entries() {
    static std::map<std::string, std::weak_ptr<IsfResource>> cache;
    return cache;
}
