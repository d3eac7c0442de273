/*
 * Tests the Isf effect through IsfEffectRig. Each test writes a shader, makes the effect for
 * device 7 and drives it only by setting device parameters, then checks the recorded replies,
 * console lines, device parameters and pixels. Setting isfPath or isfName loads a shader and
 * describes it in a fixed order, reset reloads it, and a file edit reloads at the next update.
 * mapParam groups of slot, target name and component tie genericParam slots to inputs. Each frame
 * goes through renderFrame, so clearSidechains, update and render always run in that order.
 */
#include "tests/plugins/isf/effect/IsfEffectRig.h"

#include "engine/registry/PluginRegistrations.h"
#include "plugins/isf/metadata/IsfInputInfo.h"
#include "tests/foundation/livesetup/support/FakeLiveSetup.h"

namespace isf_testing {
namespace {

using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::nearColor;
using quenlark::lumatrope::testing::pixelAt;
using Rgba8 = quenlark::lumatrope::testing::Rgba8;

// Holds one input of each ISF type plus a credit, a description and two categories, so every
// description field has a value. The shader multiplies images and the point by zero, so they reach
// the output without changing it.
const char* const everyKind = R"isf(/*{
    "CREDIT": "Someone",
    "DESCRIPTION": "Every kind of input",
    "CATEGORIES": ["Blur", "Stylize"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "amount", "TYPE": "float", "MIN": 0.0, "MAX": 2.0, "DEFAULT": 0.5, "LABEL": "Amount"},
        {"NAME": "other", "TYPE": "image"},
        {"NAME": "solid", "TYPE": "bool", "DEFAULT": true},
        {"NAME": "flash", "TYPE": "event"},
        {"NAME": "rings", "TYPE": "long", "VALUES": [1, 2, 4], "LABELS": ["a", "b", "c"], "DEFAULT": 2},
        {"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 0.0, 0.0, 1.0]},
        {"NAME": "centre", "TYPE": "point2D", "DEFAULT": [0.25, 0.75]}
    ]
}*/
void main() {
    vec4 c = IMG_THIS_PIXEL(inputImage) + IMG_THIS_PIXEL(other) * 0.0;
    gl_FragColor = solid && !flash ? vec4(amount, float(rings) / 4.0, tint.g + centre.x * 0.0, 1.0) : c;
}
)isf";

// Shows its inputs as one colour: (amount / 4, rings / 4, tint.g or 1 on an event,
// 0.5 + centre.y / 2), never fully transparent so that the mix keeps the colour.
const char* const showsInputs = R"isf(/*{
    "INPUTS": [
        {"NAME": "amount", "TYPE": "float", "MIN": 0.0, "MAX": 4.0, "DEFAULT": 1.0},
        {"NAME": "rings", "TYPE": "long", "VALUES": [1, 2, 4], "LABELS": ["a", "b", "c"], "DEFAULT": 1},
        {"NAME": "tint", "TYPE": "color", "DEFAULT": [0.0, 0.0, 0.0, 1.0], "MIN": [0.0, 0.0, 0.0, 0.0], "MAX": [1.0, 0.5, 1.0, 1.0]},
        {"NAME": "centre", "TYPE": "point2D", "DEFAULT": [0.0, 0.0], "MIN": [0.0, 0.0], "MAX": [1.0, 1.0]},
        {"NAME": "flash", "TYPE": "event"}
    ]
}*/
void main() {
    gl_FragColor = vec4(amount / 4.0, float(rings) / 4.0, flash ? 1.0 : tint.g, 0.5 + centre.y * 0.5);
}
)isf";

using IsfEffectTest = IsfEffectRig;

