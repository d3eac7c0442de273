#include "tests/media/tools/BenchmarkClips.h"

#include "tests/platform/media/MediaFixtures.h"

namespace quenlark::lumatrope::testing {

namespace {

// The file of that name in the cache folder, made there first by the ffmpeg tool with these
// arguments and the path last when missing.
std::filesystem::path cachedFile(const std::string& fileName, std::vector<std::string> arguments) {
    const auto folder = std::filesystem::temp_directory_path() / "lumatrope-media-benchmark";
    const auto path = folder / fileName;
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(folder);
    const auto partial = folder / ("partial-" + fileName);
    arguments.push_back(partial.string());
    if (!platform::media::testing::runFfmpeg(arguments))
        return {};
    std::filesystem::rename(partial, path);
    return path;
}

} // namespace

std::filesystem::path cachedClip(const BenchmarkClip& clip) {
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", clip.source};
    arguments.insert(arguments.end(), clip.encoderArguments.begin(), clip.encoderArguments.end());
    return cachedFile(clip.fileName, std::move(arguments));
}

std::filesystem::path cachedCopy(const std::filesystem::path& clip, const std::string& fileName,
                                 const std::vector<std::string>& muxerArguments) {
    std::vector<std::string> arguments = {"-i", clip.string(), "-c", "copy"};
    arguments.insert(arguments.end(), muxerArguments.begin(), muxerArguments.end());
    return cachedFile(fileName, std::move(arguments));
}

} // namespace quenlark::lumatrope::testing
