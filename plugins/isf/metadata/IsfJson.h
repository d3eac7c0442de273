#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// Reading ISF header values. Keys are matched case-insensitively against an upper-case key:
// members are visited in the object's (sorted) key order, so "NAME" wins over "Name" over "name".
// Values convert leniently between numbers, booleans and texts as described per function, and
// anything else fails with the JSON library's own type error.

// The first member whose ASCII-upper-cased key equals `upperKey`; null when there is none or
// when `object` is not an object.
const nlohmann::json* findKeyCaseInsensitive(const nlohmann::json& object, const std::string& upperKey);

// Conversions of one value: a number read as a text is its value cut to a 32-bit int; a
// boolean read as a number is 1 or 0; a number read as a boolean is true only when it cuts to 1.
std::string jsonToString(const nlohmann::json& value);
float jsonToFloat(const nlohmann::json& value);
int jsonToInt(const nlohmann::json& value);
bool jsonToBool(const nlohmann::json& value);
glm::vec2 jsonToVec2(const nlohmann::json& value);
glm::vec4 jsonToVec4(const nlohmann::json& value);
std::vector<int> jsonToIntList(const nlohmann::json& value);
std::vector<std::string> jsonToStringList(const nlohmann::json& value);

template <typename T>
T jsonTo(const nlohmann::json& value);
template <>
std::string jsonTo<std::string>(const nlohmann::json& value);
template <>
float jsonTo<float>(const nlohmann::json& value);
template <>
int jsonTo<int>(const nlohmann::json& value);
template <>
bool jsonTo<bool>(const nlohmann::json& value);
template <>
glm::vec2 jsonTo<glm::vec2>(const nlohmann::json& value);
template <>
glm::vec4 jsonTo<glm::vec4>(const nlohmann::json& value);
template <>
std::vector<int> jsonTo<std::vector<int>>(const nlohmann::json& value);
template <>
std::vector<std::string> jsonTo<std::vector<std::string>>(const nlohmann::json& value);

template <typename T>
std::optional<T> getOptional(const nlohmann::json& object, const std::string& upperKey) {
    if (const nlohmann::json* member = findKeyCaseInsensitive(object, upperKey))
        return jsonTo<T>(*member);
    return std::nullopt;
}

// Assigns `target` only when the key is present.
template <typename T>
void readIfPresent(const nlohmann::json& object, const std::string& upperKey, T& target) {
    if (auto value = getOptional<T>(object, upperKey))
        target = std::move(*value);
}
