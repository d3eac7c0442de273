/*
 * Out-of-line helpers for the JSON adapters of observables: one logs a refused value as a warning
 * with its JSON cut short, and two throw the library's exceptions for a number out of range and
 * for a boolean where a number is wanted.
 */
#include "foundation/observable/SerializableObservable.h"

#include <spdlog/spdlog.h>

namespace quenlark::foundation::detail {

namespace {

constexpr std::size_t longestLoggedValue = 200;

std::string shortDump(const nlohmann::json& json) {
    // Invalid UTF-8 in strings is replaced rather than making the dump throw, so logging a refusal
    // cannot fail on it.
    auto text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A 250-character dump is cut to its first 200 characters, and "..." is appended.
    if (text.size() > longestLoggedValue) {
        text.resize(longestLoggedValue);
        text += "...";
    }
    return text;
}

} // namespace

void logRefusedJson(const nlohmann::json& json, const char* reason) {
    spdlog::warn("Refused the value {}: {}", shortDump(json), reason);
}

void refuseOutOfRange(const nlohmann::json& json) {
    throw nlohmann::json::out_of_range::create(406, "number out of range: " + json.dump(), &json);
}

void refuseBooleanAsNumber(const nlohmann::json& json) {
    throw nlohmann::json::type_error::create(
        302, "type must be number, but is " + std::string(json.type_name()), &json);
}

} // namespace quenlark::foundation::detail
