/*
 * Turns the loose value lists of ISF device parameters into typed values. Each reader accepts a
 * float or a 32-bit int at an index and returns the default when the index is past the end or
 * holds another kind. storeIsfValues merges incoming values into a stored list, and
 * paramValueInRange maps a 0..1 parameter onto an input's range. parseSlotMappings decodes the
 * generic-slot assignments.
 */
#include "plugins/isf/effect/IsfValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using quenlark::foundation::Symbol;

namespace {

// parseSlotMappings accepts only slot numbers 0..15.
constexpr int slotCount = 16;

const float* floatAt(const IsfValueList& values, std::size_t index) {
    return index < values.size() ? std::get_if<float>(&values[index]) : nullptr;
}

const std::int32_t* intAt(const IsfValueList& values, std::size_t index) {
    return index < values.size() ? std::get_if<std::int32_t>(&values[index]) : nullptr;
}

int truncatedToInt(float value) {
    if (std::isnan(value))
        return 0;
    // Clamping in double before the cast keeps the conversion in range: 3e9 gives INT_MAX, and
    // -2.7 truncates to -2.
    const double limited = std::clamp(static_cast<double>(value), double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()));
    return static_cast<int>(limited);
}

} // namespace

float valueAsFloat(const IsfValueList& values, std::size_t index, float defaultValue) {
    if (const auto* real = floatAt(values, index))
        return *real;
    if (const auto* whole = intAt(values, index))
        return static_cast<float>(*whole);
    return defaultValue;
}

int valueAsInt(const IsfValueList& values, std::size_t index, int defaultValue) {
    if (const auto* whole = intAt(values, index))
        return *whole;
    if (const auto* real = floatAt(values, index))
        return truncatedToInt(*real);
    return defaultValue;
}

bool valueAsBool(const IsfValueList& values, std::size_t index, bool defaultValue) {
    if (const auto* whole = intAt(values, index))
        return *whole >= 0.5;
    if (const auto* real = floatAt(values, index))
        return *real >= 0.5f;
    return defaultValue;
}

void storeIsfValues(IsfValueList& stored, const IsfValueList& values) {
    // Only the first store sizes the list. Later stores overwrite a prefix: 3 incoming values into
    // 5 stored ones leave elements 3 and 4 unchanged, and extra incoming values are dropped.
    if (stored.empty())
        stored.assign(values.size(), std::int32_t(0));
    std::copy_n(values.begin(), std::min(values.size(), stored.size()), stored.begin());
}

float paramValueInRange(const quenlark::foundation::live::DeviceParam& param, float min, float max) {
    const float value = param.getFloat(0, 0.0f) * (max - min) + min;
    // Inverted ranges work as well: min 1, max 0 and parameter 0.25 give 0.75, clamped to 0..1.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

std::vector<IsfSlotMapping> parseSlotMappings(const IsfValueList& values) {
    static const Symbol none("none");
    std::vector<IsfSlotMapping> mappings;
    std::size_t i = 0;
    // Records are an int slot, a Symbol target and an int component, while a "none" record has
    // only two elements. A bad slot or target skips two elements. A non-int component still
    // consumes three and drops the record. For example, [3, "Dry/Wet", 0, 5, "none"] gives {3,
    // Dry/Wet, 0} and {5, null, 0}.
    while (i + 1 < values.size()) {
        const auto* slot = std::get_if<std::int32_t>(&values[i]);
        const auto* target = std::get_if<Symbol>(&values[i + 1]);
        if (!slot || *slot < 0 || *slot >= slotCount || !target) {
            i += 2;
            continue;
        }
        if (*target == none) {
            mappings.push_back({*slot, Symbol(), 0});
            i += 2;
            continue;
        }
        const auto* component = intAt(values, i + 2);
        i += 3;
        if (component)
            mappings.push_back({*slot, *target, *component});
    }
    return mappings;
}
