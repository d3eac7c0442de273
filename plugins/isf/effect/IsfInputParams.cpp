// How the values of an ISF input's device parameter reach the shader's uniforms.
#include "plugins/isf/effect/Isf.h"

#include "plugins/effects/common/EffectMath.h"
#include "plugins/effects/common/Sidechain.h"

using quenlark::foundation::Observable;
using quenlark::foundation::ObservableEvent;
using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;

// A linear scan returns the first input with a matching name, or null while no shader description
// is loaded.
std::shared_ptr<IsfInput> Isf::findInput(Symbol name) const {
    if (!metaData)
        return nullptr;
    for (const auto& input : metaData->inputs)
        if (input->name == name)
            return input;
    return nullptr;
}

void Isf::onInputParamChanged(Observable* source, ObservableEvent) {
    auto& param = *static_cast<DeviceParam*>(source);
    const auto input = findInput(param.getName());
    // Image inputs pass even without a uniform of their name, since their values select a
    // sidechain; any other input that the program does not use is ignored.
    if (!input || (input->type != IsfInputType::Image && !usesUniform(input->name)))
        return;
    const auto& values = param.getValues();
    if (values.empty())
        return;
    // operator[] creates an empty list on the first value, and storeIsfValues then sizes that list
    // to the incoming values.
    auto& stored = inputValues[input->name];
    storeIsfValues(stored, values);
    if (input->type == IsfInputType::Image) {
        // inputImage is the effect's own source, which render binds, so it gets no sidechain key.
        if (input->name.toString() != "inputImage")
            sidechains[input->name] = sidechainKeyFromParam(param, postFxTap());
        return;
    }
    // Any value change on an event parameter pulses the event; the value itself is not read here.
    if (input->type == IsfInputType::Event) {
        triggerEvent(*input);
        return;
    }
    applyInputValues(*input, stored);
}

// Writes the input's uniform from its stored values; nothing while no program is loaded.
void Isf::applyInputValues(const IsfInput& input, const IsfValueList& stored) {
    // Without a program nothing is written, but the values stay stored in inputValues.
    if (!processor)
        return;
    switch (input.type) {
    case IsfInputType::Float:
        processor->setUniform(input.name,
                              valueAsFloat(stored, 0, static_cast<const IsfInputFloat&>(input).defaultValue));
        break;
    case IsfInputType::Bool:
        processor->setUniform(input.name,
                              valueAsBool(stored, 0, static_cast<const IsfInputBool&>(input).defaultValue));
        break;
    case IsfInputType::Long:
        processor->setUniform(input.name,
                              valueAsInt(stored, 0, static_cast<const IsfInputLong&>(input).defaultValue));
        break;
    case IsfInputType::Color:
        setColorInput(static_cast<const IsfInputColor&>(input), stored);
        break;
    case IsfInputType::Point2D: {
        const auto& point = static_cast<const IsfInputPoint2D&>(input);
        processor->setUniform(input.name, glm::vec2(valueAsFloat(stored, 0, point.defaultValue.x),
                                                    valueAsFloat(stored, 1, point.defaultValue.y)));
        break;
    }
    default:
        break;
    }
}

// A fifth value of 0.5 or more marks the first three as hue, saturation and lightness.
void Isf::setColorInput(const IsfInputColor& input, const IsfValueList& stored) {
    // Stored [0.5, 1, 0.5, 1, 1] gives hslToRgb(0.5, 1, 0.5, 1); a missing element among 0..3
    // falls back to the matching default component.
    const bool hsl = valueAsBool(stored, 4, false);
    glm::vec4 colour;
    for (int i = 0; i < 4; ++i)
        colour[i] = valueAsFloat(stored, static_cast<std::size_t>(i), input.defaultValue[i]);
    if (hsl)
        colour = hslToRgb(colour.r, colour.g, colour.b, colour.a);
    processor->setUniform(input.name, colour);
}

void Isf::triggerEvent(const IsfInput& input) {
    // Only a flag is set here; updateEventUniforms writes the uniform at render time.
    pendingEvents[input.name] = true;
}