TEST_F(IsfEffectTest, DescribesTheShaderToTheDeviceInOrderWithExactTypes) {
    const auto path = write("Every.Kind.fs", everyKind);
    make();
    // The capture lasts until the end of the test, so it catches the line printed during the load
    // that the next set triggers.
    CoutCapture out;
    set("isfPath", {Symbol(path)});
    // The name keeps its inner dot, "Every.Kind": only the final extension is cut.
    EXPECT_EQ(out.text(), "Loaded ISF filter Every.Kind: 8 inputs, 1 passes, ISF version 2\n");
    const auto& messages = sender.deviceMessages;
    std::vector<std::string> fields;
    for (const auto& message : messages)
        fields.push_back(message.field);
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "isf_new", "isf_path", "isf_name", "isf_filtertype", "isf_uses_time", "isf_inputs",
                          "isf_inputs", "isf_inputs", "isf_inputs", "isf_inputs", "isf_inputs", "isf_inputs",
                          "isf_inputs", "isf_credit", "isf_description", "isf_categories"}));
    // Five leading fields come first, then seven input rows and "done", then credit, description
    // and categories.
    ASSERT_EQ(messages.size(), 16u);
    EXPECT_EQ(messages[0].deviceId, 7);
    EXPECT_TRUE(messages[0].values.empty());
    EXPECT_EQ(messages[1].values, std::vector<OscOutValue>{path});
    EXPECT_EQ(messages[2].values, std::vector<OscOutValue>{std::string("Every.Kind")});
    EXPECT_EQ(messages[3].values, std::vector<OscOutValue>{std::string("filter")});
    // TIME is multiplied by zero, so the compiler drops it.
    EXPECT_EQ(messages[4].values, std::vector<OscOutValue>{0});
    EXPECT_EQ(messages[5].values, (std::vector<OscOutValue>{std::string("float"), std::string("amount"),
                                                            std::string("Amount"), 0.0f, 2.0f, 0.5f}));
    const auto& inputs = effect->getMetaData()->inputs;
    // Rows from index 5 on match makeIsfInputInfo for inputs 1 to 7 in metadata order. Input 0
    // gets no row.
    for (std::size_t i = 1; i < inputs.size(); ++i)
        EXPECT_EQ(messages[4 + i].values, makeIsfInputInfo(inputs[i])) << i;
    EXPECT_EQ(messages[12].values, std::vector<OscOutValue>{std::string("done")});
    EXPECT_EQ(messages[13].values, std::vector<OscOutValue>{std::string("Someone")});
    EXPECT_EQ(messages[14].values, std::vector<OscOutValue>{std::string("Every kind of input")});
    // The two categories are joined with a comma and a space.
    EXPECT_EQ(messages[15].values, std::vector<OscOutValue>{std::string("Blur, Stylize")});
    // Every input, the two images included, becomes a device parameter.
    for (const char* name : {"inputImage", "amount", "other", "solid", "flash", "rings", "tint", "centre"})
        EXPECT_TRUE(hasParam(name)) << name;
}

TEST_F(IsfEffectTest, DefaultsAndTimeUseOfAPlainGenerator) {
    const auto path =
        write("plain.fs", "/*{\"INPUTS\": []}*/\nvoid main() { gl_FragColor = vec4(fract(TIME)); }\n");
    make();
    set("isfPath", {Symbol(path)});
    // A shader without an image input is a generator. A missing credit and description each become
    // "-", while empty categories become an empty string.
    EXPECT_EQ(firstValuesOf("isf_filtertype"), std::vector<OscOutValue>{std::string("generator")});
    EXPECT_EQ(firstValuesOf("isf_uses_time"), std::vector<OscOutValue>{1});
    EXPECT_EQ(firstValuesOf("isf_credit"), std::vector<OscOutValue>{std::string("-")});
    EXPECT_EQ(firstValuesOf("isf_description"), std::vector<OscOutValue>{std::string("-")});
    EXPECT_EQ(firstValuesOf("isf_categories"), std::vector<OscOutValue>{std::string("")});
}

TEST_F(IsfEffectTest, TheSamePathReloadsTheSameNameDoesNot) {
    write("Glow.fs", showsInputs);
    // isfName is joined to the device path. Here the path carries a trailing slash, so the name
    // resolves to Glow.fs in the folder.
    device->setPath(juce::String(folder.path().string() + "/"));
    make();
    set("isfName", {Symbol("Glow")});
    EXPECT_EQ(takeFields().front(), "isf_new");
    set("isfName", {Symbol("Glow")});
    EXPECT_TRUE(takeFields().empty());
    const auto path = (folder / "Glow.fs").string();
    set("isfPath", {Symbol(path)});
    EXPECT_EQ(takeFields().front(), "isf_new");
    set("isfPath", {Symbol(path)});
    // Setting the same path a second time loads and describes the shader again in full, 14 fields,
    // whereas the same name twice sends nothing.
    EXPECT_EQ(takeFields().size(), 14u);
    // The device's path and the name are joined as they stand: no separator is added.
    device->setPath(juce::String(folder.path().string()));
    set("isfName", {Symbol("Glow2")});
    // Console messages arrive through the message loop, so they are delivered before the last line
    // is read.
    deliverConsole();
    EXPECT_TRUE(takeFields().empty());
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(), "Failed to create the ISF Resource\nFragment Shader Path: " +
                                  folder.path().string() + "Glow2.fs does not exist");
}

