/*
 * Implements the lenient converters used for ISF header values. Each jsonToX accepts its own JSON
 * kind plus some neighbours, routes every integer result through truncateToInt so out-of-range
 * numbers stop at the int limits, and rejects the rest with the library's type_error 302, which
 * carries the offending value. The jsonTo specialisations only forward to these functions, so
 * getOptional and readIfPresent in the header can pick a converter by type.
 */
#include "plugins/isf/metadata/IsfJson.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using nlohmann::json;

// [[noreturn]] lets the converters end on this call without a return statement.
[[noreturn]] void throwTypeError(const std::string& message, const json& value) {
    throw json::type_error::create(302, message, &value);
}

// Changes only a to z and leaves other bytes alone, so the result does not depend on the locale.
std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A number cut toward zero to a 32-bit int; values beyond its range stop at its ends.
int truncateToInt(const json& value) {
    // The library reports unsigned values as integers too, hence the extra test. Signed values are
    // clamped, so 5000000000 becomes 2147483647.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return static_cast<int>(std::clamp<json::number_integer_t>(value.get<json::number_integer_t>(),
                                                                   std::numeric_limits<int>::min(),
                                                                   std::numeric_limits<int>::max()));
    // Unsigned values can only overflow upwards, so only the maximum is applied.
    if (value.is_number_unsigned())
        return static_cast<int>(std::min<json::number_unsigned_t>(value.get<json::number_unsigned_t>(),
                                                                  std::numeric_limits<int>::max()));
    // Floating values are cut toward zero and then clamped: -2.9 gives -2, 1e20 gives the int
    // maximum, infinities stop at the ends, and NaN gives 0.
    const double real = value.get<double>();
    if (std::isnan(real))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(real), static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// Needs an array of exactly Length elements, each read by jsonToFloat, so [1, true] gives (1, 1).
template <int Length, typename Vector>
Vector jsonToVector(const json& value) {
    if (!value.is_array())
        throwTypeError("JSON is not an array", value);
    if (value.size() != Length)
        throwTypeError("Array of incorrect length", value);
    Vector result;
    for (int i = 0; i < Length; ++i)
        result[i] = jsonToFloat(value[static_cast<std::size_t>(i)]);
    return result;
}

// Any length is accepted, including empty. The first element that fails to convert throws.
template <typename Element>
std::vector<Element> jsonToList(const json& value, Element (*convert)(const json&)) {
    if (!value.is_array())
        throwTypeError(std::string("type must be array, but is ") + value.type_name(), value);
    std::vector<Element> result;
    result.reserve(value.size());
    for (const json& element : value)
        result.push_back(convert(element));
    return result;
}

// Unlike jsonToString, it refuses numbers, so a string list cannot contain them.
std::string strictString(const json& value) {
    if (!value.is_string())
        throwTypeError(std::string("type must be string, but is ") + value.type_name(), value);
    return value.get<std::string>();
}

} // namespace

// A linear scan that upper-cases only the member keys, so upperKey must already be upper-case:
// passing "Name" never matches anything.
const json* findKeyCaseInsensitive(const json& object, const std::string& upperKey) {
    if (!object.is_object())
        return nullptr;
    for (auto member = object.begin(); member != object.end(); ++member)
        if (upperAscii(member.key()) == upperKey)
            return &member.value();
    return nullptr;
}

std::string jsonToString(const json& value) {
    if (value.is_string())
        return value.get<std::string>();
    // For example 3.7 gives "3" and -0.5 gives "0".
    if (value.is_number())
        return std::to_string(truncateToInt(value));
    throwTypeError(std::string("type must be string, but is ") + value.type_name(), value);
}

float jsonToFloat(const json& value) {
    // Any number is narrowed to float, so large integers can lose precision.
    if (value.is_number())
        return value.get<float>();
    if (value.is_boolean())
        return value.get<bool>() ? 1.0f : 0.0f;
    throwTypeError(std::string("type must be number, but is ") + value.type_name(), value);
}

int jsonToInt(const json& value) {
    if (value.is_number())
        return truncateToInt(value);
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    throwTypeError(std::string("type must be number, but is ") + value.type_name(), value);
}

bool jsonToBool(const json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    // Only numbers that truncate to 1 are true: 1 and 1.9 are true, while 2 and 0.5 are false.
    if (value.is_number())
        return truncateToInt(value) == 1;
    throwTypeError(std::string("type must be boolean, but is ") + value.type_name(), value);
}

glm::vec2 jsonToVec2(const json& value) {
    return jsonToVector<2, glm::vec2>(value);
}

glm::vec4 jsonToVec4(const json& value) {
    return jsonToVector<4, glm::vec4>(value);
}

std::vector<int> jsonToIntList(const json& value) {
    return jsonToList<int>(value, jsonToInt);
}

std::vector<std::string> jsonToStringList(const json& value) {
    return jsonToList<std::string>(value, strictString);
}

template <>
std::string jsonTo<std::string>(const json& value) {
    return jsonToString(value);
}
template <>
float jsonTo<float>(const json& value) {
    return jsonToFloat(value);
}
template <>
int jsonTo<int>(const json& value) {
    return jsonToInt(value);
}
template <>
bool jsonTo<bool>(const json& value) {
    return jsonToBool(value);
}
template <>
glm::vec2 jsonTo<glm::vec2>(const json& value) {
    return jsonToVec2(value);
}
template <>
glm::vec4 jsonTo<glm::vec4>(const json& value) {
    return jsonToVec4(value);
}
template <>
std::vector<int> jsonTo<std::vector<int>>(const json& value) {
    return jsonToIntList(value);
}
template <>
std::vector<std::string> jsonTo<std::vector<std::string>>(const json& value) {
    return jsonToStringList(value);
}
