#include "plugins/instruments/external/CaptureLabel.h"

#include <gtest/gtest.h>

namespace {

// Hashes worked out by hand: h = h·31 + byte, the byte signed (the é of "Caméra" counts as
// two negative bytes; read unsigned it would give 13829186).
TEST(CaptureLabel, LabelsCarryTheFirstEightDigitsOfTheSignedByteHash) {
    struct Case {
        const char* idText;
        const char* digits;
    };
    const Case cases[] = {
        {"", "0"},
        {"a", "97"},
        {"id-b", "3225648"},
        {"/dev/video0", "28363222"},
        {"/dev/v4l/by-id/usb-Fake_Camera-video-index0", "10086135"},
        {"usb-Caméra", "13750461"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(captureIdDigits(c.idText), c.digits) << c.idText;
        EXPECT_EQ(captureLabel("Cam", c.idText), std::string("Cam (ID ") + c.digits + ")") << c.idText;
    }
}

TEST(CaptureLabel, ParsingStopsAtTheClosingBracketAndTheLastIdOpening) {
    struct Case {
        const char* text;
        const char* name;
        std::optional<std::string> digits;
    };
    const Case cases[] = {
        {"Plain Camera", "Plain Camera", std::nullopt},
        {"Cam (ID 3225648)", "Cam", "3225648"}, // fewer than 8 digits: the bracket is not one
        {"Cam (ID 0)", "Cam", "0"},
        {"Cam (ID 10086135)", "Cam", "10086135"},
        {"Cam (ID 1008613567)", "Cam", "10086135"}, // at most 8
        {"Cam (ID 42", "Cam", "42"},
        {"Cam (ID 5) Pro (ID 97)", "Cam (ID 5) Pro", "97"},
        {"Cam (ID )", "Cam", ""},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parts = parseCaptureLabel(c.text);
        EXPECT_EQ(parts.name, c.name) << c.text;
        EXPECT_EQ(parts.idDigits, c.digits) << c.text;
    }
    const auto roundTrip = parseCaptureLabel(captureLabel("Twin", "id-b"));
    EXPECT_EQ(roundTrip.name, "Twin");
    EXPECT_EQ(roundTrip.idDigits, captureIdDigits("id-b"));
}

} // namespace
