#pragma once

#include "foundation/live/model/TransportState.h"
#include "foundation/observable/Observable.h"
#include "foundation/util/Symbol.h"

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace quenlark::foundation::live {

// One value of a device parameter: an int, a float or a Symbol.
using DeviceParamValue = std::variant<int32_t, float, Symbol>;

// A named parameter of a Live device: a list of values and the transport state of the
// message that last set them. Observers are told of every new list, changed or not.
class DeviceParam : public Observable {
  public:
    explicit DeviceParam(Symbol parameterName) : name(parameterName) {}

    Symbol getName() const { return name; }
    const std::vector<DeviceParamValue>& getValues() const { return values; }
    const TransportState& getTransportState() const { return transportState; }

    bool hasValue(std::size_t index) const { return index < values.size(); }
    // The value as an int: a float truncated toward zero (limited to the int range, NaN
    // giving 0), a Symbol 0; the default past the end of the list.
    int getInt(std::size_t index = 0, int defaultValue = 0) const;
    // The value as a float: an int converted, a Symbol 0; the default past the end.
    float getFloat(std::size_t index = 0, float defaultValue = 0.0f) const;
    // The value when it is a Symbol, the null Symbol for a number; the default past the end.
    Symbol getSymbol(std::size_t index = 0, Symbol defaultValue = {}) const;

    // Replaces the values and their transport state, then notifies the observers.
    void setValues(std::vector<DeviceParamValue> newValues, const TransportState& state);

  private:
    Symbol name;
    std::vector<DeviceParamValue> values;
    TransportState transportState;
};

} // namespace quenlark::foundation::live
