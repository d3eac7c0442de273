/*
 * Loads ISF files through the plugin registry's "isf" effect and reports what each load gave.
 * probeFile builds a device representation, creates the effect before setting the "isfPath"
 * parameter, and captures what happens while that path is set: the effect's stdout lines through
 * CoutCapture and its "isf_error" replies through ErrorCollector. When a program loaded, each
 * input's default values are written back as device parameters, and renderFrames can then draw
 * three frames over test patterns. Console lines come through a listener that stays registered
 * until the message loop has run, so messages queued during the load still reach the result.
 */
#include "tests/plugins/isf/probe/IsfProbe.h"

#include "engine/registry/PluginRegistrations.h"
#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/LiveSender.h"
#include "foundation/util/TimeSource.h"
#include "plugins/isf/effect/Isf.h"
#include "render/Renderer.h"
#include "render/ShaderProcessor.h"
#include "tests/plugins/effects/probe/ProbeImages.h"

#include <charconv>
#include <iostream>
#include <sstream>

using quenlark::foundation::Console;
using quenlark::foundation::ConsoleMessage;
using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::OscOutValue;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::Renderer;

namespace isf_probe {

namespace {

// Keeps the texts of the "isf_error" replies while it is the current sender.
class ErrorCollector : public quenlark::foundation::live::LiveSender {
  public:
    // The previous current sender is saved and restored in the destructor, so collectors nest like
    // a stack and must end in the reverse order of their creation.
    explicit ErrorCollector(std::vector<std::string>& errorTexts)
        : texts(errorTexts), previous(getCurrent()) {
        setCurrent(this);
    }
    ~ErrorCollector() override { setCurrent(previous); }

    // The device id is ignored, so errors from any device are kept. Only replies with exactly two
    // values are kept, and the text is taken from the second.
    void sendToDevice(int, const std::string& field, const std::vector<OscOutValue>& values) override {
        if (field == "isf_error" && values.size() == 2)
            texts.push_back(std::get<std::string>(values[1].get()));
    }
    // Arbiter ids are not needed by the probe and are dropped.
    void sendArbiterId(int) override {}

  private:
    std::vector<std::string>& texts;
    LiveSender* previous;
};

// Sends what std::cout receives into a text while it lives.
class CoutCapture {
  public:
    // captured is declared before previous, so it is built before its buffer is handed to
    // std::cout here; swapping the two declarations would redirect cout into an unbuilt stream.
    CoutCapture() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    // std::cout gets its old buffer back; text written after this point is no longer captured.
    ~CoutCapture() { std::cout.rdbuf(previous); }
    // Splits the captured text on line feeds; a last line without a line feed is still returned,
    // and nothing captured gives an empty list.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream text(captured.str());
        for (std::string line; std::getline(text, line);)
            result.push_back(line);
        return result;
    }

  private:
    std::ostringstream captured;
    std::streambuf* previous;
};

// The values a device sends for an input left at its DEFAULT.
std::vector<DeviceParamValue> defaultValues(const IsfInput& input, IsfType kind) {
    // For a transition, "progress" is pinned to 0.5 instead of its DEFAULT so the picture shows
    // the half-way blend. Bool becomes 1 or 0, Color gives four values (r, g, b, a) and Point2D
    // gives two. Every other type, images included, gives an empty list, which probeFile takes as
    // "set no parameter".
    switch (input.type) {
    case IsfInputType::Float: {
        if (kind == IsfType::Transition && input.name.toString() == "progress")
            return {0.5f};
        return {static_cast<const IsfInputFloat&>(input).defaultValue};
    }
    case IsfInputType::Bool:
        return {static_cast<const IsfInputBool&>(input).defaultValue ? 1 : 0};
    case IsfInputType::Long:
        return {static_cast<const IsfInputLong&>(input).defaultValue};
    case IsfInputType::Color: {
        const auto& colour = static_cast<const IsfInputColor&>(input).defaultValue;
        return {colour.r, colour.g, colour.b, colour.a};
    }
    case IsfInputType::Point2D: {
        const auto& point = static_cast<const IsfInputPoint2D&>(input).defaultValue;
        return {point.x, point.y};
    }
    default:
        return {};
    }
}

// The picture in an 8-bit frame buffer with straight alpha.
std::shared_ptr<Fbo> fboOf(const juce::Image& picture) {
    // The frame buffer is created at the picture's own width and height.
    auto fbo =
        Renderer::getInstance()->createFbo({picture.getWidth(), picture.getHeight()}, {false, false, 0, 1});
    // Draws the picture through the pass shaders, after converting it to straight alpha, so the
    // frame buffer holds the picture as drawn.
    quenlark::lumatrope::ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(effect_probe::straightAlphaTexture(picture));
    copy.draw(fbo);
    return fbo;
}

// The first registration whose class is "isf" and that has a maker is used. The result is null
// when there is no such registration or when its product is not an Isf, and probeFile checks for
// that.
std::shared_ptr<Isf>
makeEffect(const std::shared_ptr<quenlark::foundation::live::AbletonDeviceRepresentation>& device) {
    for (const auto& registration : pluginRegistrations)
        if (registration.deviceClass == "isf" && registration.maker)
            return std::dynamic_pointer_cast<Isf>(registration.maker(device));
    return nullptr;
}

// "inputImage" is left out of the map because it gets the main source through render. "startImage"
// reads the same bars as the source, and every other image input reads the checker.
juce::Image renderFrames(Isf& effect, quenlark::foundation::live::AbletonDeviceRepresentation& device,
                         juce::Point<int> size) {
    const auto source = fboOf(*effect_probe::makePattern("bars", size));
    const auto other = fboOf(*effect_probe::makePattern("checker", size));
    SidechainTextures images;
    for (const auto& input : effect.getMetaData()->inputs)
        if (input->type == IsfInputType::Image && input->name.toString() != "inputImage")
            images[input->name] = input->name.toString() == "startImage" ? source : other;
    auto target = Renderer::getInstance()->createFbo({size.x, size.y}, {false, false, 0, 1});
    const double start = quenlark::foundation::currentTimeSeconds();
    // Each frame steps the two times: frame 2 passes 2/30.0 and start + 2/60.0. All parameters are
    // sent again before each update and render, and the picture is read after the third frame.
    for (int frame = 0; frame < 3; ++frame) {
        const TransportState transport(frame / 30.0, 120.0, start + frame / 60.0, 0.0, false);
        for (const auto& parameter : device.getParams())
            effect.parameterChanged(parameter->getName(), parameter);
        effect.update(transport);
        effect.render(transport, source, target, images);
    }
    return effect_probe::pictureOf(target);
}

} // namespace

