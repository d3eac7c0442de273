#include "render/OpenGLShader.h"
#include "render/ShaderLibrary.h"
#include "render/ShaderStagePairs.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quenlark::lumatrope {
namespace {

using ShaderLibraryOnMesa = testing::GlTest;

// Builds a program and reports the build error, if any, as a test failure.
void expectBuilds(const ShaderSources& sources, const std::string& description) {
    try {
        OpenGLShader shader(sources);
    } catch (const std::runtime_error& error) {
        ADD_FAILURE() << description << ":\n" << error.what();
    }
}

// Every source compiles: fragment stages with "pass2.vert" (which feeds every input a
// library stage reads), vertex stages with "pass.frag", include files inside a stage.
TEST_F(ShaderLibraryOnMesa, EverySourceCompiles) {
    std::string passFragment = ShaderLibrary::getSource("pass.frag");
    std::string pass2Vertex = ShaderLibrary::getSource("pass2.vert");
    for (const auto& entry : ShaderLibrary::getEntries()) {
        std::string name = entry.name;
        std::string text(entry.text());
        if (name.ends_with(".vert")) {
            expectBuilds({text, passFragment}, name);
        } else if (name.ends_with(".frag")) {
            expectBuilds({pass2Vertex, text}, name);
        } else {
            std::string includer = "#version 150\n#include \"" + name +
                                   "\"\nout vec4 outColor;\nvoid main() { outColor = vec4(0.0); }\n";
            expectBuilds({pass2Vertex, includer}, name);
        }
    }
}

TEST_F(ShaderLibraryOnMesa, EveryPairInUseLinks) {
    for (const auto& pair : shaderStagePairs::all) {
        try {
            OpenGLShader shader(ShaderLibraryNames{pair.vertex, pair.fragment});
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << pair.vertex << " + " << pair.fragment << ":\n" << error.what();
        }
    }
}

} // namespace
} // namespace quenlark::lumatrope
