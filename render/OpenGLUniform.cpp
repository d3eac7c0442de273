/*
 * Stages values for one GL uniform in a small byte buffer and sends them to the program only when
 * they have changed. layoutOf maps the GL type to a component kind, a count and a matrix shape.
 * Every set overload funnels into stageFloats or stageInts; these convert to that layout, pad or
 * cut to its count, and hand the bytes to store, which compares them with what is staged and
 * raises dirty. upload then issues the one glUniform call that matches the type and clears dirty.
 */
#include "render/OpenGLUniform.h"

#include <glm/gtc/type_ptr.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenlark::lumatrope {

namespace {

enum class ComponentKind { Float, Int, Bool, Unsent };

// How a GL type is staged: the kind and number of its components, and for matrices the
// number of columns (0 for scalars and vectors).
struct StagingLayout {
    ComponentKind kind;
    int components;
    int matrixColumns;
};

StagingLayout layoutOf(GLenum type) {
    switch (type) {
    case GL_FLOAT:
        return {ComponentKind::Float, 1, 0};
    case GL_FLOAT_VEC2:
        return {ComponentKind::Float, 2, 0};
    case GL_FLOAT_VEC3:
        return {ComponentKind::Float, 3, 0};
    case GL_FLOAT_VEC4:
        return {ComponentKind::Float, 4, 0};
    case GL_FLOAT_MAT2:
        return {ComponentKind::Float, 4, 2};
    case GL_FLOAT_MAT3:
        return {ComponentKind::Float, 9, 3};
    case GL_FLOAT_MAT4:
        return {ComponentKind::Float, 16, 4};
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_INT:
    case GL_UNSIGNED_INT:
    // Samplers stage as one int, but upload has no case for them, so their unit is set by whoever
    // binds the texture.
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_RECT:
        return {ComponentKind::Int, 1, 0};
    case GL_INT_VEC2:
        return {ComponentKind::Int, 2, 0};
    case GL_INT_VEC3:
        return {ComponentKind::Int, 3, 0};
    case GL_INT_VEC4:
        return {ComponentKind::Int, 4, 0};
    case GL_BOOL:
        return {ComponentKind::Bool, 1, 0};
    default:
        return {ComponentKind::Unsent, 0, 0};
    }
}

// Clamps, then truncates toward zero: 2.7 gives 2, -1.5 gives -1, NaN gives 0 and 1e10 gives
// 2147483520.
std::int32_t toInt32(float value) {
    if (std::isnan(value))
        return 0;
    constexpr float lowest = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    // The int32 maximum is not representable as a float; it would round up to 2^31 and overflow
    // the cast, so the limit is 2^31 - 128, the largest float below it.
    constexpr float highest = static_cast<float>(std::numeric_limits<std::int32_t>::max() - 127);
    return static_cast<std::int32_t>(std::clamp(value, lowest, highest));
}

const char* describeShape(int matrixColumns) {
    switch (matrixColumns) {
    case 2:
        return "mat2";
    case 3:
        return "mat3";
    case 4:
        return "mat4";
    default:
        return "scalar or vector";
    }
}

} // namespace

std::size_t uniformStagingSize(GLenum type) {
    StagingLayout layout = layoutOf(type);
    // Four bytes per component: 4 for a float or bool, 16 for a vec4 or ivec4, 64 for a mat4;
    // unsent types get 1.
    return layout.kind == ComponentKind::Unsent ? 1 : static_cast<std::size_t>(layout.components) * 4;
}

OpenGLUniform::OpenGLUniform(GLint uniformLocation, GLenum glType)
    : location(uniformLocation), type(glType),
      staging(std::make_unique<std::byte[]>(uniformStagingSize(glType))),
      stagingSize(uniformStagingSize(glType)) {}

void OpenGLUniform::stageFloats(const float* values, int count, int matrixColumns) {
    StagingLayout layout = layoutOf(type);
    // The matrix shape must match exactly: a vec4 sent to a mat2 uniform is refused even though
    // both hold four floats. Unsent types skip the check and store zero bytes.
    if (layout.kind != ComponentKind::Unsent && matrixColumns != layout.matrixColumns) {
        refuseShape(matrixColumns);
        return;
    }
    std::byte converted[64];
    for (int i = 0; i < layout.components; ++i) {
        // Missing components become 0 and extra ones are dropped, so a vec2 (1, 2) set on a vec4
        // uniform stages (1, 2, 0, 0).
        float value = i < count ? values[i] : 0.0f;
        // Only Int and Bool kinds use this value: a bool becomes 1 for any non-zero float, and an
        // int is truncated through toInt32.
        std::int32_t integer = layout.kind == ComponentKind::Bool ? (value != 0.0f ? 1 : 0) : toInt32(value);
        if (layout.kind == ComponentKind::Float)
            std::memcpy(converted + i * 4, &value, 4);
        else
            std::memcpy(converted + i * 4, &integer, 4);
    }
    store(converted, static_cast<std::size_t>(layout.components) * 4);
}

void OpenGLUniform::stageInts(const std::int32_t* values, int count) {
    StagingLayout layout = layoutOf(type);
    if (layout.kind != ComponentKind::Unsent && layout.matrixColumns != 0) {
        refuseShape(0);
        return;
    }
    std::byte converted[16];
    for (int i = 0; i < layout.components; ++i) {
        std::int32_t integer = i < count ? values[i] : 0;
        if (layout.kind == ComponentKind::Bool)
            integer = integer != 0 ? 1 : 0;
        // A Float uniform receives the integer's float value, so 3 stages 3.0f.
        auto value = static_cast<float>(integer);
        if (layout.kind == ComponentKind::Float)
            std::memcpy(converted + i * 4, &value, 4);
        else
            std::memcpy(converted + i * 4, &integer, 4);
    }
    store(converted, static_cast<std::size_t>(layout.components) * 4);
}

