#pragma once

#include "foundation/live/model/DeviceParam.h"

#include <concepts>
#include <cstddef>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// The types a device parameter can be read as and bound to a uniform as.
template <typename T>
concept ParamValue = std::same_as<T, int> || std::same_as<T, float> || std::same_as<T, glm::vec2> ||
    std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4> || std::same_as<T, bool>;

// A parameter's values as T: an int or float from the first value (a float truncated, a
// symbol 0), a vector from the first N values as floats, a bool when the first value is
// at least 0.5. Missing values read as 0.
template <ParamValue T>
T paramAs(const quenlark::foundation::live::DeviceParam& parameter) {
    if constexpr (std::same_as<T, int>) {
        return parameter.getInt(0, 0);
    } else if constexpr (std::same_as<T, float>) {
        return parameter.getFloat(0, 0.0f);
    } else if constexpr (std::same_as<T, bool>) {
        return parameter.getFloat(0, 0.0f) >= 0.5f;
    } else {
        T value{};
        for (glm::length_t index = 0; index < T::length(); ++index)
            value[index] = parameter.getFloat(static_cast<std::size_t>(index), 0.0f);
        return value;
    }
}