TEST_F(IsfEffectTest, AFolderWithADotLosesOnlyTheFileExtension) {
    std::filesystem::create_directories(folder / "v1.2");
    const auto path = write("v1.2/Wave.fs", showsInputs);
    write("v1.2/NoExtension.fs", showsInputs);
    make();
    set("isfPath", {Symbol(path)});
    // The folder "v1.2" keeps its dot; only ".fs" is removed from the name.
    EXPECT_EQ(firstValuesOf("isf_name"), std::vector<OscOutValue>{std::string("Wave")});
    takeFields();
    set("isfPath", {Symbol((folder / "v1.2" / "NoExtension").string())});
    // A path given without ".fs" still finds NoExtension.fs and reports that name.
    EXPECT_EQ(firstValuesOf("isf_name"), std::vector<OscOutValue>{std::string("NoExtension")});
}

TEST_F(IsfEffectTest, LoadFailuresReachTheDeviceWithTheirTexts) {
    make();
    const auto missing = (folder / "Missing").string();
    set("isfPath", {Symbol(missing + ".fs")});
    // A missing file is reported with flag 0 and the path in the text.
    EXPECT_EQ(firstValuesOf("isf_error"),
              (std::vector<OscOutValue>{0, "Failed to create the ISF Resource\nFragment Shader Path: " +
                                               missing + ".fs does not exist"}));
    takeFields();
    const auto broken = write("Broken.fs", "/*{\"INPUTS\": [{\"TYPE\": \"float\"}]}*/\nvoid main() {}\n");
    set("isfPath", {Symbol(broken)});
    EXPECT_EQ(
        firstValuesOf("isf_error"),
        (std::vector<OscOutValue>{1, std::string("Failed to create shader 'Broken'\nError parsing metadata: "
                                                 "Input doesn't have a NAME")}));
    EXPECT_FALSE(effect->hasProgram());
    const auto noPass = makeFbo({4, 4}, {10, 20, 30, 40});
    const auto target = makeFbo({4, 4}, {1, 1, 1, 1});
    // Without a program the frame copies the source unchanged, alpha included, over the target's
    // old value.
    renderFrame(noPass, target);
    EXPECT_EQ(pixelAt(target, 1, 1), Rgba8(10, 20, 30, 40));
}

TEST_F(IsfEffectTest, NoneUnloadsAndResetBringsTheShaderBack) {
    const auto path = write("Glow.fs", showsInputs);
    make();
    set("isfPath", {Symbol(path)});
    set("amount", {2.0f});
    ASSERT_TRUE(hasParam("amount"));
    set("isfPath", {Symbol("none")});
    // "none" unloads the shader and removes the parameters its inputs had created.
    EXPECT_FALSE(hasParam("amount"));
    EXPECT_FALSE(effect->hasProgram());
    const auto source = makeFbo({4, 4}, {10, 20, 30, 40});
    const auto target = makeFbo({4, 4});
    renderFrame(source, target);
    EXPECT_EQ(pixelAt(target, 0, 0), Rgba8(10, 20, 30, 40));
    takeFields();
    set("reset", {1});
    EXPECT_EQ(takeFields().front(), "isf_new");
    EXPECT_TRUE(effect->hasProgram());
    EXPECT_TRUE(hasParam("amount"));
    // Reset reloads the last path and creates the inputs' parameters again, but the earlier value
    // 2.0 for amount is gone.
    EXPECT_TRUE(device->getOrCreateParam(Symbol("amount"))->getValues().empty());
}

TEST_F(IsfEffectTest, ADeviceThatAlreadyNamesAFileLoadsItTwiceWhileMade) {
    const auto path = write("Glow.fs", showsInputs);
    set("isfPath", {Symbol(path)});
    set("reset", {1});
    make();
    int loads = 0;
    for (const auto& field : takeFields())
        loads += field == "isf_new";
    // Both parameters are set before the effect exists. Creation loads the named file, and the
    // reset observer loads it again on its first run.
    EXPECT_EQ(loads, 2);
}

