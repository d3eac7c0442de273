/*
 * Reads a parameter's values by position, converting between int and float, and replaces the whole
 * list while notifying observers.
 */
#include "foundation/live/model/DeviceParam.h"

#include "foundation/util/SaturatingCast.h"

namespace quenlark::foundation::live {

int DeviceParam::getInt(std::size_t index, int defaultValue) const {
    if (!hasValue(index))
        return defaultValue;
    const auto& value = values[index];
    if (const auto* integer = std::get_if<int32_t>(&value))
        return *integer;
    // A float saturates into the int range and is truncated; e.g. 3.9 gives 3.
    if (const auto* real = std::get_if<float>(&value))
        return saturatingInt(*real);
    // Only a Symbol reaches here.
    return 0;
}

float DeviceParam::getFloat(std::size_t index, float defaultValue) const {
    if (!hasValue(index))
        return defaultValue;
    const auto& value = values[index];
    if (const auto* real = std::get_if<float>(&value))
        return *real;
    if (const auto* integer = std::get_if<int32_t>(&value))
        return static_cast<float>(*integer);
    return 0.0f;
}

Symbol DeviceParam::getSymbol(std::size_t index, Symbol defaultValue) const {
    if (!hasValue(index))
        return defaultValue;
    const auto* symbol = std::get_if<Symbol>(&values[index]);
    // A number at that index gives the null Symbol, not the default.
    return symbol != nullptr ? *symbol : Symbol();
}

void DeviceParam::setValues(std::vector<DeviceParamValue> newValues, const TransportState& state) {
    values = std::move(newValues);
    // The state is stored before notify, so observers that read getTransportState see this
    // message's state.
    transportState = state;
    notify();
}

} // namespace quenlark::foundation::live
