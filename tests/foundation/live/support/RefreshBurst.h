#pragma once

#include <string>
#include <vector>

namespace quenlark::foundation::testing {

// The refresh of a Live set as the Live side sends it, one datagram per message, encoded
// by liblo: the song's track list, then per track its fields and clip slots, its clips'
// fields, its chain and the chain's devices with their classes and parameters.
class RefreshBurst {
  public:
    static constexpr int clipsPerTrack = 8;
    static constexpr int devicesPerTrack = 4;
    static constexpr int paramsPerDevice = 10;
    // Messages per track, the track list not counted.
    static constexpr int messagesPerTrack = 100;

    explicit RefreshBurst(int tracks);

    const std::vector<std::vector<char>>& datagrams() const { return encoded; }

    // What the mirror must hold afterwards, one line per fact ("track <name>",
    // "clip <id> <name> <file>", "param <device id> <name>"), in the form
    // mirrorFacts gives.
    std::vector<std::string> expectedFacts() const;

    static int clipId(int track, int index) { return 1000 + track * 100 + index; }
    static int deviceId(int track, int index) { return 100000 + track * 100 + index; }
    static std::string trackName(int track) { return "Track " + std::to_string(track); }
    static std::string clipName(int clip) { return "clip " + std::to_string(clip); }
    static std::string clipFile(int clip) { return "/home/vj/Videos/loop" + std::to_string(clip) + ".mp4"; }
    static std::string paramName(int index) { return "param" + std::to_string(index); }

  private:
    int trackCount;
    std::vector<std::vector<char>> encoded;
};

} // namespace quenlark::foundation::testing
