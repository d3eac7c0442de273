/*
 * Sets a modulator's type from a word and finds or adds its named parameters, with a lookup that
 * devices use as well.
 */
#include "foundation/live/model/DeviceModulator.h"

#include <stdexcept>

namespace quenlark::foundation::live {

void DeviceModulator::setType(Symbol word) {
    if (word == "adsr"_sym) {
        type = AdsrType;
    } else if (word == "lfo"_sym) {
        type = LfoType;
    } else {
        // type is reset before the throw, so a failed call leaves NotSet, not the previous type.
        type = NotSet;
        throw std::runtime_error("Unknown Device Modulator type " + word.toString());
    }
}

std::shared_ptr<DeviceParam> DeviceModulator::getOrCreateParam(Symbol name) {
    return getOrCreateParamIn(params, name);
}

std::shared_ptr<DeviceParam> getOrCreateParamIn(std::vector<std::shared_ptr<DeviceParam>>& params,
                                                Symbol name) {
    // A linear search by name in which the first match wins, so this function adds each name only
    // once.
    for (const auto& param : params)
        if (param->getName() == name)
            return param;
    // emplace_back returns the new element, and that pointer is what the caller gets.
    return params.emplace_back(std::make_shared<DeviceParam>(name));
}

} // namespace quenlark::foundation::live
