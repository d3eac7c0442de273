/*
 * Keeps one input at a time and rebuilds it as parameters arrive. The "input" kind chooses between
 * a capture device, a shared-frames sender and a sidechain track, and the matching source
 * parameter opens a resource through the shared InputResourceManager. Capture devices are matched
 * by label digits or by plain name, and a failed device is retried only after a change or a pause.
 * render draws whatever is open.
 */
#include "plugins/instruments/external/ExternalIn.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/util/TimeSource.h"
#include "plugins/effects/common/Sidechain.h"
#include "plugins/instruments/external/CaptureLabel.h"

#include <spdlog/spdlog.h>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::OscOutValue;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::BlendProcessorMode;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::InputResourceDiscovererWin;
using quenlark::lumatrope::InputResourceManager;

namespace {

const Symbol& offValue() {
    // A function-local static, built once on first use and shared by every instance.
    static const Symbol value("Off");
    return value;
}

const Symbol& noInputValue() {
    static const Symbol value("No Input");
    return value;
}

const Symbol& inputTrackName() {
    static const Symbol name("inputTrack");
    return name;
}

bool closesInput(const Symbol& value) {
    // Either value closes the input rather than naming a source.
    return value == offValue() || value == noInputValue();
}

// The first device versions numbered the kinds the other way round.
int kindOfVersion1(int value) {
    switch (value) {
    // For example, a version-1 value of 0 means Track (2).
    case 0:
        return ExternalIn::Track;
    case 1:
        return ExternalIn::SharedFrames;
    case 2:
        return ExternalIn::CaptureDevice;
    default:
        return ExternalIn::NoInput;
    }
}

// All of an ID of 8 characters or fewer, else its first 8 and "...".
std::string shortenedId(const std::string& idText) {
    constexpr std::size_t shown = 8;
    // "ABCDEFGHIJ" becomes "ABCDEFGH...".
    return idText.size() <= shown ? idText : idText.substr(0, shown) + "...";
}

} // namespace

ExternalIn::ExternalIn(const DevicePointer& pluginDevice)
    : Instrument(pluginDevice), resourceManager(InputResourceManager::getInstance()),
      blendProcessor(BlendProcessorMode::Replace), deviceVersion(pluginDevice->getVersion()) {
    sendCaptureDevices();
    sendSenders();
    if (auto* discoverer = resourceManager->getDiscoverer())
        discoverer->addChangeListener(this);
}

ExternalIn::~ExternalIn() {
    // Unregistered first, so the discoverer cannot call back into a half-destroyed object.
    if (auto* discoverer = resourceManager->getDiscoverer())
        discoverer->removeChangeListener(this);
    input.reset();
}

const std::vector<std::pair<Symbol, ExternalIn::Handler>>& ExternalIn::handlers() {
    using E = ExternalIn;
    // Built once. Each entry is a plain function taking the instance, and parameterChanged runs
    // the first entry whose name matches. From version 4 on, quarterTurns values are shifted by 2,
    // so 3 means one turn.
    static const std::vector<std::pair<Symbol, Handler>> table{
        {Symbol("input"),
         [](E& e, DeviceParam& p) {
             const int value = p.getInt(0, 0);
             // Version-1 values are renumbered so inputKind always holds the current numbering.
             e.setInputKind(e.deviceVersion == 1 ? kindOfVersion1(value) : value);
         }},
        {Symbol("syphonServer"),
         [](E& e, DeviceParam& p) {
             // A sender choice counts only while the kind is shared frames; capture devices follow
             // the same rule below.
             if (e.inputKind == SharedFrames)
                 e.chooseSender(p);
         }},
        {Symbol("syphonStretchMode"),
         [](E& e, DeviceParam& p) { e.syphonStretchMode = StretchMode(p.getInt(0, 0)); }},
        {Symbol("captureStretchMode"),
         [](E& e, DeviceParam& p) { e.captureStretchMode = StretchMode(p.getInt(0, 0)); }},
        {Symbol("quarterTurns"),
         [](E& e, DeviceParam& p) { e.quarterTurns = p.getInt(0, 0) - (e.deviceVersion >= 4 ? 2 : 0); }},
        {Symbol("captureDevice"),
         [](E& e, DeviceParam& p) {
             if (e.inputKind == CaptureDevice)
                 e.chooseCaptureDevice(p);
         }},
        {Symbol("inputTrack"), [](E& e, DeviceParam& p) { e.setInputTrack(p); }},
        {Symbol("sidechains"), [](E& e, DeviceParam& p) { e.setInputTrack(p); }},
    };
    return table;
}

