/*
 * Renders one registered plug-in through the test engine on a headless GL context and returns the
 * picture its track ends with. parseOptions turns the command line into ProbeOptions. renderProbe
 * then finds the registration, makes the GL context current and loads the input and sidechain
 * pictures. It registers a picture instrument that shows them and builds a scene from JSON. In
 * that scene each sidechain gets its own track, and an effect gets a picture device ahead of it on
 * the probe track. Frames then run on a playing transport, with the device's parameters reaching
 * the plug-in before any frame-0 note. The picture indices and ids in the scene must follow the
 * order loadPictures keeps.
 */
#include "tests/plugins/effects/probe/EffectProbe.h"

#include "foundation/live/model/Note.h"
#include "tests/engine/support/Scene.h"
#include "tests/plugins/effects/probe/PictureInstrument.h"
#include "tests/plugins/effects/probe/ProbeImages.h"
#include "tests/render/RenderTestSupport.h"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

using nlohmann::json;

namespace effect_probe {

namespace {

// Fixed ids of the scene: the probe track and its device, the master, and the bases from which
// sidechain tracks and their picture devices count up, index 0 first.
constexpr int probeTrackId = 1;
constexpr int masterTrackId = 2;
constexpr int probeDeviceId = 100;
constexpr int firstSidechainTrackId = 10;
constexpr int firstSidechainDeviceId = 1000;

// Whole numbers become ints, other numbers floats, anything else a symbol, as the Live
// side sends them.
json paramValue(const std::string& text) {
    int whole = 0;
    // Gives an integer only when the whole text parses as one. "3" gives 3, while "0.5" stops at
    // the dot and goes on to the float parse.
    const auto [wholeEnd, wholeError] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (wholeError == std::errc() && wholeEnd == text.data() + text.size())
        return whole;
    float number = 0.0f;
    // Parsed as float and then widened, so "0.1" carries float precision. "1e3" fails as an
    // integer at the e and gives 1000 here. Text that parses as neither, such as a name or an
    // empty string, goes as the string itself.
    const auto [numberEnd, numberError] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (numberError == std::errc() && numberEnd == text.data() + text.size())
        return static_cast<double>(number);
    return text;
}

// Keeps empty pieces and always returns at least one: "a,,b" gives a, an empty piece and b, and ""
// gives one empty string. That is why parts[0] can be read unchecked.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// True only when the whole text is a base-10 int; an empty text fails. For "60x", number is
// written as 60, yet the call returns false.
bool wholeNumber(const std::string& text, int& number) {
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    return failure == std::errc() && end == text.data() + text.size();
}

// Splits at the first '=', which must not open the text. The value may be empty or hold more '='
// signs. "dryWet" alone fails.
bool splitPair(const std::string& text, std::string& name, std::string& value) {
    const auto at = text.find('=');
    if (at == std::string::npos || at == 0)
        return false;
    name = text.substr(0, at);
    value = text.substr(at + 1);
    return true;
}

// A probePicture instrument device. Its picture parameter indexes the list loadPictures returns: 0
// is the input, and 1 onward are the sidechains.
json pictureDevice(int id, int picture) {
    return {{"id", id},
            {"class", "probePicture"},
            {"version", 1},
            {"role", "instrument"},
            {"params", {{"picture", picture}}}};
}

json probedDevice(const ProbeOptions& options, PluginKind kind) {
    json params = json::object();
    // Every value of every --param is converted on its own and sent as a list, even a single
    // value.
    for (const auto& [name, values] : options.params) {
        json list = json::array();
        for (const auto& value : values)
            list.push_back(paramValue(value));
        params[name] = list;
    }
    // Each sidechain parameter names its track (10 for the first, 11 for the next) with "Post FX".
    // It is written after the --param values, so it replaces a --param of the same name.
    for (std::size_t index = 0; index < options.sidechains.size(); ++index)
        params[options.sidechains[index].first] = {firstSidechainTrackId + static_cast<int>(index),
                                                   "Post FX"};
    return {{"id", probeDeviceId},
            {"class", options.deviceClass},
            {"version", options.version},
            {"role", kind == PluginKind::Instrument ? "instrument" : "effect"},
            {"params", params}};
}

json sceneDescription(const ProbeOptions& options, PluginKind kind) {
    json tracks = json::array();
    // One track per sidechain, with output "none", whose only device shows picture index + 1.
    for (std::size_t index = 0; index < options.sidechains.size(); ++index) {
        const int id = firstSidechainTrackId + static_cast<int>(index);
        tracks.push_back({{"id", id},
                          {"type", "midi"},
                          {"output", "none"},
                          {"devices",
                           {pictureDevice(firstSidechainDeviceId + static_cast<int>(index),
                                          static_cast<int>(index) + 1)}}});
    }
    json devices = json::array();
    // An effect is fed by a picture device ahead of it showing picture 0, the input. An instrument
    // gets no such device.
    if (kind == PluginKind::Effect)
        devices.push_back(pictureDevice(probeDeviceId + 1, 0));
    devices.push_back(probedDevice(options, kind));
    tracks.push_back({{"id", probeTrackId}, {"type", "midi"}, {"devices", devices}});
    return {{"size", {options.size.x, options.size.y}},
            {"frames", options.frames},
            {"master", {{"id", masterTrackId}}},
            {"tracks", tracks}};
}

std::optional<std::vector<juce::Image>> loadPictures(const ProbeOptions& options, std::string& error) {
    std::vector<juce::Image> pictures;
    // Stops at the first picture that fails to load, leaving loadPicture's reason in error. The
    // order of the adds fixes the picture indices the scene uses.
    auto add = [&](const std::string& source) {
        auto picture = loadPicture(source, options.size, error);
        if (picture)
            pictures.push_back(*picture);
        return picture.has_value();
    };
    if (!add(options.input))
        return std::nullopt;
    for (const auto& sidechain : options.sidechains) {
        if (!add(sidechain.second))
            return std::nullopt;
    }
    return pictures;
}

} // namespace

std::string usage() {
    return "effect_render --class NAME --version N [--param name=v[,v...]]... [--sidechain name=IMAGE]...\n"
           "              [--input IMAGE | --pattern bars|ramp|checker] [--size WxH] [--frames N]\n"
           "              [--note N[:VELOCITY]]... [--note-frame K] --out OUT.png\n"
           "effect_render --list\n"
           "The transport plays from beat 0 at 120 beats a minute, 60 frames a second; with\n"
           "--frames N an OUT with %d writes every frame. A parameter not given reads as 0, as when\n"
           "the device sends 0. The notes are played before frame K (default 0, the first).\n"
           "IMAGE is a picture file or one of the pattern names.";
}

// Walks the flags left to right. Every flag except --list takes the next argument as its value, so
// a flag at the end fails for want of one; even an unknown flag standing last is reported that
// way. A repeated flag overrides the earlier one, except --param, --sidechain and --note, which
// add up.
std::string parseOptions(const std::vector<std::string>& arguments, ProbeOptions& options) {
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& flag = arguments[index];
        if (flag == "--list") {
            options.list = true;
            continue;
        }
        if (index + 1 >= arguments.size())
            return flag + " needs a value";
        const std::string& value = arguments[++index];
        std::string name, rest;
        if (flag == "--class") {
            options.deviceClass = value;
        } else if (flag == "--version" || flag == "--frames") {
            // Negative numbers parse here. A negative --version is caught by the check after the
            // loop, while --frames must be at least 1 right here.
            int number = 0;
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (failure != std::errc() || end != value.data() + value.size() ||
                (flag == "--frames" && number < 1))
                return flag + " takes a whole number" + (flag == "--frames" ? " of at least 1" : "");
            (flag == "--version" ? options.version : options.frames) = number;
        } else if (flag == "--param") {
            if (!splitPair(value, name, rest))
                return "--param takes name=value[,value...]";
            options.params.emplace_back(name, split(rest, ','));
        } else if (flag == "--sidechain") {
            if (!splitPair(value, name, rest))
                return "--sidechain takes name=IMAGE";
            options.sidechains.emplace_back(name, rest);
        } else if (flag == "--note") {
            const auto parts = split(value, ':');
            // Velocity defaults to 100. "60" and "60:127" pass; "60:0", "60:128", "60:1:2" and
            // "C4" fail.
            int number = 0, velocity = 100;
            if (parts.size() > 2 || !wholeNumber(parts[0], number) ||
                (parts.size() == 2 && (!wholeNumber(parts[1], velocity) || velocity < 1 || velocity > 127)))
                return "--note takes N[:VELOCITY], the velocity 1 to 127";
            options.notes.emplace_back(number, velocity);
        } else if (flag == "--note-frame") {
            if (!wholeNumber(value, options.noteFrame) || options.noteFrame < 0)
                return "--note-frame takes a frame index of at least 0";
        } else if (flag == "--input" || flag == "--pattern") {
            // Both flags fill the same field, so whichever comes last wins.
            options.input = value;
        } else if (flag == "--size") {
            const auto parts = split(value, 'x');
            int w = 0, h = 0;
            // Each side must be 20 to 8192: "64x36" passes, "10x10" fails.
            if (parts.size() != 2 ||
                std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), w).ec != std::errc() ||
                std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), h).ec != std::errc() ||
                w < 20 || h < 20 || w > 8192 || h > 8192)
                return "--size takes WxH, each side 20 to 8192 pixels";
            options.size = {w, h};
        } else if (flag == "--out") {
            options.out = value;
        } else {
            return "unknown option " + flag;
        }
    }
    // --list needs nothing else. Otherwise the class, a version of 0 or more (the default -1
    // fails) and the output path are required.
    if (options.list)
        return {};
    if (options.deviceClass.empty() || options.version < 0 || options.out.empty())
        return "--class, --version and --out are needed";
    return {};
}

