#include "render/ShaderLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using quenlark::lumatrope::ShaderLibrary;

// The text of the function whose definition starts with `signature`, up to its closing
// brace; empty when the source has none.
std::string functionText(const std::string& source, const std::string& signature) {
    const auto start = source.find(signature);
    if (start == std::string::npos)
        return {};
    int depth = 0;
    for (auto i = source.find('{', start); i < source.size(); ++i) {
        depth += source[i] == '{' ? 1 : source[i] == '}' ? -1 : 0;
        if (depth == 0)
            return source.substr(start, i + 1 - start);
    }
    return source.substr(start);
}

// The effect shaders share these functions. The smooth step has an include file of its own;
// for the others every shader carries a copy. No copy may drift from the rest.
TEST(SharedShaderFunctions, EveryCopyIsTheSame) {
    for (const char* signature : {"float smoothStep(float edge0, float edge1, float x)",
                                  "vec4 getWrappedPix(sampler2D tex, vec2 coord, int mode, float wrapGain)",
                                  "vec2 equidistCoordToNormCoord(vec2 equidist)"}) {
        std::map<std::string, std::string> copies;
        for (const auto& entry : ShaderLibrary::getEntries()) {
            const auto text = functionText(std::string(entry.text()), signature);
            if (!text.empty())
                copies[entry.name] = text;
        }
        for (const auto& [name, text] : copies)
            EXPECT_EQ(text, copies.begin()->second) << signature << " differs in " << name;
    }
}

} // namespace
