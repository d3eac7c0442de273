/*
 * Flattens one parsed input into a list of OSC argument values. makeIsfInputInfo writes the kind
 * text, name and label, then switches on the input's type and downcasts to the matching class to
 * append its range. Each static_cast depends on type agreeing with the object's real class, which
 * holds because every derived constructor passes its own kind to the base. Event and the remaining
 * kinds add nothing after the three leading values.
 */
#include "plugins/isf/metadata/IsfInputInfo.h"

using quenlark::foundation::live::OscOutValue;

namespace {

// Each component is sent as a float.
template <typename Vector>
void addComponents(std::vector<OscOutValue>& arguments, const Vector& vector) {
    for (int i = 0; i < Vector::length(); ++i)
        arguments.emplace_back(static_cast<float>(vector[i]));
}

// Layout: 0, the count, the default, "labels", each label, "values", each value. For values {1,
// 2}, labels {"a", "b"} and default 1, that is 0, 2, 1, "labels", "a", "b", "values", 1, 2.
void addLongChoices(std::vector<OscOutValue>& arguments, const IsfInputLong& input) {
    arguments.insert(arguments.end(), {OscOutValue(0), OscOutValue(static_cast<int>(input.values.size())),
                                       OscOutValue(input.defaultValue), OscOutValue(std::string("labels"))});
    for (const auto& label : input.labels)
        arguments.emplace_back(label);
    arguments.emplace_back(std::string("values"));
    for (int value : input.values)
        arguments.emplace_back(value);
}

} // namespace

std::vector<OscOutValue> makeIsfInputInfo(const std::shared_ptr<IsfInput>& input) {
    const std::string name = input->name.toString();
    std::vector<OscOutValue> arguments{IsfInput::typeToString(input->type), name,
                                       input->label.value_or(name)};
    switch (input->type) {
    case IsfInputType::Float: {
        const auto& real = static_cast<const IsfInputFloat&>(*input);
        arguments.insert(arguments.end(), {real.min, real.max, real.defaultValue});
        break;
    }
    case IsfInputType::Image:
        // Image inputs carry the fixed pair 0, 1.
        arguments.insert(arguments.end(), {0, 1});
        break;
    case IsfInputType::Bool:
        // The bool is sent as the int 1 or 0.
        arguments.emplace_back(static_cast<const IsfInputBool&>(*input).defaultValue ? 1 : 0);
        break;
    case IsfInputType::Long:
        addLongChoices(arguments, static_cast<const IsfInputLong&>(*input));
        break;
    case IsfInputType::Color: {
        const auto& colour = static_cast<const IsfInputColor&>(*input);
        addComponents(arguments, colour.min);
        addComponents(arguments, colour.max);
        addComponents(arguments, colour.defaultValue);
        break;
    }
    case IsfInputType::Point2D: {
        const auto& point = static_cast<const IsfInputPoint2D&>(*input);
        // Packing min and max into one vec4 sends min.x, min.y, max.x, max.y, followed by the
        // default's two components.
        addComponents(arguments, glm::vec4(point.min, point.max));
        addComponents(arguments, point.defaultValue);
        break;
    }
    default:
        break;
    }
    return arguments;
}