void ExternalIn::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    // A null parameter and unknown names are both ignored.
    if (!parameter)
        return;
    for (const auto& [handledName, handle] : handlers()) {
        if (handledName == name) {
            handle(*this, *parameter);
            return;
        }
    }
}

void ExternalIn::reset() {
    // Uses the same path as a discoverer change, so reset also lets a failed device be looked for
    // again at once.
    changeListenerCallback(nullptr);
}

void ExternalIn::changeListenerCallback(juce::ChangeBroadcaster*) {
    // Lets chooseCaptureDevice rescan for a device that failed before, without waiting for the
    // retry pause.
    devicesChanged = true;
    sendCaptureDevices();
    sendSenders();
}

void ExternalIn::sendCaptureDevices() {
    std::vector<OscOutValue> labels;
    // A device whose name equals the followed plain name is listed under that plain name, so a
    // saved plain value still matches an entry; every other device gets its label.
    for (const auto& [name, idText] : InputResourceDiscovererWin::getCaptureDevices())
        labels.emplace_back(
            !legacyCaptureName.empty() && name == legacyCaptureName ? name : captureLabel(name, idText));
    sendToDevice("captureDevices", labels);
}

void ExternalIn::sendSenders() {
    std::vector<OscOutValue> names;
    // Each sender adds two entries, its first field and then its name.
    for (const auto& [first, name] : InputResourceDiscovererWin::getSyphonServers()) {
        names.emplace_back(first);
        names.emplace_back(name);
    }
    sendToDevice("syphonServers", names);
}

void ExternalIn::setInputKind(int kind) {
    // The same kind keeps the open input; any other kind drops it before being stored.
    if (kind == inputKind)
        return;
    dropInput();
    inputKind = kind;
}

void ExternalIn::chooseSender(const DeviceParam& parameter) {
    const auto server = parameter.getSymbol(0, {});
    if (closesInput(server)) {
        dropInput();
        return;
    }
    const auto application = parameter.getSymbol(1, {});
    // The same server and application are kept rather than reopened while an input is open.
    if (input && server == syphonServerName && application == syphonAppName)
        return;
    input = resourceManager->getSyphonInputResource(server.toString(), application.toString());
    syphonServerName = server;
    syphonAppName = application;
}

void ExternalIn::chooseCaptureDevice(const DeviceParam& parameter) {
    // A missing value counts as "Off" and closes the input.
    const auto value = parameter.getSymbol(0, offValue());
    if (closesInput(value)) {
        dropInput();
        return;
    }
    const auto [name, digits] = parseCaptureLabel(value.toString());
    // Only devices older than version 3 follow plain names.
    if (deviceVersion < 3)
        followLegacyName(name, digits.has_value());
    // Nothing to do if this value is already showing or is still inside the retry pause after
    // failing.
    if ((input && value == captureDeviceValue) || !mayLookForCaptureDevice(value))
        return;
    for (const auto& [deviceName, idText] : InputResourceDiscovererWin::getCaptureDevices()) {
        // Labelled values match by the digits of the ID hash and plain ones by name. The first
        // match wins, so devices sharing digits or a name resolve to the one listed first.
        if (digits ? captureIdDigits(idText) == *digits : deviceName == name) {
            openCaptureDevice(value, deviceName, idText);
            return;
        }
    }
    // Remembered so this value is not scanned again until a device change or the retry pause ends.
    rememberCaptureFailure(value);
    reportOnce("Device not found: " + (digits ? "ID '" + *digits + "'" : "device name '" + name + "'"));
}

