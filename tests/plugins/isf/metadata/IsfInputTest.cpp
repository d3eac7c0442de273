/*
 * Checks how IsfMetaData::createInput builds one IsfInput from a JSON item and its TYPE string. It
 * covers the text toString gives for each kind, the exception text for bad items, the mapping
 * between type names, enum values and GLSL types, and the OscOutValue list makeIsfInputInfo
 * builds. Errors raised by nlohmann::json reach the caller unchanged, so several expected messages
 * are that library's own type_error texts.
 */
#include "plugins/isf/metadata/IsfInputInfo.h"
#include "plugins/isf/metadata/IsfMetaData.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using quenlark::foundation::live::OscOutValue;

namespace {

// The TYPE string is passed separately from the item; at() throws when TYPE is absent, so every
// item here must carry one.
std::shared_ptr<IsfInput> inputFrom(const std::string& item) {
    const json value = json::parse(item);
    return IsfMetaData::createInput(value.at("TYPE").get<std::string>(), value);
}

// Returns the exception's text, or an empty string when the input builds, so one EXPECT_EQ
// compares both outcomes.
std::string inputErrorOf(const std::string& item) {
    try {
        inputFrom(item);
        return "";
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

// The expected texts show the defaults and conversions. A float with no range reads 0 - 1 with
// default 0.5, a DEFAULT of true on a float prints as 1, and a long's DEFAULT 2.7 prints as 2. A
// point2D with only MAX keeps a zero MIN and default, and a NAME given as the number 7 prints as
// 7.
TEST(IsfInput, DescriptionsOfEveryKind) {
    const struct {
        const char* item;
        const char* text;
    } cases[] = {
        {R"({"TYPE": "float", "NAME": "amount"})", "FLOAT amount: 0 - 1 : 0.5"},
        {R"({"TYPE": "FLOAT", "NAME": "a", "MIN": -2, "MAX": 2.5, "DEFAULT": true})",
         "FLOAT a: -2 - 2.5 : 1"},
        {R"({"TYPE": "bool", "NAME": "on", "DEFAULT": 1.9})", "BOOL on: 1"},
        {R"({"TYPE": "bool", "NAME": "on", "DEFAULT": 2})", "BOOL on: 0"},
        {R"({"TYPE": "bool", "NAME": "on", "DEFAULT": 0.5})", "BOOL on: 0"},
        {R"({"TYPE": "long", "NAME": "mode", "DEFAULT": 2.7, "VALUES": [0, 1, 2], "LABELS": ["a", "b", "c"]})",
         "LONG mode: 2, 3 labels"},
        {R"({"TYPE": "color", "NAME": "tint", "DEFAULT": [1, 0, 0.25, 1]})",
         "COLOR tint: [0, 0, 0, 0] - [1, 1, 1, 1] : [1, 0, 0.25, 1]"},
        {R"({"TYPE": "point2D", "NAME": "centre", "MAX": [640, 480]})",
         "POINT2D centre: [0, 0] - [640, 480] : [0, 0]"},
        {R"({"TYPE": "event", "NAME": "hit"})", "EVENT hit"},
        {R"({"TYPE": "Image", "NAME": 7})", "IMAGE 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inputFrom(c.item)->toString(), c.text) << c.item;
}

// A missing or empty NAME gives the reader's own message, while a null NAME fails first in the
// library's string conversion. A long needs LABELS matching a non-empty VALUES array, and a color
// DEFAULT must have four components. A DEFAULT given as a string is refused for both float and
// bool rather than parsed.
TEST(IsfInput, ErrorsOfOneInput) {
    const struct {
        const char* item;
        const char* error;
    } cases[] = {
        {R"({"TYPE": "float"})", "Input doesn't have a NAME"},
        {R"({"TYPE": "float", "NAME": ""})", "Input doesn't have a NAME"},
        {R"({"TYPE": "float", "NAME": null})",
         "[json.exception.type_error.302] type must be string, but is null"},
        {R"({"TYPE": "long", "NAME": "m", "VALUES": [0, 1, 2]})", "ISF metadata LABELS doesn't match VALUES"},
        {R"({"TYPE": "long", "NAME": "m", "VALUES": [], "LABELS": []})",
         "ISF LONG input requires non-empty VALUES array"},
        {R"({"TYPE": "long", "NAME": "m", "VALUES": 3, "LABELS": []})",
         "[json.exception.type_error.302] type must be array, but is number"},
        {R"({"TYPE": "long", "NAME": "m", "VALUES": [1], "LABELS": [1]})",
         "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"TYPE": "color", "NAME": "c", "DEFAULT": [1, 0, 0]})",
         "[json.exception.type_error.302] Array of incorrect length"},
        {R"({"TYPE": "point2D", "NAME": "p", "MIN": 3})",
         "[json.exception.type_error.302] JSON is not an array"},
        {R"({"TYPE": "float", "NAME": "f", "DEFAULT": "0.5"})",
         "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"TYPE": "bool", "NAME": "b", "DEFAULT": "true"})",
         "[json.exception.type_error.302] type must be boolean, but is string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inputErrorOf(c.item), c.error) << c.item;
}

TEST(IsfInput, TypeNamesAndGlslTypes) {
    // Type names match without regard to case, and a name of no known kind gives Unknown rather
    // than throwing. typeToString gives the canonical spelling, such as audioFFT.
    EXPECT_EQ(IsfInput::typeFromString("PoInT2d"), IsfInputType::Point2D);
    EXPECT_EQ(IsfInput::typeFromString("audiofft"), IsfInputType::AudioFFT);
    EXPECT_EQ(IsfInput::typeFromString("text"), IsfInputType::Unknown);
    EXPECT_EQ(IsfInput::typeToString(IsfInputType::AudioFFT), "audioFFT");
    EXPECT_EQ(IsfInput::typeToString(IsfInputType::Unknown), "unknown");
    const struct {
        const char* type;
        const char* glsl;
    } cases[] = {{"float", "float"}, {"image", "sampler2D"}, {"bool", "bool"}, {"event", "bool"},
                 {"color", "vec4"},  {"point2D", "vec2"},    {"long", "int"}};
    for (const auto& c : cases) {
        // Every item carries VALUES and LABELS so that the long row can build; the other kinds are
        // built from the same item without failing.
        json item{{"TYPE", c.type}, {"NAME", "n"}, {"VALUES", {1}}, {"LABELS", {"one"}}};
        EXPECT_EQ(IsfInput::glslType(*IsfMetaData::createInput(c.type, item)), c.glsl) << c.type;
    }
}

// Each description starts with the type name, the NAME and the LABEL, where the NAME stands in
// when there is no LABEL. Then come the kind's range and default: float entries for float, color
// and point2D, and int entries for image, bool and long. A long's labels and values lists are each
// introduced by a tag string. The rows write 0.0f or 0 explicitly because the test compares
// argument types as well as values.
TEST(IsfInput, DeviceDescriptionsCarryExactArgumentTypes) {
    using Args = std::vector<OscOutValue>;
    const std::string s = "labels";
    const struct {
        const char* item;
        Args arguments;
    } cases[] = {
        {R"({"TYPE": "float", "NAME": "amount", "LABEL": "Amount"})",
         {std::string("float"), std::string("amount"), std::string("Amount"), 0.0f, 1.0f, 0.5f}},
        {R"({"TYPE": "image", "NAME": "img"})",
         {std::string("image"), std::string("img"), std::string("img"), 0, 1}},
        {R"({"TYPE": "bool", "NAME": "on", "DEFAULT": true})",
         {std::string("bool"), std::string("on"), std::string("on"), 1}},
        {R"({"TYPE": "event", "NAME": "hit"})",
         {std::string("event"), std::string("hit"), std::string("hit")}},
        {R"({"TYPE": "long", "NAME": "m", "DEFAULT": 4, "VALUES": [2, 4], "LABELS": ["two", "four"]})",
         {std::string("long"), std::string("m"), std::string("m"), 0, 2, 4, s, std::string("two"),
          std::string("four"), std::string("values"), 2, 4}},
        {R"({"TYPE": "color", "NAME": "c"})",
         {std::string("color"), std::string("c"), std::string("c"), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f,
          1.0f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {R"({"TYPE": "point2D", "NAME": "p", "MIN": [-1, -2], "DEFAULT": [0.25, 0.75]})",
         {std::string("point2D"), std::string("p"), std::string("p"), -1.0f, -2.0f, 1.0f, 1.0f, 0.25f,
          0.75f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeIsfInputInfo(inputFrom(c.item)), c.arguments) << c.item;
}
