#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quenlark::lumatrope::testing {

// The sampler's media files, made with the ffmpeg tool the first time a test asks for
// them, in the media fixtures' temporary folder. Paths are empty when ffmpeg failed.
class SamplerFixtures {
  public:
    static SamplerFixtures& get();

    // FFV1, 64 x 48, 25 frames a second, 100 frames; frame n has luma 2n.
    std::filesystem::path frameIndexedClip();
    // The same with every frame a key frame: no frame depends on another.
    std::filesystem::path frameIndexedKeyFrames();
    // Still images of 64 x 48.
    std::filesystem::path png();
    std::filesystem::path jpeg();
    // A small SVG document: a white square on transparency.
    std::filesystem::path svg();
    // A one-second sine tone, no video.
    std::filesystem::path audioOnly();
    // A file of text under that name.
    std::filesystem::path textFile(const std::string& name, const std::string& text);
    // A copy of a file under another name in the same folder.
    std::filesystem::path copyAs(const std::filesystem::path& original, const std::string& name);

  private:
    std::filesystem::path make(const std::string& name, const std::vector<std::string>& arguments);

    std::map<std::string, std::filesystem::path> made;
};

// The luma the frame-indexed clip shows in frame n.
inline constexpr int frameIndexedLuma(int frame) {
    return 2 * frame;
}

} // namespace quenlark::lumatrope::testing
