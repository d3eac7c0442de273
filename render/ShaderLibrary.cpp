/*
 * getSource scans the entry table linearly on every call; getIncludes builds a name-to-text map
 * once and returns copies of it.
 */
#include "render/ShaderLibrary.h"

namespace quenlark::lumatrope {

std::string ShaderLibrary::getSource(const std::string& name) {
    for (const auto& entry : getEntries()) {
        if (name == entry.name)
            return std::string(entry.text());
    }
    return {};
}

std::map<std::string, std::string> ShaderLibrary::getIncludes() {
    static const std::map<std::string, std::string> includes = [] {
        std::map<std::string, std::string> map;
        for (const auto& entry : getEntries())
            map[entry.name] = std::string(entry.text());
        return map;
    }();
    return includes;
}

} // namespace quenlark::lumatrope
