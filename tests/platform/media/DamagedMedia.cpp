/*
 * Builds damaged copies of test clips in three steps. Each function has the ffmpeg tool write a
 * fresh copy in a known layout and loads the whole file into a string. It then overwrites bytes in
 * place and writes the result back over the copy. For MOV, findBox walks the nested boxes to the
 * first chunk-offset table; for Y4M, a loop steps over the fixed-size pictures after the stream
 * header. Any step that finds another layout gives an empty path.
 */
#include "tests/platform/media/DamagedMedia.h"

#include "tests/platform/media/MediaFixtures.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quenlark::platform::media::testing {

namespace {

// Sizes the string from file_size and reads that many bytes; the string holds raw bytes, NULs
// included.
std::string contentsOf(const std::filesystem::path& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// The damaged copy in place of the file, or an empty path when it could not be written.
std::filesystem::path replaceContents(const std::filesystem::path& path, const std::string& bytes) {
    // trunc drops the old contents so no old bytes remain past the new end; the stream state after
    // the write tells whether it succeeded.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return out ? path : std::filesystem::path();
}

// Reads four bytes from `at`, most significant first; callers keep at + 4 within the string.
std::uint32_t readBigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t index = 0; index < 4; ++index)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + index]);
    return value;
}

void writeBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t index = 0; index < 4; ++index)
        bytes[at + index] = static_cast<char>((value >> (8 * (3 - index))) & 0xFF);
}

// Where the payload of the first box along `path` of nested box types starts, searching
// the boxes in [begin, end).
std::optional<std::size_t> findBox(const std::string& bytes, std::size_t begin, std::size_t end,
                                   std::span<const std::string_view> path) {
    // An empty path means the wanted box has been reached, so begin is the start of its payload.
    if (path.empty())
        return begin;
    // Each box starts with a 32-bit size that counts its 8-byte header, then a four-character
    // type. A size under 8, or one that runs past end, stops the search, so boxes with a 0 or
    // 64-bit size end it too.
    for (std::size_t at = begin; at + 8 <= end;) {
        const std::size_t size = readBigEndian(bytes, at);
        if (size < 8 || at + size > end)
            return std::nullopt;
        // On a match, the search recurses into the payload [at + 8, at + size) with the first type
        // consumed. Only the first box of each type is followed, so the first trak is the one
        // used.
        if (std::string_view(bytes).substr(at + 4, 4) == path.front())
            return findBox(bytes, at + 8, at + size, path.subspan(1));
        at += size;
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path movWithMisplacedPicture(const std::filesystem::path& clip, int damaged,
                                              MisplacedData where) {
    auto& fixtures = MediaFixtures::get();
    const auto path = fixtures.freshPath("misplaced-" + clip.stem().string() + ".mov");
    // The 600-second sine, cut by -shortest to the video's length and stored as PCM, puts sound
    // between the pictures so each picture gets its own chunk.
    if (!runFfmpeg({"-i", clip.string(), "-f", "lavfi", "-i", "sine=d=600", "-map", "0:v", "-map", "1:a",
                    "-shortest", "-c:v", "copy", "-c:a", "pcm_s16le", path.string()}))
        return {};
    std::string bytes = contentsOf(path);
    // The video is the first track; its chunk offsets follow a version, flags and a count.
    constexpr std::string_view chunkOffsets[] = {"moov", "trak", "mdia", "minf", "stbl", "stco"};
    const auto offsets = findBox(bytes, 0, bytes.size(), chunkOffsets);
    // Gives up unless the entry count at payload + 4 exceeds damaged, so the entry written lies
    // inside the table: damaged 20 needs at least 21 offsets.
    if (!offsets || readBigEndian(bytes, *offsets + 4) <= std::uint32_t(damaged))
        return {};
    // Entry damaged sits 8 + 4 * damaged bytes into the payload, byte 88 for damaged 20. It
    // becomes 0x7FFFFF00 for PastTheEnd and 0 for AtTheStart.
    writeBigEndian(bytes, *offsets + 8 + 4 * std::size_t(damaged),
                   where == MisplacedData::PastTheEnd ? 0x7FFFFF00 : 0);
    return replaceContents(path, bytes);
}

std::filesystem::path y4mWithBlankedPictures(const std::filesystem::path& clip,
                                             const std::set<int>& damaged) {
    auto& fixtures = MediaFixtures::get();
    const auto path = fixtures.freshPath("blanked-" + clip.stem().string() + ".y4m");
    if (!runFfmpeg({"-i", clip.string(), "-vf", "scale=64:48", "-pix_fmt", "yuv420p", "-f", "yuv4mpegpipe",
                    path.string()}))
        return {};
    std::string bytes = contentsOf(path);
    // A 64 x 48 yuv420p picture is a 3072-byte luma plane plus two 768-byte chroma planes, 4608
    // bytes in all.
    constexpr std::size_t pictureBytes = 64 * 48 * 3 / 2;
    const std::string_view pictureHeader = "FRAME\n";
    // at starts at the newline that ends the stream header, and each turn of the loop expects
    // FRAME\n right after it.
    std::size_t at = bytes.find('\n');
    for (int picture = 0; at != std::string::npos && at + 1 < bytes.size(); ++picture) {
        const std::size_t start = at + 1;
        if (bytes.compare(start, pictureHeader.size(), pictureHeader) != 0)
            return {};
        const std::size_t length = pictureHeader.size() + pictureBytes;
        if (damaged.count(picture) != 0)
            bytes.replace(start, length, length, '\n');
        // Moves at to the last byte of this picture so the next turn starts one past it; the loop
        // ends when no byte follows.
        at = start + length - 1;
    }
    return replaceContents(path, bytes);
}

} // namespace quenlark::platform::media::testing
