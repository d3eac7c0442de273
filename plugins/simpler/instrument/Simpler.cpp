/*
 * Binds a sampler instrument to its device. A path observer records the chosen file; each update
 * opens the asset lazily, retrying a failed open after a pause, sends the file's information,
 * builds the engine on first use and reports loading progress. Device parameters reach setters
 * through a name table. Most setters write the properties shared with the engine; those touching
 * envelopes or slicing set a dirty flag that the next update applies. Notes, transport changes and
 * rendering pass to the engine once it exists.
 */
#include "plugins/simpler/instrument/Simpler.h"

#include "engine/plugins/BeatMultiplier.h"
#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/instruments/voices/ParameterUnits.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

using quenlark::foundation::Console;
using quenlark::foundation::ConsoleMessage;
using quenlark::foundation::Observable;
using quenlark::foundation::ObservableClassMemberEntry;
using quenlark::foundation::ObservableEvent;
using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::OscOutValue;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::SimplerAsset;
using quenlark::lumatrope::SimplerEngine;
using quenlark::lumatrope::SimplerEngineProperties;

namespace {

using PathObserver = ObservableClassMemberEntry<Simpler, void (Simpler::*)(Observable*, ObservableEvent)>;

// Devices before this version name the envelope unit "useMs" and send "state" rather than
// "percentageLoaded"; the oldest also report a cleared path with three messages.
constexpr int beatsSwitchVersion = 4;
constexpr int percentageMessageVersion = 3;

constexpr float percentDivisor = 100.0f;

Simpler::AssetMaker& assetMaker() {
    // One maker is shared by every Simpler; setAssetMaker swaps it and returns the previous one.
    static Simpler::AssetMaker maker = quenlark::lumatrope::createSimplerAsset;
    return maker;
}

// 0 up to `last`; anything else counts as 0.
int choice(const DeviceParam& parameter, int last) {
    // Example: with last 2, a value of 3 or -1 gives 0.
    const int value = parameter.getInt(0, 0);
    return value >= 0 && value <= last ? value : 0;
}

} // namespace

Simpler::Simpler(const DevicePointer& pluginDevice)
    : Instrument(pluginDevice), properties(std::make_shared<SimplerEngineProperties>()),
      pathParameter(pluginDevice->getOrCreateParam(Symbol("path"))) {
    pathParameter->addObserverEntry(std::make_shared<PathObserver>(this, &Simpler::pathChanged));
}

Simpler::~Simpler() {
    // This pairs with the registration made in the constructor.
    pathParameter->removeObserverEntry(std::make_shared<PathObserver>(this, &Simpler::pathChanged));
}

Simpler::AssetMaker Simpler::setAssetMaker(AssetMaker maker) {
    return std::exchange(assetMaker(), std::move(maker));
}

int Simpler::deviceVersion() const {
    const auto boundDevice = getDevice();
    // -1 when no device is bound, which every version check in this class treats as the oldest
    // device.
    return boundDevice ? boundDevice->getVersion() : -1;
}

void Simpler::pathChanged(Observable*, ObservableEvent) {
    // The symbol "none" stands for a cleared path and becomes the empty string.
    static const Symbol none("none");
    const Symbol value = pathParameter->getSymbol(0, Symbol());
    const std::string newPath = value == none ? std::string() : value.toString();
    // The same path again only clears fileInfoSent, so the next update resends the file's
    // information without reopening.
    if (newPath == path) {
        fileInfoSent = false;
        return;
    }
    asset.reset();
    // Dropping the failed-open record lets the new path be tried at the next update without
    // waiting out the retry pause.
    failedOpen.reset();
    path = newPath;
    resetEngine();
    // update opens a non-empty path; only a cleared path is reported here.
    if (!path.empty())
        return;
    // Versions up to 2, and an unbound Simpler, get the three older messages; newer devices get
    // one fileInfo.
    if (deviceVersion() <= 2) {
        sendToDevice("state", 0);
        sendToDevice("frames", std::string("n"));
        sendToDevice("fps", 30);
    } else {
        sendToDevice("fileInfo", std::string("ull"));
    }
}

void Simpler::resetEngine() {
    // Clearing both flags makes the next file's information and any engine failure be reported
    // afresh. Progress also counts from 0 again.
    fileInfoSent = false;
    failureReported = false;
    lastPercentage = 0.0f;
    sendToDevice("percentageLoaded", 0);
    // The next update builds a new engine from the current properties.
    engine.reset();
}

