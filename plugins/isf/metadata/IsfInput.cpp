/*
 * Builds the typed input objects from items of an ISF "INPUTS" list and renders each one as a line
 * of text. The protected base constructor reads the shared NAME and LABEL keys. Each derived
 * constructor then overwrites its member defaults only for keys that are present, using the
 * case-insensitive readers. typeNames maps IsfInputType by position, so typeFromString and
 * typeToString both depend on its order following the enum.
 */
#include "plugins/isf/metadata/IsfInput.h"

#include "plugins/isf/metadata/IsfJson.h"

#include <array>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace {

// Indexed by the enum's value. Entries keep their written case and are compared lower-cased.
constexpr std::array<const char*, 10> typeNames{"unknown", "float", "image",   "bool",  "event",
                                                "long",    "color", "point2D", "audio", "audioFFT"};

// The unsigned char cast keeps non-ASCII bytes from reaching tolower as negative values.
std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Vector::length() is glm's component count, so vec2(0, 1) prints as "[0, 1]".
template <typename Vector>
void writeComponents(std::ostream& out, const Vector& vector) {
    out << "[";
    for (int i = 0; i < Vector::length(); ++i)
        out << (i ? ", " : "") << vector[i];
    out << "]";
}

// Gives lines such as "POINT2D pos: [0, 0] - [1, 1] : [0, 0]".
template <typename Vector>
std::string rangeText(const char* kind, const IsfInput& input, const Vector& min, const Vector& max,
                      const Vector& defaultValue) {
    std::ostringstream out;
    out << kind << " " << input.name << ": ";
    writeComponents(out, min);
    out << " - ";
    writeComponents(out, max);
    out << " : ";
    writeComponents(out, defaultValue);
    return out.str();
}

} // namespace

// A missing or empty NAME throws. A numeric NAME is accepted, because jsonToString turns a number
// into the text of its truncated int. LABEL stays empty when absent.
IsfInput::IsfInput(IsfInputType inputType, const nlohmann::json& item) : type(inputType) {
    const auto nameText = getOptional<std::string>(item, "NAME");
    if (!nameText || nameText->empty())
        throw std::runtime_error("Input doesn't have a NAME");
    name = quenlark::foundation::Symbol(*nameText);
    label = getOptional<std::string>(item, "LABEL");
}

// Both sides are lower-cased, so "POINT2D" and "point2d" both give Point2D. Index 0 is skipped,
// and "unknown" still ends as Unknown.
IsfInputType IsfInput::typeFromString(const std::string& text) {
    const std::string lower = lowerCase(text);
    for (std::size_t i = 1; i < typeNames.size(); ++i)
        if (lower == lowerCase(typeNames[i]))
            return static_cast<IsfInputType>(i);
    return IsfInputType::Unknown;
}

std::string IsfInput::typeToString(IsfInputType type) {
    const auto index = static_cast<std::size_t>(type);
    // A value outside the table also gives "unknown".
    return index < typeNames.size() ? typeNames[index] : "unknown";
}

// Event shares bool with Bool. Audio, AudioFFT and Unknown give "unknown".
std::string IsfInput::glslType(const IsfInput& input) {
    switch (input.type) {
    case IsfInputType::Float:
        return "float";
    case IsfInputType::Image:
        return "sampler2D";
    case IsfInputType::Bool:
    case IsfInputType::Event:
        return "bool";
    case IsfInputType::Long:
        return "int";
    case IsfInputType::Color:
        return "vec4";
    case IsfInputType::Point2D:
        return "vec2";
    default:
        return "unknown";
    }
}

// A missing key keeps the member's default. MIN, MAX and DEFAULT are not checked against each
// other.
IsfInputFloat::IsfInputFloat(const nlohmann::json& item) : IsfInput(IsfInputType::Float, item) {
    readIfPresent(item, "MIN", min);
    readIfPresent(item, "MAX", max);
    readIfPresent(item, "DEFAULT", defaultValue);
}

std::string IsfInputFloat::toString() const {
    std::ostringstream out;
    out << "FLOAT " << name << ": " << min << " - " << max << " : " << defaultValue;
    return out.str();
}

std::string IsfInputImage::toString() const {
    return "IMAGE " + name.toString();
}

IsfInputBool::IsfInputBool(const nlohmann::json& item) : IsfInput(IsfInputType::Bool, item) {
    readIfPresent(item, "DEFAULT", defaultValue);
}

std::string IsfInputBool::toString() const {
    return "BOOL " + name.toString() + ": " + (defaultValue ? "1" : "0");
}

std::string IsfInputEvent::toString() const {
    return "EVENT " + name.toString();
}

// DEFAULT is not checked against VALUES. A missing LABELS leaves an empty list, which fails the
// length check whenever VALUES is non-empty.
IsfInputLong::IsfInputLong(const nlohmann::json& item) : IsfInput(IsfInputType::Long, item) {
    readIfPresent(item, "DEFAULT", defaultValue);
    readIfPresent(item, "VALUES", values);
    readIfPresent(item, "LABELS", labels);
    if (values.empty())
        throw std::runtime_error("ISF LONG input requires non-empty VALUES array");
    if (labels.size() != values.size())
        throw std::runtime_error("ISF metadata LABELS doesn't match VALUES");
}

std::string IsfInputLong::toString() const {
    std::ostringstream out;
    // For example "LONG mode: 1, 3 labels".
    out << "LONG " << name << ": " << defaultValue << ", " << labels.size() << " labels";
    return out.str();
}

IsfInputColor::IsfInputColor(const nlohmann::json& item) : IsfInput(IsfInputType::Color, item) {
    readIfPresent(item, "MIN", min);
    readIfPresent(item, "MAX", max);
    readIfPresent(item, "DEFAULT", defaultValue);
}

std::string IsfInputColor::toString() const {
    return rangeText("COLOR", *this, min, max, defaultValue);
}

IsfInputPoint2D::IsfInputPoint2D(const nlohmann::json& item) : IsfInput(IsfInputType::Point2D, item) {
    readIfPresent(item, "MIN", min);
    readIfPresent(item, "MAX", max);
    readIfPresent(item, "DEFAULT", defaultValue);
}

std::string IsfInputPoint2D::toString() const {
    return rangeText("POINT2D", *this, min, max, defaultValue);
}