TEST_F(IsfEffectTest, AnEditOnDiskReloadsAtTheNextUpdateAndClearsMappings) {
    const auto path = write("Glow.fs", showsInputs);
    make();
    set("isfPath", {Symbol(path)});
    set("amount", {2.0f});
    set("genericParam3", {1.0f});
    set("mapParam", {3, Symbol("amount"), 0});
    quenlark::foundation::Watchdog::waitForNextPoll();
    const auto source = makeFbo({4, 4});
    const auto target = makeFbo({4, 4});
    renderFrame(source, target);
    // Slot 3 at 1.0 spans amount's range up to 4, so red is 4 / 4, or 255. Alpha 0.5 comes from
    // centre.y 0.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {255, 0, 0, 128}));
    takeFields();

    write("Glow.fs", std::string(showsInputs) + "\n// edited\n");
    deliverFileChanges();
    // The watcher's reload is held until an update, so nothing is sent before the next frame.
    EXPECT_TRUE(takeFields().empty());
    renderFrame(source, target);
    EXPECT_EQ(takeFields().front(), "isf_new");
    EXPECT_TRUE(device->getOrCreateParam(Symbol("amount"))->getValues().empty());
    // The slot no longer drives "amount": moving it changes nothing, and the input is unset.
    set("amount", {1.0f});
    set("genericParam3", {0.0f});
    renderFrame(source, target);
    // Red 64 is amount 1 / 4; slot 3 at 0 no longer pulls it down.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {64, 0, 0, 128}));
}

TEST_F(IsfEffectTest, InputValueListsKeepTheirFirstLength) {
    const auto path = write("Glow.fs", showsInputs);
    make();
    set("isfPath", {Symbol(path)});
    const auto source = makeFbo({4, 4});
    const auto target = makeFbo({4, 4});
    set("centre", {0.0f, 0.25f});
    set("centre", {0.0f, 0.5f, 1.0f, 1.0f, 1.0f});
    set("tint", {0.0f, 1.0f, 0.0f, 1.0f});
    renderFrame(source, target);
    // centre first got two values, so the five-value list is cut to (0, 0.5) and alpha is 0.5 +
    // 0.25, or 191. tint.g of 1 shows as blue 255 even above its MAX of 0.5.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {0, 0, 255, 191}));
    set("centre", {0.75f});
    renderFrame(source, target);
    // A single value does not shorten the list: alpha stays 191, so centre.y stays 0.5.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {0, 0, 255, 191}));
}

TEST_F(IsfEffectTest, AFifthColourValueMarksHsl) {
    const char* const colourShader = R"isf(/*{"INPUTS": [{"NAME": "tint", "TYPE": "color"}]}*/
void main() { gl_FragColor = tint; }
)isf";
    const auto path = write("Tint.fs", colourShader);
    const auto source = makeFbo({4, 4});
    const auto target = makeFbo({4, 4});
    make();
    set("isfPath", {Symbol(path)});
    set("tint", {0.0f, 1.0f, 0.5f, 1.0f, 1});
    renderFrame(source, target);
    // With a fifth value of 1, the components are read as HSL: hue 0, saturation 1 and lightness
    // 0.5 give pure red.
    EXPECT_EQ(pixelAt(target, 0, 0), Rgba8(255, 0, 0, 255));
    set("reset", {1});
    set("tint", {0.0f, 1.0f, 0.5f, 1.0f});
    set("tint", {0.0f, 1.0f, 0.5f, 1.0f, 1});
    renderFrame(source, target);
    // After reset, the first list has four values, so the later fifth value is dropped and (0, 1,
    // 0.5) is read as RGB.
    EXPECT_EQ(pixelAt(target, 0, 0), Rgba8(0, 255, 128, 255));
}