void Simpler::update(const TransportState& state) {
    // Nothing else runs while the asset cannot be opened.
    if (!asset && !openAsset(state.getTime()))
        return;
    if (!asset->isValid())
        return;
    if (!fileInfoSent)
        sendFileInfo();
    if (!ensureEngine())
        return;
    // The voice count comes before update so voices made here share any cut this frame. Slices are
    // recomputed last so they use the region the cut may have shortened.
    engine->updateVoiceCount();
    if (engine->update())
        slicesDirty = true;
    // Progress is polled only until it reaches 100.
    if (lastPercentage < 100.0f)
        reportProgress(state.getTime());
    // Envelope settings gathered since the last frame reach the classic voices once.
    if (envelopesDirty) {
        engine->updateVoiceEnvelopes();
        envelopesDirty = false;
    }
    if (slicesDirty) {
        properties->slices =
            quenlark::lumatrope::computeSlices(properties->timing, sliceBy, sliceBeats, sliceRegions);
        slicesDirty = false;
    }
}

bool Simpler::openAsset(double clockTime) {
    // The flags are cleared even when the open fails, so a later asset's information and state are
    // sent again.
    fileInfoSent = false;
    failureReported = false;
    lastPercentage = 0.0f;
    if (path.empty())
        return false;
    // An open is tried on the first attempt, once failedOpenRetrySeconds have passed since the
    // failure, or when the clock reads earlier than the failure time.
    if (!failedOpen || clockTime < failedOpen->time ||
        clockTime >= failedOpen->time + failedOpenRetrySeconds) {
        try {
            asset = assetMaker()(path);
            failedOpen.reset();
            return true;
        } catch (const std::exception& error) {
            // The failure time and message feed the retry check and the log below.
            failedOpen = FailedOpen{clockTime, error.what()};
        }
    }
    // This runs on every update without an asset, skipped retries included, so notFound is sent
    // and the error logged each time. failedOpen is always set here.
    sendToDevice("fileInfo", std::vector<OscOutValue>{path, std::string("notFound")});
    Console::write(ConsoleMessage(2, failedOpen->error));
    return false;
}

void Simpler::sendFileInfo() {
    const int frameCount = asset->getFrameCount();
    const float fps = asset->getFps();
    // The older messages and the combined fileInfo all go out, whatever the device version.
    sendToDevice("frames", std::vector<OscOutValue>{path, frameCount});
    sendToDevice("fps", fps);
    sendToDevice("fileInfo", std::vector<OscOutValue>{path, frameCount, fps});
    sendToDevice("percentageLoaded", lastPercentage);
    fileInfoSent = true;
}

bool Simpler::ensureEngine() {
    if (!engine) {
        // Timing is filled before the engine is made because its constructor reads this region to
        // build the factory. Example: {0, 900} on a 600-frame file gives {0, 600}.
        properties->timing.fps = asset->getFps();
        std::tie(properties->timing.regionStart, properties->timing.regionEnd) =
            quenlark::lumatrope::regionWithinFile(region, asset->getFrameCount());
        try {
            engine = std::make_shared<SimplerEngine>(asset, properties);
            slicesDirty = true;
        } catch (...) {
            engine.reset();
        }
    }
    if (engine)
        return true;
    if (!failureReported) {
        // A percentage of -1 tells the device the file cannot be played.
        sendToDevice(deviceVersion() <= 2 ? "state" : "percentageLoaded", -1);
        failureReported = true;
    }
    return false;
}

void Simpler::reportProgress(double clockTime) {
    // Checks are limited to one per percentageCheckInterval of clock time, and a message goes out
    // only on a change.
    if (clockTime <= lastPercentageCheck + percentageCheckInterval)
        return;
    const auto percentage = static_cast<float>(engine->getFactory()->getPercentageLoaded());
    if (percentage != lastPercentage) {
        sendPercentage(percentage);
        lastPercentage = percentage;
    }
    lastPercentageCheck = clockTime;
}

void Simpler::sendPercentage(float percentage) {
    sendToDevice(deviceVersion() <= 2 ? "state" : "percentageLoaded", percentage);
}

void Simpler::processNotes(const TransportState&, const NoteList& notes) {
    if (engine)
        engine->processNotes(notes);
}

void Simpler::transportStarted(const TransportState&) {
    if (engine)
        engine->stopVoicesStartedDuringPlayback();
}

void Simpler::transportJumped(const TransportState& state) {
    if (engine && !state.isPlaying())
        engine->stopAllVoices();
}

void Simpler::render(const TransportState& transport, const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                     const SidechainTextures&) {
    if (engine)
        engine->render(transport, target);
}

void Simpler::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    const auto& handlers = parameterHandlers();
    // Unknown names and a null parameter are ignored.
    if (const auto handler = handlers.find(name); handler != handlers.end() && parameter)
        (this->*(handler->second))(*parameter);
}

