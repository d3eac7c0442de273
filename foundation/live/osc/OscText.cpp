/*
 * Renders decoded OSC messages as one line of text for diagnostics, and turns a string argument
 * into plain text or a Symbol.
 */
#include "foundation/live/osc/OscText.h"

#include <cstdio>

namespace quenlark::foundation::live {

namespace {

std::string formatFloat(float value) {
    char text[64];
    // %f gives six decimals, so 1.5f becomes 1.500000; 64 bytes hold even the largest float
    // written this way.
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

} // namespace

std::string oscMessageToString(const OscMessage& message) {
    std::string text = message.getAddress();
    for (const auto& argument : message.getArguments()) {
        // An argument of any other type is skipped and adds no space either.
        if (argument.isInt32())
            text += " " + std::to_string(argument.getInt32());
        else if (argument.isFloat32())
            text += " " + formatFloat(argument.getFloat32());
        else if (argument.isString())
            text += " " + argument.getString();
    }
    return text;
}

std::string oscArgumentToString(const OscArgument& argument) {
    return argument.getString();
}

Symbol oscArgumentToSymbol(const OscArgument& argument) {
    return Symbol(argument.getString());
}

} // namespace quenlark::foundation::live
