/*
 * Builds and splits capture labels. captureLabel and parseCaptureLabel share the opening text and
 * the digit limit, so a label made here parses back into its name and the same digits.
 */
#include "plugins/instruments/external/CaptureLabel.h"

#include <algorithm>
#include <cstdint>

namespace {

const std::string idOpening = " (ID ";
constexpr std::size_t maxIdDigits = 8;

} // namespace

std::string captureIdDigits(const std::string& idText) {
    std::uint32_t hash = 0;
    // The hash wraps modulo 2^32; "AB" gives 65·31 + 66 = 2081. Bytes of 0x80 and above
    // sign-extend into large values.
    for (const char byte : idText)
        hash = hash * 31u + static_cast<std::uint32_t>(static_cast<std::int8_t>(byte));
    return std::to_string(hash).substr(0, maxIdDigits);
}

std::string captureLabel(const std::string& name, const std::string& idText) {
    return name + idOpening + captureIdDigits(idText) + ")";
}

CaptureLabelParts parseCaptureLabel(const std::string& text) {
    const auto at = text.rfind(idOpening);
    if (at == std::string::npos)
        return {text, std::nullopt};
    const auto digitsStart = at + idOpening.size();
    const auto close = text.find(')', digitsStart);
    // For "Cam (ID 2081)" the opening is at 3, the digits start at 8 and ")" is at 12, so the
    // length is 4 and the parts are "Cam" and "2081". Without ")" the digits run to the end.
    const auto length =
        std::min(maxIdDigits, (close == std::string::npos ? text.size() : close) - digitsStart);
    return {text.substr(0, at), text.substr(digitsStart, length)};
}