const std::unordered_map<Symbol, Simpler::ParameterHandler>& Simpler::parameterHandlers() {
    // The table is built once, on first use, and shared by every Simpler.
    static const std::unordered_map<Symbol, ParameterHandler> handlers{
        {Symbol("region"), &Simpler::setRegion},
        {Symbol("loopstart"), &Simpler::setLoopStart},
        {Symbol("looplength"), &Simpler::setLoopLength},
        {Symbol("length"), &Simpler::setLength},
        {Symbol("loop"), &Simpler::setLoop},
        {Symbol("voices"), &Simpler::setVoices},
        {Symbol("blending"), &Simpler::setBlending},
        {Symbol("retrigger"), &Simpler::setRetrigger},
        {Symbol("useMs"), &Simpler::setUseMs},
        {Symbol("useBeats"), &Simpler::setUseBeats},
        {Symbol("attack"), &Simpler::setAttack},
        {Symbol("release"), &Simpler::setRelease},
        {Symbol("attackMs"), &Simpler::setAttackMs},
        {Symbol("releaseMs"), &Simpler::setReleaseMs},
        {Symbol("playbackMode"), &Simpler::setPlaybackMode},
        {Symbol("fadeInTime"), &Simpler::setFadeIn},
        {Symbol("fadeOutTime"), &Simpler::setFadeOut},
        {Symbol("fadeInTimeMs"), &Simpler::setFadeInMs},
        {Symbol("fadeOutTimeMs"), &Simpler::setFadeOutMs},
        {Symbol("sliceRegions"), &Simpler::setSliceRegions},
        {Symbol("opavel"), &Simpler::setOpacityByVelocity},
        {Symbol("stretchmode"), &Simpler::setStretchMode},
        {Symbol("quarterTurns"), &Simpler::setQuarterTurns},
        {Symbol("triggerMode"), &Simpler::setTriggerMode},
        {Symbol("warp"), &Simpler::setWarp},
        {Symbol("bpm"), &Simpler::setBpm},
        {Symbol("sliceBy"), &Simpler::setSliceBy},
        {Symbol("sliceBeats"), &Simpler::setSliceBeats},
        {Symbol("slicePlayback"), &Simpler::setSlicePlayback},
    };
    return handlers;
}

template <typename T>
void Simpler::storeSliceSetting(T& stored, T value) {
    if (stored == value)
        return;
    stored = value;
    slicesDirty = true;
}

void Simpler::setRegion(const DeviceParam& parameter) {
    // The device counts frames from 1.
    const std::pair<int, int> sent{std::max(parameter.getInt(0, 0), 1) - 1, parameter.getInt(1, 0)};
    if (sent == region)
        return;
    region = sent;
    std::tie(properties->timing.regionStart, properties->timing.regionEnd) = region;
    // The engine is dropped because its factory took the region when it was made; the next update
    // builds a new one.
    resetEngine();
    slicesDirty = true;
}

void Simpler::setLoopStart(const DeviceParam& parameter) {
    // The device sends percentages, so 25 becomes 0.25.
    properties->loop.loopStart = parameter.getFloat(0, 0.0f) / percentDivisor;
}

void Simpler::setLoopLength(const DeviceParam& parameter) {
    properties->loop.loopLength = parameter.getFloat(0, 0.0f) / percentDivisor;
}

void Simpler::setLength(const DeviceParam& parameter) {
    properties->loop.length = parameter.getFloat(0, 0.0f) / percentDivisor;
}

void Simpler::setLoop(const DeviceParam& parameter) {
    properties->loop.loop = parameter.getInt(0, 0) == 1;
}

void Simpler::setVoices(const DeviceParam& parameter) {
    // The count is stored as sent; the engine clamps it to 0 to 128 when it makes voices.
    properties->voices = parameter.getInt(0, 0);
}

void Simpler::setBlending(const DeviceParam& parameter) {
    static const Symbol additive("Additive"), normal("Normal"), alpha("Alpha");
    const Symbol value = parameter.getSymbol(0, Symbol());
    // Any other symbol leaves the blending unchanged.
    if (value == additive)
        properties->blending = SimplerEngineProperties::additiveBlending;
    else if (value == normal || value == alpha)
        properties->blending = SimplerEngineProperties::alphaBlending;
}

void Simpler::setRetrigger(const DeviceParam& parameter) {
    properties->retrigger = parameter.getInt(0, 0) > 0;
}

void Simpler::setUseMs(const DeviceParam& parameter) {
    // The device version decides which one of useMs and useBeats is obeyed. useMs above 0 means
    // seconds, and useBeats of 0 means seconds.
    if (deviceVersion() < beatsSwitchVersion)
        setTimeInSeconds(parameter.getInt(0, 0) > 0);
}

void Simpler::setUseBeats(const DeviceParam& parameter) {
    if (deviceVersion() >= beatsSwitchVersion)
        setTimeInSeconds(parameter.getInt(0, 0) == 0);
}

