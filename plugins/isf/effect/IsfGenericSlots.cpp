// The 16 generic slots: "mapParam" assigns each an input (or "Reset Time", "Dry/Wet") and a
// component, and the slot's 0..1 value then drives it.
#include "plugins/isf/effect/Isf.h"

#include "foundation/util/TimeSource.h"

#include <algorithm>
#include <cmath>

using quenlark::foundation::Observable;
using quenlark::foundation::ObservableEvent;
using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;

namespace {

const Symbol& resetTimeTarget() {
    static const Symbol name("Reset Time");
    return name;
}

const Symbol& dryWetTarget() {
    static const Symbol name("Dry/Wet");
    return name;
}

bool risesThroughHalf(float last, float value) {
    return last < 0.5f && value >= 0.5f;
}

// The VALUES entry a slot value picks, each entry owning an equal share of 0..1.
int longChoice(const IsfInputLong& input, float value) {
    // With 4 entries and value 0.6, scaled is 2.4 and index 2 is picked; value 1.0 gives 4.0,
    // which is clamped to index 3, so the top of the range stays on the last entry.
    const int count = static_cast<int>(input.values.size());
    const float scaled = value * static_cast<float>(count);
    const int index = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0f, float(count - 1)));
    return input.values[static_cast<std::size_t>(index)];
}

} // namespace

void Isf::onMapParamChanged(Observable* source, ObservableEvent) {
    for (const auto& entry : parseSlotMappings(static_cast<DeviceParam*>(source)->getValues())) {
        // A null target comes from a "none" record and empties the slot, so the slot stops driving
        // anything.
        if (entry.target.isNull()) {
            mappings[entry.slot] = {};
            continue;
        }
        // A target that is neither one of the two own targets nor a current input parameter is
        // ignored, so the slot keeps its previous mapping.
        const bool ownTarget = entry.target == resetTimeTarget() || entry.target == dryWetTarget();
        const bool inputTarget = std::any_of(inputParams.begin(), inputParams.end(), [&](const auto& param) {
            return param->getName() == entry.target;
        });
        if (ownTarget || inputTarget)
            setMapping(entry.slot, entry.target, entry.component);
    }
}

void Isf::setMapping(int slot, Symbol target, std::int64_t component) {
    mappings[slot] = {target, component};
    // The slot's current value is applied at once, so a new target takes it without waiting for
    // the slot to move.
    applyGenericParam(*genericParams[slot], slot);
}

void Isf::onGenericParamChanged(Observable* source, ObservableEvent) {
    for (int slot = 0; slot < genericSlotCount; ++slot) {
        // The changed slot is found by pointer identity; an unmapped slot is skipped, so its
        // lastGenericValues entry is not updated.
        if (genericParams[slot].get() == source && !mappings[slot].target.isNull()) {
            applyGenericParam(*genericParams[slot], slot);
            return;
        }
    }
}

void Isf::applyGenericParam(const DeviceParam& param, int slot) {
    const float value = param.getFloat(0, 0.0f);
    const float last = lastGenericValues[slot];
    const auto& [target, component] = mappings[slot];
    if (target == resetTimeTarget()) {
        if (risesThroughHalf(last, value))
            timeOrigin = quenlark::foundation::currentTimeSeconds();
    } else if (target == dryWetTarget()) {
        dryWet = value;
    } else {
        const auto input = findInput(target);
        // An input missing from the loaded shader returns before lastGenericValues is updated, so
        // the older value stays the reference for edge detection.
        if (!input)
            return;
        applyGenericToInput(param, *input, component, last);
    }
    lastGenericValues[slot] = value;
}

void Isf::applyGenericToInput(const DeviceParam& param, const IsfInput& input, std::int64_t component,
                              float last) {
    // An event ignores the slot's level and fires only when the slot rises through 0.5.
    if (input.type == IsfInputType::Event) {
        if (risesThroughHalf(last, param.getFloat(0, 0.0f)))
            triggerEvent(input);
        return;
    }
    const auto stored = inputValues.find(input.name);
    // An input whose parameter never stored values is left alone; write only replaces existing
    // elements and never grows the list.
    if (stored == inputValues.end())
        return;
    auto& values = stored->second;
    const float value = param.getFloat(0, 0.0f);
    auto write = [&](std::int64_t index, quenlark::foundation::live::DeviceParamValue element) {
        if (index >= 0 && static_cast<std::size_t>(index) < values.size())
            values[static_cast<std::size_t>(index)] = element;
    };
    switch (input.type) {
    case IsfInputType::Float: {
        const auto& real = static_cast<const IsfInputFloat&>(input);
        write(0, paramValueInRange(param, real.min, real.max));
        break;
    }
    case IsfInputType::Bool:
        write(0, value >= 0.5f ? 1 : 0);
        break;
    case IsfInputType::Long:
        write(0, longChoice(static_cast<const IsfInputLong&>(input), value));
        break;
    case IsfInputType::Color: {
        const auto& colour = static_cast<const IsfInputColor&>(input);
        // Components 1..3 use their own min/max entry and every other component uses entry 0. For
        // example, component 2 writes values[2] scaled to min[2]..max[2], while component 4, the
        // HSL flag in setColorInput, is scaled to min[0]..max[0].
        const int range = component >= 1 && component <= 3 ? static_cast<int>(component) : 0;
        write(component, paramValueInRange(param, colour.min[range], colour.max[range]));
        break;
    }
    case IsfInputType::Point2D: {
        const auto& point = static_cast<const IsfInputPoint2D&>(input);
        // Component 1 uses the y range and any other component uses the x range, and the result is
        // written at index component.
        const int axis = component == 1 ? 1 : 0;
        write(component, paramValueInRange(param, point.min[axis], point.max[axis]));
        break;
    }
    default:
        return;
    }
    applyInputValues(input, values);
}