std::vector<std::string> registeredPlugins() {
    std::vector<std::string> lines;
    // Every row's key is recorded, built or not, before the maker is checked. So a built row
    // behind an unbuilt row of the same key is flagged too, while rows without a maker are left
    // off the list.
    std::set<std::pair<std::string_view, int>> keys;
    for (const auto& registration : pluginRegistrations) {
        const bool stands = keys.insert({registration.deviceClass, registration.version}).second;
        if (!registration.maker)
            continue;
        lines.push_back(std::string(registration.deviceClass) + " " + std::to_string(registration.version) +
                        " " + std::string(registration.pluginClass) +
                        (stands ? "" : " (never made: an earlier row has the key)"));
    }
    return lines;
}

const PluginRegistration* standingRegistration(const std::string& deviceClass, int version,
                                               std::string& error) {
    // Only the first row with the key counts. If it has no maker, the lookup fails even when a
    // later row of the same key has one, matching what registeredPlugins flags. The returned
    // pointer is into pluginRegistrations.
    for (const auto& registration : pluginRegistrations) {
        if (registration.deviceClass != deviceClass || registration.version != version)
            continue;
        if (!registration.maker) {
            error = "\"" + deviceClass + "\" " + std::to_string(version) + " (" +
                    std::string(registration.pluginClass) + ") is not built yet";
            return nullptr;
        }
        return &registration;
    }
    error = "no plug-in is registered for \"" + deviceClass + "\" " + std::to_string(version);
    return nullptr;
}

