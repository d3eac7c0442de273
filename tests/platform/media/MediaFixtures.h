#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quenlark::platform::media::testing {

// Runs the ffmpeg command-line tool with these arguments (no shell); true when it exits
// with status 0.
bool runFfmpeg(const std::vector<std::string>& arguments);

// The grey ramp every codec encodes: 320 x 240 at 25 frames a second, 60 frames, one key
// frame (at the start), B-frames where the codec has them; frame n has luma 16 + 3n.
struct RampCodec {
    std::string name;
    std::string fileName;
    std::vector<std::string> encoderArguments;
};
inline constexpr int rampFrames = 60;
inline constexpr int rampFramesPerSecond = 25;
inline constexpr int rampLuma(int frame) {
    return 16 + 3 * frame;
}
const std::vector<RampCodec>& rampCodecs();

// Media files made with the ffmpeg tool the first time a test asks for them, in a
// temporary folder that goes with the test program.
class MediaFixtures {
  public:
    static MediaFixtures& get();

    // The ramp in the codec of that name (see rampCodecs); an empty path when ffmpeg could
    // not make it.
    std::filesystem::path ramp(const std::string& codecName);
    // The ramp at 1920 x 1080 with a key frame every 12 frames (B-frames as above): large
    // enough that decoders take threads of their own for it.
    std::filesystem::path largeRamp(const std::string& codecName);
    // The H.264 ramp in an MPEG transport stream, whose times do not start at 0.
    std::filesystem::path transportStreamRamp();
    // The ramp in MPEG-2 in an MPEG program stream, above a strip of noise that makes its
    // pictures larger than the stream's packs, as a camera's are.
    std::filesystem::path programStreamRamp();
    // The H.264 ramp as a raw stream: no picture has a time.
    std::filesystem::path rawStreamRamp();
    // The H.264 ramp with a key frame every second, in MP4 cut after 0.4 s with the pictures
    // before the next key frame kept: the file begins inside a group, its first key frame is
    // the ramp's frame 25.
    std::filesystem::path rampBeginningInsideAGroup();
    // An FFV1 clip of 321 x 241 pixels, 10 frames.
    std::filesystem::path oddSize();
    // A one-second WAV file of a sine tone.
    std::filesystem::path audioOnly();
    // Broken media: a file of random bytes named ".mov", text named ".mp4", an empty
    // ".mp4", the first half of another fixture, and a raw clip whose header claims a
    // picture size its few bytes do not hold.
    std::filesystem::path garbage();
    std::filesystem::path textAsMp4();
    std::filesystem::path empty();
    std::filesystem::path cutInHalf(const std::filesystem::path& whole);
    // Another fixture without its first `count` bytes, as a recording started mid-stream.
    std::filesystem::path fromByte(const std::filesystem::path& whole, std::size_t count);
    std::filesystem::path rawHeader(int width, int height);
    // A fresh file name in the fixtures' folder.
    std::filesystem::path freshPath(const std::string& name);

    // A file of that name made by the ffmpeg tool with these arguments and the file's path
    // last; an empty path when it failed.
    std::filesystem::path make(const std::string& name, const std::vector<std::string>& ffmpegArguments);

    ~MediaFixtures();

  private:
    MediaFixtures();
    std::filesystem::path write(const std::string& name, const std::string& bytes);

    std::filesystem::path folder;
    std::map<std::string, std::filesystem::path> made;
    int freshCount = 0;
};

} // namespace quenlark::platform::media::testing
