#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace quenlark::lumatrope {

// The built-in GLSL sources, compiled into the program from the shaders folder, by file
// name. Names are compared exactly (case-sensitive, whole string).
class ShaderLibrary {
  public:
    struct Entry {
        const char* name;
        const unsigned char* bytes;
        std::size_t size;

        std::string_view text() const { return {reinterpret_cast<const char*>(bytes), size}; }
    };

    // The source of that file, or the empty string when the library has none.
    static std::string getSource(const std::string& name);

    // Every source by file name, for the preprocessor's includes; a fresh copy per call.
    static std::map<std::string, std::string> getIncludes();

    // The whole table, in no particular order.
    static std::span<const Entry> getEntries();
};

// A vertex and a fragment stage of the library that are drawn together.
struct ShaderStagePair {
    const char* vertex;
    const char* fragment;
};

} // namespace quenlark::lumatrope