namespace {

constexpr double framesPerSecond = 60.0;
constexpr double probeTempo = 120.0;

// The song plays from beat 0 at the first frame: clock, played seconds and beats advance
// together, 60 frames a second at 120 beats a minute.
quenlark::foundation::live::TransportState probeTransport(int frame) {
    // Frame 30 is 0.5 seconds and, at 120 beats a minute, beat 1. The same seconds fill both time
    // fields, and the last field is true.
    const double seconds = frame / framesPerSecond;
    return {seconds * probeTempo / 60.0, probeTempo, seconds, seconds, true};
}

void playNotes(quenlark::foundation::live::LiveState& state, const std::vector<std::pair<int, int>>& notes,
               const quenlark::foundation::live::TransportState& transport) {
    // Each note is stamped with the transport passed in and added to the probe device.
    const auto device = state.getOrCreateDevice(probeDeviceId);
    for (const auto& [number, velocity] : notes)
        device->addNote(std::make_shared<quenlark::foundation::live::Note>(number, velocity, transport));
}

// The plug-in is made and takes the device's parameters first, as a device in a Live set
// has them long before a note comes; notes for the first frame then arrive with it.
void playNotesAfterParameters(LiveEngine& engine, engine_testing::Scene& scene, const ProbeOptions& options) {
    // Only notes for frame 0 are handled here; later ones wait for their frame in the loop.
    if (options.notes.empty() || options.noteFrame > 0)
        return;
    // One plug-in update at frame 0 lets the engine act on the device's parameters before any
    // note. The notes then follow with a default-constructed transport.
    engine.updatePlugins(probeTransport(0), *scene.state);
    playNotes(*scene.state, options.notes, quenlark::foundation::live::TransportState());
}

// Frames on a playing transport, so that effects on the clock or the beat move and notes'
// envelopes run in either unit; notes for a later frame (a plug-in that is ready only after
// some frames, as the sampler once its file is open) arrive before that frame; with a "%d"
// in the output path every frame is written, numbered from 0, after its time is taken.
bool renderClockedFrames(LiveEngine& engine, engine_testing::Scene& scene, const ProbeOptions& options,
                         std::string& error, std::vector<double>* frameMilliseconds) {
    // Only the first "%d" is replaced, with the frame number.
    const bool sequence = options.out.find("%d") != std::string::npos;
    // The transport starts, at beat 0, before the first update.
    engine.transportStarted(probeTransport(0));
    playNotesAfterParameters(engine, scene, options);
    for (int frame = 0; frame < scene.frames; ++frame) {
        const auto transport = probeTransport(frame);
        // Notes for a later frame arrive before that frame's update. A noteFrame at or past the
        // frame count never plays them.
        if (frame == options.noteFrame && frame > 0)
            playNotes(*scene.state, options.notes, transport);
        // The time covers the update and render only, not the PNG writing below.
        const auto start = std::chrono::steady_clock::now();
        engine_testing::updateForFrame(engine, transport, *scene.state);
        engine.render(scene.size, *scene.state, transport);
        if (frameMilliseconds)
            frameMilliseconds->push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!sequence)
            continue;
        const auto buffer = engine.getRenderCache().getTrackBuffer(probeTrackId);
        auto path = options.out;
        path.replace(path.find("%d"), 2, std::to_string(frame));
        // A frame whose track has no buffer is skipped silently. A failed write ends the run with
        // writePng's reason.
        if (buffer && !writePng(pictureOf(buffer->getCurrent()), path, error))
            return false;
    }
    return true;
}

} // namespace

