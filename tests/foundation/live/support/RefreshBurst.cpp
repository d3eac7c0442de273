/*
 * Builds the datagrams of a whole set refresh, and the facts the mirror must hold once it has
 * taken them in. The constructor encodes the song's track list first and then, for each track
 * numbered from 1, its track fields, its clips and its devices. expectedFacts walks the same
 * numbers, so the burst and the expected facts agree on ids and names. The small helpers wrap one
 * value each as an appender for encodeField.
 */
#include "tests/foundation/live/support/RefreshBurst.h"

#include "tests/foundation/live/support/FakeLivePeer.h"

namespace quenlark::foundation::testing {

namespace {

// One message with the Live side's usual header (time, beat, id, field name), then
// whatever `addValues` appends.
template <typename AddValues>
std::vector<char> encodeField(const char* address, float beat, int id, const std::string& field,
                              AddValues addValues) {
    PeerOutMessage message(address);
    // The time is always 0; only the beat varies: 0 for most fields and 4 for a clip's own fields.
    message.f(0).f(beat).i(id).s(field);
    addValues(message);
    return message.encode();
}

auto text(const std::string& value) {
    return [value](PeerOutMessage& message) { message.s(value); };
}
auto integer(int value) {
    return [value](PeerOutMessage& message) { message.i(value); };
}
auto real(float value) {
    return [value](PeerOutMessage& message) { message.f(value); };
}
// Ids, ended by 0 as the Live side ends its lists.
auto idList(int count, int (*idOf)(int, int), int owner) {
    return [=](PeerOutMessage& message) {
        for (int index = 0; index < count; ++index)
            message.i(idOf(owner, index));
        // The closing 0 marks the end of the list; the ids that clipId and deviceId give all start
        // above 1000.
        message.i(0);
    };
}

void addTrack(std::vector<std::vector<char>>& out, int track) {
    const char* address = "/quenlark/track";
    // Seven messages per track here. With 48 clip messages and 45 device messages, that makes the
    // 100 of messagesPerTrack.
    out.push_back(encodeField(address, 0, track, "name", text(RefreshBurst::trackName(track))));
    out.push_back(encodeField(address, 0, track, "volume", real(0.85f)));
    for (const char* flag : {"mute", "solo", "arm"})
        out.push_back(encodeField(address, 0, track, flag, integer(0)));
    out.push_back(encodeField(address, 0, track, "crossfade_assign", integer(1)));
    out.push_back(encodeField(address, 0, track, "clip_slots",
                              idList(RefreshBurst::clipsPerTrack, RefreshBurst::clipId, track)));
}

void addClips(std::vector<std::vector<char>>& out, int track) {
    for (int index = 0; index < RefreshBurst::clipsPerTrack; ++index) {
        const int clip = RefreshBurst::clipId(track, index);
        const char* address = "/quenlark/clip";
        // The slot and the clip it holds share one id, so each entry in clip_slots points at a
        // clip of the same number. For example, track 2 index 3 gives 1203.
        out.push_back(encodeField("/quenlark/clip_slot", 0, clip, "clip", integer(clip)));
        out.push_back(encodeField(address, 4, clip, "name", text(RefreshBurst::clipName(clip))));
        out.push_back(encodeField(address, 4, clip, "file_path", text(RefreshBurst::clipFile(clip))));
        out.push_back(encodeField(address, 4, clip, "loop_start", real(0)));
        out.push_back(encodeField(address, 4, clip, "loop_end", real(16)));
        out.push_back(encodeField(address, 4, clip, "playing_mode", integer(1)));
    }
}

void addDevices(std::vector<std::vector<char>>& out, int track) {
    out.push_back(encodeField("/quenlark/chain", 0, track, "devices",
                              idList(RefreshBurst::devicesPerTrack, RefreshBurst::deviceId, track)));
    for (int index = 0; index < RefreshBurst::devicesPerTrack; ++index) {
        const int device = RefreshBurst::deviceId(track, index);
        const char* address = "/quenlark/device";
        out.push_back(encodeField(address, 0, device, "class", text("blur")));
        for (int param = 0; param < RefreshBurst::paramsPerDevice; ++param)
            out.push_back(encodeField(address, 0, device, "params", [param](PeerOutMessage& message) {
                message.s(RefreshBurst::paramName(param)).f(0.5f);
            }));
    }
}

} // namespace

RefreshBurst::RefreshBurst(int tracks) : trackCount(tracks) {
    PeerOutMessage list("/quenlark/song");
    list.f(0).f(0).s("tracks");
    for (int track = 1; track <= tracks; ++track)
        list.i(track);
    // Ends the track list with 0, as idList does, after the ids 1 to tracks.
    encoded.push_back(list.i(0).encode());
    for (int track = 1; track <= tracks; ++track) {
        addTrack(encoded, track);
        addClips(encoded, track);
        addDevices(encoded, track);
    }
}

std::vector<std::string> RefreshBurst::expectedFacts() const {
    // Gives 1 + 8 + 40 = 49 facts per track, in track order, matching the order in which the burst
    // sends them.
    std::vector<std::string> facts;
    for (int track = 1; track <= trackCount; ++track) {
        facts.push_back("track " + trackName(track));
        for (int index = 0; index < clipsPerTrack; ++index) {
            const int clip = clipId(track, index);
            facts.push_back("clip " + std::to_string(clip) + " " + clipName(clip) + " " + clipFile(clip));
        }
        for (int index = 0; index < devicesPerTrack; ++index)
            for (int param = 0; param < paramsPerDevice; ++param)
                facts.push_back("param " + std::to_string(deviceId(track, index)) + " " + paramName(param));
    }
    return facts;
}

} // namespace quenlark::foundation::testing
