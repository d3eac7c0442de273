/*
 * Turns a LiveState into an nlohmann::json tree so tests can compare whole model states at once.
 * The tree holds the transport, the track list, the return tracks, the master track, clips and
 * devices. Wherever one object refers to others (clip slots, arrangement clips, device chains),
 * only their ids are written, so each object appears once in its own list.
 */
#include "tests/foundation/live/support/LiveStateJson.h"

#include "foundation/live/model/LiveState.h"

namespace quenlark::foundation::testing {

namespace {

using nlohmann::json;

// Null entries become 0 instead of being dropped, so positions in the list stay meaningful. For
// example, slots [clip 7, empty, clip 9] give [7, 0, 9].
json ids(const auto& objects) {
    json result = json::array();
    for (const auto& object : objects)
        result.push_back(object != nullptr ? object->getId() : 0);
    return result;
}

json transportToJson(const live::Transport& transport) {
    const live::TransportState state = transport.getTransportState();
    // The signature is written as the pair [numerator, denominator]; 6/8 becomes [6, 8].
    return {{"playing", transport.isPlaying()},
            {"beat", state.getBeat()},
            {"tempo", transport.getTempo()},
            {"signature", {transport.getSignatureNumerator(), transport.getSignatureDenominator()}},
            {"loop", transport.getLoop()},
            {"launchQuantization", transport.getLaunchQuantization()},
            {"clockOffset", transport.getClockOffset()}};
}

// A track without a chain gets an empty devices array rather than null, so tracks can be compared
// uniformly.
json trackToJson(const live::Track& track) {
    return {{"id", track.getId()},
            {"name", track.getName().toStdString()},
            {"type", track.getType()},
            {"volume", track.getVolume()},
            {"mute", track.getMute()},
            {"solo", track.getSolo()},
            {"outputRouting", {track.getOutputRoutingTrack(), track.getOutputRoutingType()}},
            {"clipSlots", ids(track.getClipSlots())},
            {"arrangementClips", ids(track.getArrangementClips())},
            {"devices", track.getChain() != nullptr ? ids(track.getChain()->getDevices()) : json::array()}};
}

json clipToJson(const live::Clip& clip) {
    return {{"id", clip.getId()},          {"name", clip.getName()},           {"status", clip.getStatus()},
            {"file", clip.getFilePath()},  {"startTime", clip.getStartTime()}, {"looping", clip.getLooping()},
            {"warping", clip.getWarping()}};
}

// Tries int32_t, then float; any other alternative is read as a Symbol and written as its string.
json valueToJson(const live::DeviceParamValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value))
        return *number;
    if (const auto* number = std::get_if<float>(&value))
        return *number;
    return std::get<Symbol>(value).toString();
}

json deviceToJson(const live::AbletonDeviceRepresentation& device) {
    json params = json::object();
    for (const auto& param : device.getParams()) {
        json values = json::array();
        for (const auto& value : param->getValues())
            values.push_back(valueToJson(value));
        // Parameters are keyed by name, so if two parameters share a name the later one replaces
        // the earlier. Each value is an array holding all of the parameter's values.
        params[param->getName().toString()] = values;
    }
    return {{"id", device.getId()},
            {"class", device.getClassName().toString()},
            {"version", device.getVersion()},
            {"app", device.getAppId()},
            {"role", device.getRole()},
            {"active", device.isActive()},
            {"name", device.getName().toStdString()},
            {"chains", ids(device.getChains())},
            {"params", params}};
}

} // namespace

json liveStateToJson(const live::LiveState& state) {
    json tracks = json::array();
    for (const auto& track : state.getTrackList())
        tracks.push_back(trackToJson(*track));
    json returns = json::array();
    for (const auto& track : state.getReturnTracks())
        returns.push_back(trackToJson(*track));
    json clips = json::array();
    for (const auto& clip : state.getLiveClips())
        clips.push_back(clipToJson(*clip));
    json devices = json::array();
    for (const auto& device : state.getLiveDevices())
        devices.push_back(deviceToJson(*device));
    // A missing master track is written as JSON null rather than being omitted, so the key is
    // always present.
    return {
        {"transport", transportToJson(state.getTransport())},
        {"tracks", tracks},
        {"returnTracks", returns},
        {"masterTrack", state.getMasterTrack() != nullptr ? trackToJson(*state.getMasterTrack()) : json()},
        {"clips", clips},
        {"devices", devices}};
}

} // namespace quenlark::foundation::testing
