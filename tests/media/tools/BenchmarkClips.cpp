/*
 * Builds benchmark media once and keeps it in a fixed folder under the system temp directory, so
 * later runs reuse the files. The ffmpeg tool generates clips from a lavfi source, or
 * stream-copies them into another container. A tail copy keeps a file's bytes from an offset on.
 * Each file is written under a "partial-" name and renamed only when its maker reports success, so
 * an interrupted run leaves nothing under the final name.
 */
#include "tests/media/tools/BenchmarkClips.h"

#include "tests/platform/media/MediaFixtures.h"

#include <fstream>
#include <functional>

namespace quenlark::lumatrope::testing {

namespace {

// The file of that name in the cache folder, made there first by `make` under another name
// and renamed when missing.
std::filesystem::path cachedFile(const std::string& fileName,
                                 const std::function<bool(const std::filesystem::path&)>& make) {
    const auto folder = std::filesystem::temp_directory_path() / "lumatrope-media-benchmark";
    const auto path = folder / fileName;
    // Existence alone counts as cached; a present file is never checked or rebuilt.
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(folder);
    const auto partial = folder / ("partial-" + fileName);
    // On failure the partial file stays where it is and an empty path is returned.
    if (!make(partial))
        return {};
    std::filesystem::rename(partial, path);
    return path;
}

// The same, made by the ffmpeg tool with these arguments and the path last.
std::filesystem::path cachedFfmpegOutput(const std::string& fileName, std::vector<std::string> arguments) {
    return cachedFile(fileName, [&](const std::filesystem::path& partial) {
        // `arguments` is a by-value copy, so the partial path is appended to that copy, after
        // everything the caller gave.
        arguments.push_back(partial.string());
        return platform::media::testing::runFfmpeg(arguments);
    });
}

} // namespace

std::filesystem::path cachedClip(const BenchmarkClip& clip) {
    // The lavfi input comes first, so the clip's encoder arguments apply to the output written to
    // the partial path.
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", clip.source};
    arguments.insert(arguments.end(), clip.encoderArguments.begin(), clip.encoderArguments.end());
    return cachedFfmpegOutput(clip.fileName, std::move(arguments));
}

std::filesystem::path cachedCopy(const std::filesystem::path& clip, const std::string& fileName,
                                 const std::vector<std::string>& muxerArguments) {
    std::vector<std::string> arguments = {"-i", clip.string(), "-c", "copy"};
    arguments.insert(arguments.end(), muxerArguments.begin(), muxerArguments.end());
    return cachedFfmpegOutput(fileName, std::move(arguments));
}

std::filesystem::path cachedTail(const std::filesystem::path& clip, const std::string& fileName,
                                 std::uintmax_t firstByte) {
    return cachedFile(fileName, [&](const std::filesystem::path& partial) {
        std::ifstream whole(clip, std::ios::binary);
        std::ofstream tail(partial, std::ios::binary);
        // A firstByte of 4096 copies everything from the 4097th byte to the end.
        whole.seekg(std::streamoff(firstByte));
        tail << whole.rdbuf();
        tail.close();
        return whole.good() && tail.good();
    });
}

} // namespace quenlark::lumatrope::testing