TEST_F(IsfEffectTest, GenericSlotsDriveTheirInputs) {
    const auto path = write("Glow.fs", showsInputs);
    make();
    set("isfPath", {Symbol(path)});
    for (const char* name : {"amount", "rings", "tint", "centre"})
        set(name, {0.0f, 0.0f, 0.0f, 0.0f});
    set("mapParam",
        {0, Symbol("rings"), 0, 1, Symbol("tint"), 1, 2, Symbol("centre"), 1, 3, Symbol("amount"), 0});
    const auto source = makeFbo({4, 4});
    const auto target = makeFbo({4, 4});
    auto colourFor = [&](int slot, float value) {
        set("genericParam" + std::to_string(slot), {value});
        renderFrame(source, target);
        return pixelAt(target, 0, 0);
    };
    struct Case {
        int slot;
        float value;
        int channel;
        int expected;
    };
    // The thirds split at exactly 1/3 and 2/3, so 0.333 still picks 1 (green 64), 1/3 picks 2
    // (128) and 2/3 picks 4 (255), while -3 falls to the first value. Tint's MAX 0.5 makes 1.0
    // give 0.5, blue 128. Centre.y 0.25 gives alpha 0.5 + 0.125, or 159. Amount 0.5 of the range 0
    // to 4 is 2, so red is 128.
    const Case cases[]{
        // A long input's VALUES [1, 2, 4] share the range in thirds: rings / 4 in green.
        {0, 0.0f, 1, 64},
        {0, 0.333f, 1, 64},
        {0, 1.0f / 3.0f, 1, 128},
        {0, 0.5f, 1, 128},
        {0, 2.0f / 3.0f, 1, 255},
        {0, 1.0f, 1, 255},
        {0, -3.0f, 1, 64},
        // Component 1 of the colour, MAX 0.5 there: tint.g in blue.
        {1, 1.0f, 2, 128},
        {1, 0.5f, 2, 64},
        // The point's y from its own range: centre.y in alpha.
        {2, 0.25f, 3, 159},
        // The float's range 0..4: amount / 4 in red.
        {3, 0.5f, 0, 128},
        {3, 2.0f, 0, 255},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(colourFor(c.slot, c.value)[c.channel], c.expected, 1) << c.slot << " " << c.value;

    set("mapParam", {1, Symbol("none")});
    // Slot 1 unmapped leaves tint.g at 0.25, set by the last case, so blue stays 64.
    EXPECT_NEAR(colourFor(1, 0.0f)[2], 64, 1) << "an unmapped slot changes nothing";
    EXPECT_NEAR(colourFor(0, 0.0f)[1], 64, 1) << "other slots keep their mapping";
    set("mapParam", {1, Symbol("tint"), 1.0f});
    // A float in the component's place leaves the slot unmapped, so tint.g is still 0.25.
    EXPECT_NEAR(colourFor(1, 0.0f)[2], 64, 1) << "a float component is ignored";
}

TEST_F(IsfEffectTest, EventsPulseOnEveryMessageAndOnRisingSlots) {
    const auto path = write("Glow.fs", showsInputs);
    make();
    set("isfPath", {Symbol(path)});
    set("tint", {0.0f, 0.0f, 0.0f, 1.0f});
    set("flash", {0});
    const auto source = makeFbo({4, 4});
    const auto target = makeFbo({4, 4});
    auto flashed = [&] {
        renderFrame(source, target);
        return pixelAt(target, 0, 0).b == 255;
    };
    // Any message on an event fires it once, even with value 0, and the frame after shows it off
    // again.
    EXPECT_TRUE(flashed()) << "a value of 0 fires too";
    EXPECT_FALSE(flashed());
    set("flash", {1});
    set("flash", {1});
    // Two messages before one frame still give a single pulse.
    EXPECT_TRUE(flashed()) << "two messages before one frame";
    EXPECT_FALSE(flashed());
    set("mapParam", {5, Symbol("flash"), 0});
    // A slot fires the event only when it rises to 0.5 or above: 0.5 and 1.0 fire, 0.9 is already
    // high and 0.4 is falling.
    for (const auto& [value, fires] : std::vector<std::pair<float, bool>>{
             {0.2f, false}, {0.5f, true}, {0.9f, false}, {0.4f, false}, {1.0f, true}}) {
        set("genericParam5", {value});
        EXPECT_EQ(flashed(), fires) << value;
    }
}

TEST_F(IsfEffectTest, InputsNamedLikeTheEffectsOwnParametersShareThem) {
    const char* const namedLikeOwn = R"isf(/*{"INPUTS": [
        {"NAME": "reset", "TYPE": "float"},
        {"NAME": "genericParam0", "TYPE": "float"}
    ]}*/
