/*
 * Builds a linked GL program from a vertex text and a fragment text, and keeps one OpenGLUniform
 * for each active uniform, keyed by name. build runs compileStage for each stage and then links.
 * On any failure it frees every GL object made so far before throwing. collectUniforms then fills
 * the map that findUniform, getUniform and uploadUniforms read. Sources come either directly or
 * through lookUp from the shader library.
 */
#include "render/OpenGLShader.h"

#include "render/GlslPreprocessor.h"
#include "render/ShaderLibrary.h"

#include <spdlog/spdlog.h>

#include <stdexcept>
#include <vector>

namespace quenlark::lumatrope {

namespace {

template <typename GetLength, typename GetLog>
std::string readInfoLog(GLuint object, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};
    // One extra zero byte keeps the text terminated even if the driver writes the full length
    // without a terminator.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    getLog(object, length, nullptr, buffer.data());
    return std::string(buffer.data());
}

std::string shaderLog(GLuint shader) {
    return readInfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}
std::string programLog(GLuint program) {
    return readInfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

// Compiles one stage; returns 0 and fills `log` on failure (the object is deleted then).
GLuint compileStage(GLenum stage, const std::string& source, std::string& log) {
    // Includes are resolved before GL sees the text, so compiler messages refer to the
    // preprocessed source.
    std::string text = GlslPreprocessor::process(source, ShaderLibrary::getIncludes());
    GLuint shader = glCreateShader(stage);
    const char* characters = text.c_str();
    glShaderSource(shader, 1, &characters, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    log = shaderLog(shader);
    glDeleteShader(shader);
    return 0;
}

ShaderSources lookUp(const ShaderLibraryNames& names) {
    ShaderSources sources{ShaderLibrary::getSource(names.vertex), ShaderLibrary::getSource(names.fragment)};
    // An empty text is treated as not found.
    if (sources.vertex.empty())
        throw std::runtime_error("Error finding vertex shader " + names.vertex);
    if (sources.fragment.empty())
        throw std::runtime_error("Error finding fragment shader " + names.fragment);
    return sources;
}

} // namespace

OpenGLShader::OpenGLShader(const ShaderSources& sources) {
    build(sources.vertex, sources.fragment);
}

OpenGLShader::OpenGLShader(const ShaderLibraryNames& names) : OpenGLShader(lookUp(names)) {}

OpenGLShader::~OpenGLShader() {
    if (program != 0)
        contextHold.release([this] { glDeleteProgram(program); });
}

void OpenGLShader::build(const std::string& vertexSource, const std::string& fragmentSource) {
    std::string log;
    vertexShader = compileStage(GL_VERTEX_SHADER, vertexSource, log);
    if (vertexShader == 0)
        throw std::runtime_error("Vertex shader:\n" + log);
    // Any exception from the second compile, including one from the preprocessor, first deletes
    // the already compiled vertex stage so that nothing is left behind.
    try {
        fragmentShader = compileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    } catch (...) {
        glDeleteShader(vertexShader);
        throw;
    }
    if (fragmentShader == 0) {
        glDeleteShader(vertexShader);
        throw std::runtime_error("Fragment shader:\n" + log);
    }
    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // Deleting attached shaders only flags them; GL frees them together with the program, so the
    // stored stage names are not usable after this point.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    // The binding must come before linking to take effect. It places ciPosition at location 0 in
    // every program built here.
    glBindAttribLocation(program, 0, "ciPosition");
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        log = programLog(program);
        glDeleteProgram(program);
        program = 0;
        throw std::runtime_error(log);
    }
    collectUniforms();
}

void OpenGLShader::collectUniforms() {
    GLint count = 0;
    GLint longestName = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longestName);
    // The buffer gets at least one byte, since a program with no active uniforms may report a
    // maximum length of 0.
    std::vector<char> name(static_cast<std::size_t>(std::max(longestName, 1)), '\0');
    for (GLint index = 0; index < count; ++index) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(index), static_cast<GLsizei>(name.size()), &length,
                           &size, &type, name.data());
        GLint location = glGetUniformLocation(program, name.data());
        // `length` excludes the terminator, so the key is exactly the reported name.
        uniforms[foundation::Symbol(std::string(name.data(), static_cast<std::size_t>(length)))] =
            std::make_shared<OpenGLUniform>(location, type);
    }
}

std::shared_ptr<Uniform> OpenGLShader::getUniform(foundation::Symbol name) {
    return findUniform(name);
}

std::shared_ptr<OpenGLUniform> OpenGLShader::findUniform(foundation::Symbol name) {
    auto found = uniforms.find(name);
    if (found != uniforms.end())
        return found->second;
    // insert reports true only for a name not seen before, so each distinct missing name is logged
    // once and later lookups of it stay silent.
    if (reportedMissingNames.insert(name).second)
        spdlog::error("Can't find uniform {}", name.toString());
    return nullptr;
}

void OpenGLShader::uploadUniforms() {
    // Each uniform sends itself only if its staged value changed since its last upload.
    for (auto& [name, uniform] : uniforms)
        uniform->upload();
}

} // namespace quenlark::lumatrope
