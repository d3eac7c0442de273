/*
 * Builds the sampler's test media on first request and caches each path by name in `made` for the
 * life of the process. make appends a fresh output path to the given ffmpeg arguments and runs
 * ffmpeg. textFile writes the text itself. Both share one cache, so a name taken by either returns
 * the path first stored for it. A failed ffmpeg run stores an empty path, and that name is never
 * tried again. copyAs bypasses the cache.
 */
#include "tests/plugins/simpler/support/SamplerFixtures.h"

#include "tests/platform/media/MediaFixtures.h"

#include <fstream>

namespace quenlark::lumatrope::testing {

namespace fixtures = platform::media::testing;

SamplerFixtures& SamplerFixtures::get() {
    // A function-local static, so every test in the process shares one cache.
    static SamplerFixtures instance;
    return instance;
}

std::filesystem::path SamplerFixtures::make(const std::string& name,
                                            const std::vector<std::string>& arguments) {
    // A repeated name returns the stored path, even an empty one from a failed run.
    if (auto found = made.find(name); found != made.end())
        return found->second;
    const auto path = fixtures::MediaFixtures::get().freshPath(name);
    auto withOutput = arguments;
    // The output path goes last, after every option ffmpeg must apply to it.
    withOutput.push_back(path.string());
    return made[name] = fixtures::runFfmpeg(withOutput) ? path : std::filesystem::path();
}

namespace {

// 64 x 48 at 25 frames a second for 4 s gives 100 frames. geq sets luma to twice the frame number
// N, with neutral chroma. FFV1 is lossless, so those values survive decoding.
const std::vector<std::string> frameIndexedArguments{
    "-f",       "lavfi",   "-i",   "nullsrc=s=64x48:r=25:d=4,geq=lum='N*2':cb=128:cr=128",
    "-pix_fmt", "yuv420p", "-c:v", "ffv1"};

// Takes the arguments by value, so the shared list stays unchanged.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

} // namespace

std::filesystem::path SamplerFixtures::frameIndexedClip() {
    return make("idx.mkv", frameIndexedArguments);
}

std::filesystem::path SamplerFixtures::frameIndexedKeyFrames() {
    // A group-of-pictures size of 1 makes every frame a key frame.
    return make("idx-key.mkv", with(frameIndexedArguments, {"-g", "1"}));
}

std::filesystem::path SamplerFixtures::png() {
    return make("still.png", {"-f", "lavfi", "-i", "color=c=0x3060C0:s=64x48", "-frames:v", "1"});
}

std::filesystem::path SamplerFixtures::jpeg() {
    // The same arguments as png; ffmpeg picks the encoder from the file extension.
    return make("still.jpg", {"-f", "lavfi", "-i", "color=c=0x3060C0:s=64x48", "-frames:v", "1"});
}

std::filesystem::path SamplerFixtures::svg() {
    return textFile("square.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                    "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ffffff\"/></svg>\n");
}

std::filesystem::path SamplerFixtures::audioOnly() {
    return fixtures::MediaFixtures::get().audioOnly();
}

std::filesystem::path SamplerFixtures::textFile(const std::string& name, const std::string& text) {
    if (auto found = made.find(name); found != made.end())
        return found->second;
    const auto path = fixtures::MediaFixtures::get().freshPath(name);
    // Binary mode writes the text byte for byte. The temporary stream flushes and closes at the
    // end of the statement.
    std::ofstream(path, std::ios::binary) << text;
    return made[name] = path;
}

std::filesystem::path SamplerFixtures::copyAs(const std::filesystem::path& original,
                                              const std::string& name) {
    const auto path = original.parent_path() / name;
    // Overwrites, so calling again with the same name replaces the earlier copy.
    std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

} // namespace quenlark::lumatrope::testing