void Simpler::setTimeInSeconds(bool seconds) {
    properties->envelopeTimes.timeInSeconds = seconds;
    properties->fadeTimes.timeInSeconds = seconds;
    // Fade times need no flag, because fading voices are given them with every note.
    envelopesDirty = true;
}

void Simpler::setAttack(const DeviceParam& parameter) {
    properties->envelopeTimes.attackBeats = parameter.getFloat(0, 0.0f);
    envelopesDirty = true;
}

void Simpler::setRelease(const DeviceParam& parameter) {
    properties->envelopeTimes.releaseBeats = parameter.getFloat(0, 0.0f);
    envelopesDirty = true;
}

void Simpler::setAttackMs(const DeviceParam& parameter) {
    // Milliseconds become seconds. This is stored apart from the beat value, so both are kept.
    properties->envelopeTimes.attackSeconds = parameter.getFloat(0, 0.0f) * secondsPerMillisecond;
    envelopesDirty = true;
}

void Simpler::setReleaseMs(const DeviceParam& parameter) {
    properties->envelopeTimes.releaseSeconds = parameter.getFloat(0, 0.0f) * secondsPerMillisecond;
    envelopesDirty = true;
}

void Simpler::setPlaybackMode(const DeviceParam& parameter) {
    // A mode outside 0 to 2 falls back to 0, and any change marks the slices dirty.
    storeSliceSetting(properties->playbackMode, choice(parameter, 2));
}

void Simpler::setFadeIn(const DeviceParam& parameter) {
    // Fade times take effect with the next note routed to a fading voice.
    properties->fadeTimes.fadeInBeats = parameter.getFloat(0, 0.0f);
}

void Simpler::setFadeOut(const DeviceParam& parameter) {
    properties->fadeTimes.fadeOutBeats = parameter.getFloat(0, 0.0f);
}

void Simpler::setFadeInMs(const DeviceParam& parameter) {
    properties->fadeTimes.fadeInSeconds = parameter.getFloat(0, 0.0f) * secondsPerMillisecond;
}

void Simpler::setFadeOutMs(const DeviceParam& parameter) {
    properties->fadeTimes.fadeOutSeconds = parameter.getFloat(0, 0.0f) * secondsPerMillisecond;
}

void Simpler::setSliceRegions(const DeviceParam& parameter) {
    storeSliceSetting(sliceRegions, parameter.getInt(0, 0));
}

void Simpler::setOpacityByVelocity(const DeviceParam& parameter) {
    const float share = parameter.getFloat(0, 0.0f) / percentDivisor;
    // Non-finite values are ignored; the rest are clamped, so 150 gives 1.0 and -20 gives 0.0.
    if (std::isfinite(share))
        properties->opacityByVelocity = std::clamp(share, 0.0f, 1.0f);
}

void Simpler::setStretchMode(const DeviceParam& parameter) {
    properties->stretchMode = StretchMode(parameter.getInt(0, 0));
}

void Simpler::setQuarterTurns(const DeviceParam& parameter) {
    const int value = parameter.getInt(0, 0);
    // Newer devices send turns offset by 2, so 3 means one quarter turn; older devices send the
    // count as is.
    properties->quarterTurns = deviceVersion() >= beatsSwitchVersion ? value - 2 : value;
}

void Simpler::setTriggerMode(const DeviceParam& parameter) {
    const int mode = choice(parameter, 1);
    // One device setting drives both the one-shot and the slice trigger mode. A difference in
    // either counts as a change.
    if (properties->triggerMode == mode && properties->sliceTriggerMode == mode)
        return;
    properties->triggerMode = mode;
    properties->sliceTriggerMode = mode;
    slicesDirty = true;
}

void Simpler::setWarp(const DeviceParam& parameter) {
    storeSliceSetting(properties->timing.warp, parameter.getInt(0, 0) == 1);
}

void Simpler::setBpm(const DeviceParam& parameter) {
    // A tempo of 0, below 0 or not finite means nothing: the last good one stays.
    const float bpm = parameter.getFloat(0, float(TransportState::defaultTempo));
    if (std::isfinite(bpm) && bpm > 0.0f)
        storeSliceSetting(properties->timing.bpm, bpm);
}

void Simpler::setSliceBy(const DeviceParam& parameter) {
    storeSliceSetting(sliceBy, choice(parameter, 1));
}

void Simpler::setSliceBeats(const DeviceParam& parameter) {
    // The device sends an index, which beatMultiplierForIndex turns into a beat multiplier.
    storeSliceSetting(sliceBeats, beatMultiplierForIndex(parameter.getInt(0, 0)));
}

void Simpler::setSlicePlayback(const DeviceParam& parameter) {
    // Slice playback outside 0 to 2 falls back to 0.
    storeSliceSetting(properties->slicePlayback, choice(parameter, 2));
}