bool ExternalIn::mayLookForCaptureDevice(const Symbol& value) const {
    const double now = quenlark::foundation::currentTimeSeconds();
    // A device that failed at 10.0 s and is asked for again at 10.4 s gives false; at 11.0 s it
    // gives true. A clock that went back also allows a retry.
    return value != failedCaptureValue || devicesChanged || now < failedCaptureTime ||
           now >= failedCaptureTime + captureRetrySeconds;
}

void ExternalIn::rememberCaptureFailure(const Symbol& value) {
    failedCaptureValue = value;
    failedCaptureTime = quenlark::foundation::currentTimeSeconds();
    // Cleared so only a change after this failure ends the pause early.
    devicesChanged = false;
}

// A device that holds a plain device name sees the devices of that name listed by it,
// until it chooses a labelled entry.
void ExternalIn::followLegacyName(const std::string& name, bool labelled) {
    // The first plain name taken starts the following and resends the list so that name appears
    // plain. Choosing a labelled entry ends the following and resends the labels.
    if (legacyCaptureName.empty() && !labelled && !name.empty()) {
        legacyCaptureName = name;
        sendCaptureDevices();
    } else if (!legacyCaptureName.empty() && labelled) {
        legacyCaptureName.clear();
        sendCaptureDevices();
    }
}

void ExternalIn::openCaptureDevice(const Symbol& value, const std::string& name, const std::string& idText) {
    std::string failure;
    // The manager fills failure with its reason when it returns no resource.
    auto opened = resourceManager->getDeviceInputResource(idText, &failure);
    // On failure the current input is left as it was.
    if (!opened) {
        rememberCaptureFailure(value);
        reportOnce("Failed to open device \"" + name + "\" (ID: " + shortenedId(idText) + "): " + failure);
        return;
    }
    input = std::move(opened);
    captureDeviceValue = value;
    // Success clears the failure memory and the last report, so a later failure is retried and
    // logged again.
    failedCaptureValue = {};
    reportedFailure.clear();
}

void ExternalIn::setInputTrack(const DeviceParam& parameter) {
    // Only a positive first value sets the sidechain, using the post-effects tap; zero or less
    // keeps the current one.
    if (parameter.getInt(0, 0) > 0)
        setSidechain(inputTrackName(), sidechainKeyFromParam(parameter, postFxTap()));
}

void ExternalIn::dropInput() {
    // Clears every remembered choice, so choosing the same source again reopens it and retries at
    // once.
    input.reset();
    syphonServerName = {};
    syphonAppName = {};
    captureDeviceValue = {};
    failedCaptureValue = {};
    reportedFailure.clear();
}

void ExternalIn::reportOnce(const std::string& failure) {
    // Consecutive identical messages are logged once; dropInput and a successful open clear the
    // memory.
    if (failure == reportedFailure)
        return;
    reportedFailure = failure;
    spdlog::error("{}", failure);
}

void ExternalIn::render(const TransportState&, const std::shared_ptr<Fbo>& target,
                        const SidechainTextures& sidechainImages) {
    if (!target)
        return;
    if (inputKind == Track) {
        // A track input draws its sidechain picture through the Replace blend at opacity 1, with a
        // rectangle at 0,0 of the picture's size. If there is no picture, nothing is drawn.
        const auto tap = getSidechainTexture(sidechainImages, inputTrackName(), nullptr);
        if (const auto picture = tap ? tap->getColorTexture() : nullptr)
            blendProcessor.draw(target, picture, 1.0f, glm::vec4(0.0f, 0.0f, glm::vec2(picture->getSize())));
        return;
    }
    if ((inputKind != CaptureDevice && inputKind != SharedFrames) || !input)
        return;
    const auto frame = input->getTexture();
    // The resource may not have a frame yet.
    if (!frame)
        return;
    // Each kind keeps its own stretch mode, while quarter turns apply to both.
    framePasses.draw(target, frame, quarterTurns,
                     inputKind == SharedFrames ? syphonStretchMode : captureStretchMode);
}
