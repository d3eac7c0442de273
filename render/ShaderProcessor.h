#pragma once

#include "render/Shader.h"
#include "render/ShaderProcessorImpl.h"

#include <concepts>
#include <memory>
#include <string>

namespace quenlark::lumatrope {

// The value types a uniform can be set from.
template <typename Value>
concept UniformValue =
    std::same_as<Value, glm::mat4> || std::same_as<Value, glm::mat3> || std::same_as<Value, glm::mat2> ||
    std::same_as<Value, glm::ivec4> || std::same_as<Value, glm::ivec3> || std::same_as<Value, glm::ivec2> ||
    std::same_as<Value, glm::vec4> || std::same_as<Value, glm::vec3> || std::same_as<Value, glm::vec2> ||
    std::same_as<Value, float> || std::same_as<Value, int> || std::same_as<Value, bool>;

// A full-screen pass: one shader program drawn over the whole target with named input
// textures and uniforms. Textures and uniform values persist between draws.
class ShaderProcessor {
  public:
    // From two files of the shader library, made by the current renderer. When the shader
    // cannot be built, writes the error to the console and becomes a pass that draws
    // nothing and accepts every call; it never throws.
    ShaderProcessor(const std::string& vertexName, const std::string& fragmentName);
    // Over a built shader; throws what the renderer throws, and std::runtime_error when
    // there is no renderer.
    explicit ShaderProcessor(std::shared_ptr<Shader> shader);
    ~ShaderProcessor();

    ShaderProcessor(const ShaderProcessor&) = delete;
    ShaderProcessor& operator=(const ShaderProcessor&) = delete;

    // An empty target draws nothing.
    void draw(const std::shared_ptr<Fbo>& target);
    // Binds the texture to the sampler "tex0".
    void setInputTexture(const std::shared_ptr<Texture>& texture);
    void setTexture(foundation::Symbol samplerName, const std::shared_ptr<Texture>& texture);
    // Empty (and logged once) when the program has no such active uniform.
    std::shared_ptr<Uniform> getUniform(foundation::Symbol name);
    std::vector<foundation::Symbol> getUniformNames();
    // False for a pass whose shader could not be built.
    bool canDraw() const { return built; }

    // Stages the value for the next draw; a name the program lacks is logged and skipped.
    template <UniformValue Value>
    void setUniform(foundation::Symbol name, const Value& value) {
        if (auto uniform = getUniform(name))
            uniform->set(value);
    }

  private:
    std::unique_ptr<ShaderProcessorImpl> impl;
    bool built = true;
};

} // namespace quenlark::lumatrope