std::optional<juce::Image> renderProbe(const ProbeOptions& options, std::string& error,
                                       std::vector<double>* frameMilliseconds) {
    // The registration is checked first, then the GL context, then the pictures, so no engine is
    // made when any of them is missing.
    const auto* registration = standingRegistration(options.deviceClass, options.version, error);
    if (!registration)
        return std::nullopt;
    if (!quenlark::lumatrope::testing::makeHeadlessRendererCurrent()) {
        error = "no headless GL context";
        return std::nullopt;
    }
    const auto pictures = loadPictures(options, error);
    if (!pictures)
        return std::nullopt;

    auto engine = engine_testing::makeTestEngine();
    // The picture instrument is registered before the scene is loaded, ahead of the scene's
    // probePicture devices.
    registerPictureInstrument(engine->getPluginManager(), *pictures);
    auto scene = engine_testing::loadScene(sceneDescription(options, registration->kind));
    if (!renderClockedFrames(*engine, scene, options, error, frameMilliseconds))
        return std::nullopt;

    // After the frames have run, the device must have a plug-in; if not, the render fails with a
    // reason.
    const auto device = scene.state->getOrCreateDevice(probeDeviceId);
    if (!device || !engine->getPluginManager().getPlugin(*device)) {
        error = "the engine made no plug-in for the device";
        return std::nullopt;
    }
    const auto buffer = engine->getRenderCache().getTrackBuffer(probeTrackId);
    if (!buffer) {
        error = "the track was not rendered";
        return std::nullopt;
    }
    // The picture of the last frame. With a "%d" path, every frame has already been written as
    // well.
    return pictureOf(buffer->getCurrent());
}

} // namespace effect_probe
