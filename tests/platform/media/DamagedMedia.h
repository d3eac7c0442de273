#pragma once

#include <filesystem>
#include <set>

namespace quenlark::platform::media::testing {

// Damaged copies of clips, made with the ffmpeg tool in the media fixtures' folder; an
// empty path when ffmpeg failed or the copy is not laid out as these expect.

// Where the index of a MOV may point a picture's data.
enum class MisplacedData {
    // Past the end of the file: the demuxer tells of that picture as the end of the file, and
    // reads on after it.
    PastTheEnd,
    // At the start of the file: the picture's data are the file's first bytes, which no
    // decoder takes for a picture.
    AtTheStart,
};

// The clip's video in a MOV with PCM sound interleaved, so that each picture is a chunk of
// its own, with the index pointing the data of picture `damaged` (in file order) elsewhere.
std::filesystem::path movWithMisplacedPicture(const std::filesystem::path& clip, int damaged,
                                              MisplacedData where);

// The clip at 64 x 48 as an uncompressed YUV4MPEG stream whose pictures `damaged` (counted
// from 0) are overwritten, header and all, with line ends: the demuxer tells of an error for
// each of those bytes, and finds the next picture after them.
std::filesystem::path y4mWithBlankedPictures(const std::filesystem::path& clip, const std::set<int>& damaged);

} // namespace quenlark::platform::media::testing
