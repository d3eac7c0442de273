#include "tests/media/tools/BenchmarkClips.h"

#include "tests/platform/media/MediaFixtures.h"

namespace quenlark::lumatrope::testing {

std::filesystem::path cachedClip(const BenchmarkClip& clip) {
    const auto folder = std::filesystem::temp_directory_path() / "lumatrope-media-benchmark";
    const auto path = folder / clip.fileName;
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(folder);
    const auto partial = folder / ("partial-" + clip.fileName);
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", clip.source};
    arguments.insert(arguments.end(), clip.encoderArguments.begin(), clip.encoderArguments.end());
    arguments.push_back(partial.string());
    if (!platform::media::testing::runFfmpeg(arguments))
        return {};
    std::filesystem::rename(partial, path);
    return path;
}

} // namespace quenlark::lumatrope::testing
