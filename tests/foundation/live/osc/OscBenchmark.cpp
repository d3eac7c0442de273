// Speed of the OSC receive path.
//  1. Decoding: our decoder and liblo's on the same set of typical route messages, side by side.
//  2. Applying: a refresh of 200 tracks (20,001 messages: tracks, clips, devices,
//     parameters), decoded and applied to a LiveState. The routes of the connection are not
//     used here: the burst drives the model's setters the way those routes do (find or
//     create by id, then set the named field), so the figure is decoding plus model work.
#include "foundation/live/model/LiveState.h"
#include "foundation/live/osc/OscReceiver.h"
#include "foundation/live/osc/OscText.h"
#include "tests/foundation/live/support/RefreshBurst.h"

#include <lo/lo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;
using Clock = std::chrono::steady_clock;

namespace {

uint64_t id(const OscArgument& argument) {
    return static_cast<uint64_t>(static_cast<int64_t>(argument.getInt32()));
}

std::vector<uint64_t> ids(const OscMessage& m, std::size_t first) {
    std::vector<uint64_t> list;
    for (std::size_t index = first; index < m.size(); ++index)
        list.push_back(id(m[index]));
    return list;
}

// What the routes do with these fields, straight on the model.
void apply(LiveState& state, const OscMessage& m) {
    const std::string& address = m.getAddress();
    const std::string& field = m[3].getString();
    const TransportState snapshot = state.getTransport().getTransportState();
    if (address == "/quenlark/track") {
        auto track = state.getOrCreateTrack(id(m[2]));
        if (field == "name")
            track->setName(m[4].getString());
        else if (field == "volume")
            track->setVolume(m[4].getFloat32());
        else if (field == "mute")
            track->setMute(m[4].getInt32() == 1);
        else if (field == "crossfade_assign")
            track->setCrossfadeAssign(m[4].getInt32());
        else if (field == "clip_slots")
            track->setClipSlots(state, ids(m, 4));
    } else if (address == "/quenlark/clip") {
        auto clip = state.getOrCreateClip(id(m[2]));
        if (field == "name")
            clip->setName(m[4].getString());
        else if (field == "file_path")
            clip->setFilePath(m[4].getString());
        else if (field == "start_marker")
            clip->setStartMarker(m[4].getFloat32());
        else if (field == "loop_start")
            clip->setLoopStart(m[4].getFloat32());
        else if (field == "loop_end")
            clip->setLoopEnd(m[4].getFloat32());
        else if (field == "playing_mode")
            clip->setStatus(m[4].getInt32(), m[1].getFloat32());
    } else if (address == "/quenlark/chain") {
        state.getOrCreateChain(id(m[2]))->setDevices(state, ids(m, 4));
    } else if (address == "/quenlark/device") {
        auto device = state.getOrCreateDevice(id(m[2]));
        if (field == "class") {
            device->setClass(oscArgumentToSymbol(m[4]));
            state.updateArbiter();
        } else if (field == "params") {
            device->getOrCreateParam(oscArgumentToSymbol(m[4]))->setValues({m[5].getFloat32()}, snapshot);
        }
    }
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The refresh's datagrams (encoded by liblo, so that neither decoder reads bytes of our
// own encoder).
std::vector<std::string> refreshBurst(int tracks) {
    const testing::RefreshBurst refresh(tracks);
    std::vector<std::string> packets;
    for (const auto& datagram : refresh.datagrams())
        packets.emplace_back(datagram.begin(), datagram.end());
    return packets;
}

double decodeRate(const std::vector<std::string>& packets, int rounds,
                  const std::function<bool(const std::string&)>& decode) {
    std::size_t decoded = 0;
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round)
        for (const auto& packet : packets)
            decoded += decode(packet) ? 1 : 0;
    return static_cast<double>(decoded) / secondsSince(start);
}

} // namespace

int main() {
    const auto typical = refreshBurst(20);
    constexpr int rounds = 100;

    const auto ours = [](const std::string& packet) {
        return OscReceiver::parsePacket(packet.data(), packet.size(), false) != nullptr;
    };
    const auto liblo = [](const std::string& packet) {
        int result = 0;
        lo_message decoded = lo_message_deserialise(const_cast<char*>(packet.data()), packet.size(), &result);
        if (decoded == nullptr)
            return false;
        lo_message_free(decoded);
        return true;
    };
    // Alternating runs, the best of each: other load on the machine hits both alike.
    double oursRate = 0.0, libloRate = 0.0;
    for (int run = 0; run < 7; ++run) {
        oursRate = std::max(oursRate, decodeRate(typical, rounds, ours));
        libloRate = std::max(libloRate, decodeRate(typical, rounds, liblo));
    }
    std::printf("decode, %zu typical route messages x %d rounds, best of 7:\n", typical.size(), rounds);
    std::printf("  our decoder: %12.0f messages/s\n", oursRate);
    std::printf("  liblo:       %12.0f messages/s\n", libloRate);
    std::printf("  ours / liblo: %.2f\n", oursRate / libloRate);

    const auto burst = refreshBurst(200);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        LiveState state;
        const auto start = Clock::now();
        for (const auto& packet : burst)
            apply(state, OscReceiver::parsePacket(packet.data(), packet.size(), false)->getMessage());
        best = std::min(best, secondsSince(start));
    }
    std::printf("apply, %zu messages decoded and applied to a LiveState (best of 5):\n", burst.size());
    std::printf("  total %.2f ms (one 60 Hz frame: 16.67 ms), %.3f us per message\n", best * 1e3,
                best * 1e6 / static_cast<double>(burst.size()));
    return 0;
}
