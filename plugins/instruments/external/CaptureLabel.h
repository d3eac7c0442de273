#pragma once

#include <optional>
#include <string>

// How the Live device lists and chooses capture devices: by the display name and a few
// digits made from the device's ID text, so that two cameras of one name are told apart
// and a label stays the same while the device keeps its ID.

// The first 8 decimal digits (all of them when fewer) of the ID text's 32-bit hash: h·31
// plus each byte taken as a signed 8-bit value.
std::string captureIdDigits(const std::string& idText);

// "name (ID digits)".
std::string captureLabel(const std::string& name, const std::string& idText);

struct CaptureLabelParts {
    std::string name;
    std::optional<std::string> idDigits; // none for a plain name
};

// The name and digits of a label, split at its last " (ID " (so a name may hold that text
// itself); the digits run up to ")", at most 8 of them. Text without " (ID " is a plain
// name.
CaptureLabelParts parseCaptureLabel(const std::string& text);