void main() { gl_FragColor = vec4(reset, genericParam0, 0.0, 1.0); }
)isf";
    const auto path = write("Own.fs", namedLikeOwn);
    make();
    set("isfPath", {Symbol(path)});
    takeFields();
    const auto source = makeFbo({4, 4});
    const auto target = makeFbo({4, 4});
    set("reset", {0.5f});
    // The input named reset shares the effect's own parameter, so setting it reloads the shader.
    EXPECT_EQ(takeFields().front(), "isf_new") << "the effect's own observer still runs";
    set("reset", {0.5f});
    EXPECT_EQ(takeFields().front(), "isf_new") << "and still runs after that reload";
    EXPECT_TRUE(hasParam("reset"));
    EXPECT_TRUE(hasParam("genericParam0"));
    set("genericParam0", {1.0f});
    set("reset", {0.5f});
    set("genericParam0", {1.0f});
    // The reload caused by reset empties the input values, so genericParam0 is set again before
    // the frame: red 0.5 is 128 and green 1 is 255.
    renderFrame(source, target);
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {128, 255, 0, 255}));
}

TEST_F(IsfEffectTest, DryWetAndResetTimeAsSlotTargets) {
    const auto path =
        write("Clock.fs",
              "/*{\"INPUTS\": []}*/\nvoid main() { gl_FragColor = vec4(TIME / 10.0, 0.0, 0.0, 1.0); }\n");
    quenlark::foundation::ScopedTimeSource clock([] { return 100.0; });
    make();
    set("isfPath", {Symbol(path)});
    const auto source = makeFbo({4, 4}, {0, 0, 255, 255});
    const auto target = makeFbo({4, 4});
    set("mapParam", {0, Symbol("Dry/Wet"), 0, 1, Symbol("Reset Time"), 0});
    set("genericParam0", {0.0f});
    // With Dry/Wet at 0 the output is the blue source unchanged.
    renderFrame(source, target, 105.0);
    EXPECT_EQ(pixelAt(target, 0, 0), Rgba8(0, 0, 255, 255));
    set("genericParam0", {1.0f});
    renderFrame(source, target, 105.0);
    // TIME counts from the clock's 100 when the effect was made, so at 105 it is 5, and 5 / 10
    // gives red 128.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {128, 0, 0, 255}));
    {
        quenlark::foundation::ScopedTimeSource later([] { return 104.0; });
        set("genericParam1", {1.0f});
    }
    renderFrame(source, target, 105.0);
    // Reset Time while the clock reads 104 restarts TIME, so the frame at 105 shows 1 / 10, red
    // 26.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {26, 0, 0, 255}));
}

TEST_F(IsfEffectTest, AsksForTheUserLibraryAsLiveNamesIt) {
    quenlark::foundation::testing::FakeLiveSetup live;
    const std::vector<OscOutValue> library{std::string(live.userLibraryLivePath)};
    make();
    // Making the effect already sends the Live user library path, as Live names it, to the device.
    EXPECT_EQ(firstValuesOf("userLibraryDirectory"), library) << "asked while made";
    takeFields();
    set("getInitData", {1});
    EXPECT_EQ(firstValuesOf("userLibraryDirectory"), library);
    takeFields();

    std::filesystem::remove_all(live.userLibrary());
    set("getInitData", {1});
    deliverConsole();
    // With the library folder removed, nothing is sent to the device; the console line reports it
    // instead.
    EXPECT_TRUE(takeFields().empty());
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back().rfind("User Library does not exist at ", 0), 0u) << console.back();

    live.quitLive();
    set("getInitData", {1});
    // Once Live has quit, a request sends nothing.
    EXPECT_TRUE(takeFields().empty());
}

TEST_F(IsfEffectTest, TheRegistryMakesTheEffectForBothVersions) {
    for (const int version : {1, 2}) {
        int made = 0;
        // Each version must have exactly one registration for class "isf" whose maker yields an
        // Isf for the device.
        for (const auto& registration : pluginRegistrations)
            if (registration.deviceClass == "isf" && registration.version == version && registration.maker)
                made += std::dynamic_pointer_cast<Isf>(registration.maker(device)) != nullptr;
        EXPECT_EQ(made, 1) << version;
    }
}

} // namespace
} // namespace isf_testing