// The first value is always sent: the program's own value may come from an initialiser.
void OpenGLUniform::store(const std::byte* converted, std::size_t size) {
    // After the first store, equal bytes leave dirty unchanged, so setting the same value every
    // frame costs no GL call.
    if (staged && std::memcmp(staging.get(), converted, size) == 0)
        return;
    std::memcpy(staging.get(), converted, size);
    staged = true;
    dirty = true;
}

void OpenGLUniform::refuseShape(int givenMatrixColumns) {
    // One report per uniform; later refusals of any shape stay silent.
    if (shapeMismatchLogged)
        return;
    shapeMismatchLogged = true;
    spdlog::error("A {} value cannot be stored in the uniform at location {} (GL type 0x{:x}); it is ignored",
                  describeShape(givenMatrixColumns), location, type);
}

void OpenGLUniform::copyFrom(const Uniform& other) {
    const auto* source = dynamic_cast<const OpenGLUniform*>(&other);
    if (source == nullptr)
        return;
    // The source's own layout decides how its bytes are read, and then this uniform's rules
    // convert them. An int source copied into a float uniform stages as floats, and differing
    // shapes are refused as in a direct set. A source that was never set copies zeros, because its
    // buffer starts zeroed.
    StagingLayout layout = layoutOf(source->type);
    float floats[16] = {};
    std::int32_t ints[4] = {};
    switch (layout.kind) {
    case ComponentKind::Float:
        std::memcpy(floats, source->staging.get(), static_cast<std::size_t>(layout.components) * 4);
        stageFloats(floats, layout.components, layout.matrixColumns);
        break;
    case ComponentKind::Int:
    case ComponentKind::Bool:
        std::memcpy(ints, source->staging.get(), static_cast<std::size_t>(layout.components) * 4);
        stageInts(ints, layout.components);
        break;
    case ComponentKind::Unsent:
        break;
    }
}

void OpenGLUniform::set(const glm::mat4& value) {
    stageFloats(glm::value_ptr(value), 16, 4);
}
void OpenGLUniform::set(const glm::mat3& value) {
    stageFloats(glm::value_ptr(value), 9, 3);
}
void OpenGLUniform::set(const glm::mat2& value) {
    stageFloats(glm::value_ptr(value), 4, 2);
}
void OpenGLUniform::set(const glm::ivec4& value) {
    stageInts(glm::value_ptr(value), 4);
}
void OpenGLUniform::set(const glm::ivec3& value) {
    stageInts(glm::value_ptr(value), 3);
}
void OpenGLUniform::set(const glm::ivec2& value) {
    stageInts(glm::value_ptr(value), 2);
}
void OpenGLUniform::set(const glm::vec4& value) {
    stageFloats(glm::value_ptr(value), 4, 0);
}
void OpenGLUniform::set(const glm::vec3& value) {
    stageFloats(glm::value_ptr(value), 3, 0);
}
void OpenGLUniform::set(const glm::vec2& value) {
    stageFloats(glm::value_ptr(value), 2, 0);
}
void OpenGLUniform::set(float value) {
    stageFloats(&value, 1, 0);
}

void OpenGLUniform::set(int value) {
    std::int32_t integer = value;
    stageInts(&integer, 1);
}

void OpenGLUniform::set(bool value) {
    std::int32_t integer = value ? 1 : 0;
    stageInts(&integer, 1);
}

void OpenGLUniform::upload() {
    if (!dirty)
        return;
    dirty = false;
    float f[16];
    std::int32_t i[4];
    // Both views read the same bytes, and only the one matching the type is used; each copy is
    // capped at its array's size.
    std::memcpy(f, staging.get(), std::min(stagingSize, sizeof f));
    std::memcpy(i, staging.get(), std::min(stagingSize, sizeof i));
    switch (type) {
    case GL_INT:
    // A bool goes through glUniform1i; staging has already reduced it to 0 or 1.
    case GL_BOOL:
        glUniform1i(location, i[0]);
        break;
    case GL_FLOAT:
        glUniform1f(location, f[0]);
        break;
    case GL_FLOAT_VEC2:
        glUniform2f(location, f[0], f[1]);
        break;
    case GL_FLOAT_VEC3:
        glUniform3f(location, f[0], f[1], f[2]);
        break;
    case GL_FLOAT_VEC4:
        glUniform4f(location, f[0], f[1], f[2], f[3]);
        break;
    case GL_INT_VEC2:
        glUniform2i(location, i[0], i[1]);
        break;
    case GL_INT_VEC3:
        glUniform3i(location, i[0], i[1], i[2]);
        break;
    case GL_INT_VEC4:
        glUniform4i(location, i[0], i[1], i[2], i[3]);
        break;
    case GL_FLOAT_MAT2:
        glUniformMatrix2fv(location, 1, GL_FALSE, f);
        break;
    case GL_FLOAT_MAT3:
        glUniformMatrix3fv(location, 1, GL_FALSE, f);
        break;
    case GL_FLOAT_MAT4:
        glUniformMatrix4fv(location, 1, GL_FALSE, f);
        break;
    // Samplers, unsigned and narrower integer types and unknown types land here and are not sent,
    // though dirty has still been cleared.
    default:
        break;
    }
}

} // namespace quenlark::lumatrope
