#pragma once

#include "platform/gl/GlContextHold.h"
#include "render/OpenGLUniform.h"
#include "render/Shader.h"

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace quenlark::lumatrope {

// A program built from two GLSL texts, both first run through the GLSL preprocessor with
// the shader library as includes; attribute "ciPosition" is bound to location 0. Every
// active uniform becomes an OpenGLUniform. Building throws std::runtime_error with the
// compiler's or linker's message; nothing is left behind then. Needs a current context.
class OpenGLShader : public Shader {
  public:
    explicit OpenGLShader(const ShaderSources& sources);
    // Throws when the library lacks either name (the vertex stage is checked first).
    explicit OpenGLShader(const ShaderLibraryNames& names);
    ~OpenGLShader() override;

    OpenGLShader(const OpenGLShader&) = delete;
    OpenGLShader& operator=(const OpenGLShader&) = delete;

    // A missing name is logged once per shader; every later miss stays silent.
    std::shared_ptr<Uniform> getUniform(foundation::Symbol name) override;
    // getUniform with the OpenGL type.
    std::shared_ptr<OpenGLUniform> findUniform(foundation::Symbol name);

    const std::unordered_map<foundation::Symbol, std::shared_ptr<OpenGLUniform>>& getUniforms() const {
        return uniforms;
    }
    GLuint getProgram() const { return program; }

    // Sends every changed uniform to the program, which must be in use.
    void uploadUniforms();

  private:
    void build(const std::string& vertexSource, const std::string& fragmentSource);
    void collectUniforms();

    // First, so that it ends last: the names are freed in the context that made them.
    platform::gl::GlContextHold contextHold;
    std::unordered_map<foundation::Symbol, std::shared_ptr<OpenGLUniform>> uniforms;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLuint program = 0;
    std::unordered_set<foundation::Symbol> reportedMissingNames;
};

} // namespace quenlark::lumatrope
