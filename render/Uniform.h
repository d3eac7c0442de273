#pragma once

#include <glm/mat2x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace quenlark::lumatrope {

// One uniform of a shader program. Values are staged on the CPU at any time and sent to
// the program at its next draw, only when they changed.
class Uniform {
  public:
    virtual ~Uniform() = default;

    virtual void copyFrom(const Uniform& other) = 0;
    virtual void set(const glm::mat4& value) = 0;
    virtual void set(const glm::mat3& value) = 0;
    virtual void set(const glm::mat2& value) = 0;
    virtual void set(const glm::ivec4& value) = 0;
    virtual void set(const glm::ivec3& value) = 0;
    virtual void set(const glm::ivec2& value) = 0;
    virtual void set(const glm::vec4& value) = 0;
    virtual void set(const glm::vec3& value) = 0;
    virtual void set(const glm::vec2& value) = 0;
    virtual void set(float value) = 0;
    virtual void set(int value) = 0;
    virtual void set(bool value) = 0;
};

// Handed out by a pass whose shader could not be built: accepts everything, does nothing.
class NoopUniform : public Uniform {
  public:
    void copyFrom(const Uniform&) override {}
    void set(const glm::mat4&) override {}
    void set(const glm::mat3&) override {}
    void set(const glm::mat2&) override {}
    void set(const glm::ivec4&) override {}
    void set(const glm::ivec3&) override {}
    void set(const glm::ivec2&) override {}
    void set(const glm::vec4&) override {}
    void set(const glm::vec3&) override {}
    void set(const glm::vec2&) override {}
    void set(float) override {}
    void set(int) override {}
    void set(bool) override {}
};

} // namespace quenlark::lumatrope