std::string usage() {
    return "isf_probe FILE.fs... [--render OUT_DIR] [--size WxH]\n"
           "Loads each ISF file as the \"isf\" effect does and prints its load line or its errors,\n"
           "then its inputs; with --render, writes OUT_DIR/<name>.png after three frames over a\n"
           "test pattern, every input at its default and transitions half way.";
}

// Any argument that does not start with "--" is a file, including one that starts with a single
// dash. A later --render or --size replaces an earlier one. The result is an empty string on
// success.
std::string parseOptions(const std::vector<std::string>& arguments, ProbeOptions& options) {
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument != "--render" && argument != "--size") {
            if (argument.starts_with("--"))
                return "unknown option " + argument;
            options.files.push_back(argument);
            continue;
        }
        if (index + 1 >= arguments.size())
            return argument + " needs a value";
        const std::string& value = arguments[++index];
        if (argument == "--render") {
            options.renderFolder = value;
            continue;
        }
        int w = 0, h = 0;
        // For "640x360", 'x' is at 3, "640" must end exactly at it and "360" exactly at the end.
        // For "640x", h stays 0 and is rejected. For "640x360x", the second parse stops early.
        // "-5x3" parses, and w < 1 rejects it.
        const auto x = value.find('x');
        const bool parsed = x != std::string::npos &&
                            std::from_chars(value.data(), value.data() + x, w).ptr == value.data() + x &&
                            std::from_chars(value.data() + x + 1, value.data() + value.size(), h).ptr ==
                                value.data() + value.size();
        if (!parsed || w < 1 || h < 1 || w > 8192 || h > 8192)
            return "--size takes WxH, each side 1 to 8192 pixels";
        options.size = {w, h};
    }
    if (options.files.empty())
        return "no ISF file given";
    return {};
}

ProbeResult probeFile(const std::string& path, juce::Point<int> size, bool render,
                      quenlark::foundation::testing::MessageLoop& loop) {
    ProbeResult result;
    // Each file's report is whole, even where the console saw the same text a moment ago.
    Console::forgetRecentMessages();
    // The listener captures result by reference. It is removed only after runPending, and result
    // lives until the return.
    const auto listener = Console::addMessageListener(
        [&result](const ConsoleMessage& message) { result.console.push_back(message.text); });
    auto device = std::make_shared<quenlark::foundation::live::AbletonDeviceRepresentation>();
    device->setId(1);
    device->setClass(Symbol("isf"));
    device->setVersion(2);
    {
        ErrorCollector errors(result.errors);
        CoutCapture loadLine;
        auto effect = makeEffect(device);
        // The effect exists before the path is set, so it sees the path change that starts its
        // load.
        device->getOrCreateParam(Symbol("isfPath"))->setValues({Symbol(path)}, TransportState());
        // Only the lines written up to here are kept. Output during input setup and rendering
        // still goes into the capture but is dropped.
        result.loadLines = loadLine.lines();
        if (effect && effect->hasProgram()) {
            result.loaded = true;
            const auto& metaData = *effect->getMetaData();
            for (const auto& input : metaData.inputs) {
                result.inputs.push_back(input->toString());
                const auto values = defaultValues(*input, metaData.type);
                // Inputs with no default values, such as images, get no parameter.
                if (!values.empty())
                    device->getOrCreateParam(input->name)->setValues(values, TransportState());
            }
            if (render)
                result.picture = renderFrames(*effect, *device, size);
        }
    }
    // Delivers the console messages posted during the load to the listener before it is removed.
    loop.runPending();
    Console::removeMessageListener(listener);
    return result;
}

} // namespace isf_probe
