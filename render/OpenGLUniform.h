#pragma once

#include "render/Uniform.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quenlark::lumatrope {

// Bytes staged for a uniform of that GL type (1 for types that are never uploaded).
std::size_t uniformStagingSize(GLenum type);

// A uniform of an OpenGL program. Setting a value equal to the staged one sends nothing.
// The staged value always has the layout of the uniform's own GL type: a value of another
// type is converted numerically (int, bool and float into one another; missing vector
// components become 0, surplus ones are dropped), never copied byte for byte. A matrix
// given for a non-matrix uniform, or the other way round, or a matrix of another size, is
// refused with one log line per uniform.
class OpenGLUniform : public Uniform {
  public:
    OpenGLUniform(GLint location, GLenum type);

    void copyFrom(const Uniform& other) override;
    void set(const glm::mat4& value) override;
    void set(const glm::mat3& value) override;
    void set(const glm::mat2& value) override;
    void set(const glm::ivec4& value) override;
    void set(const glm::ivec3& value) override;
    void set(const glm::ivec2& value) override;
    void set(const glm::vec4& value) override;
    void set(const glm::vec3& value) override;
    void set(const glm::vec2& value) override;
    void set(float value) override;
    void set(int value) override;
    void set(bool value) override;

    // Sends the staged value to the program in use when it changed since the last upload.
    void upload();

    GLint getLocation() const { return location; }
    GLenum getType() const { return type; }
    bool isDirty() const { return dirty; }

  private:
    void stageFloats(const float* values, int count, int matrixColumns);
    void stageInts(const std::int32_t* values, int count);
    // Stages the bytes and marks them for upload, unless they equal the bytes staged before.
    void store(const std::byte* converted, std::size_t size);
    void refuseShape(int givenMatrixColumns);

    GLint location;
    GLenum type;
    std::unique_ptr<std::byte[]> staging;
    std::size_t stagingSize;
    bool dirty = false;
    bool staged = false;
    bool shapeMismatchLogged = false;
};

} // namespace quenlark::lumatrope
