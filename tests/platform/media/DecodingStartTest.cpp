// Where decoding starts after a jump, over containers, codecs and key frame spacings: each
// jump lands on the exact frame, shows no picture decoded without its references, and
// decodes no more than from the key frame before the wanted frame (or from the next picture,
// reading on inside a long group of pictures where the index shows no key frame on the way).
// A file that begins inside a group shows its first key frame for every time before it.
#include "platform/media/VideoDecoder.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/platform/media/ProcessReads.h"
#include "tests/platform/media/RampSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quenlark::platform::media {
namespace {

using testing::MediaFixtures;
using testing::middleOfFrame;
using testing::openDecoder;
using testing::rampFrameTime;

// Eight seconds at 25 frames a second. Frame n is flat grey on each half above a strip of
// noise: luma 16 + 8 (n mod 25) on its left half, 16 + 8 floor(n / 25) on its right.
constexpr int clipFrames = 200;
const std::string clipSource =
    "color=c=black:s=160x120:r=25:d=8,format=yuv420p,"
    "geq=lum='if(lt(X,W/2),16+8*mod(N,25),16+8*floor(N/25))':cb=128:cr=128,split[clip][strip];"
    "[strip]crop=iw:24:0:ih-24,noise=alls=60:allf=t[noise];[clip][noise]overlay=0:H-24";

int leftLuma(int frame) {
    return 16 + 8 * (frame % 25);
}

int rightLuma(int frame) {
    return 16 + 8 * (frame / 25);
}

// The largest difference between the sample's luma and frame n's, over both halves away from
// their edges and the strip of noise: a few levels for a lossy codec, far more for a picture
// decoded from references that were never read, which the decoder fills with grey.
int largestDifferenceFrom(const VideoSample& sample, int frame) {
    const auto& picture = sample.frame;
    int largest = 0;
    for (int y = 8; y < 88; ++y) {
        const std::uint8_t* row = picture.getData() + std::size_t(picture.getPitch()) * std::size_t(y);
        for (int x = 8; x < 152; ++x) {
            if (x >= 72 && x < 88)
                continue;
            const int expected = x < 80 ? leftLuma(frame) : rightLuma(frame);
            largest = std::max(largest, std::abs(int(row[x]) - expected));
        }
    }
    return largest;
}

// A lossy codec's flat pictures come within a few levels; the next frame's differ by 8.
constexpr int sameFrameTolerance = 4;

struct TableEncoding {
    const char* codec;
    const char* fileName;
    std::vector<std::string> arguments;
    bool intraOnly = false;
};

// The clip in the codec with a key frame every `spacing` frames, no more and no fewer.
TableEncoding h264(int spacing) {
    const std::string g = std::to_string(spacing);
    return {"H.264",
            "h264.mp4",
            {"-c:v", "libx264", "-crf", "10", "-bf", "2", "-g", g, "-keyint_min", g, "-sc_threshold", "0"}};
}

TableEncoding hevc(int spacing) {
    const std::string g = std::to_string(spacing);
    return {"HEVC",
            "hevc.mp4",
            {"-c:v", "libx265", "-x265-params",
             "keyint=" + g + ":min-keyint=" + g + ":scenecut=0:open-gop=1:log-level=error"}};
}

TableEncoding mpeg2(int spacing) {
    const std::string g = std::to_string(spacing);
    return {
        "MPEG-2",
        "mpeg2.mpg",
        {"-c:v", "mpeg2video", "-q:v", "2", "-bf", "2", "-g", g, "-sc_threshold", "1000000000", "-f", "vob"}};
}

TableEncoding vp9(int spacing) {
    const std::string g = std::to_string(spacing);
    return {"VP9",
            "vp9.webm",
            {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-crf", "10", "-b:v", "0", "-g",
             g, "-keyint_min", g}};
}

TableEncoding vp8(int spacing) {
    const std::string g = std::to_string(spacing);
    return {"VP8",
            "vp8.webm",
            {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-crf", "10", "-b:v", "2M", "-g", g,
             "-keyint_min", g}};
}

TableEncoding theora(int spacing) {
    const std::string g = std::to_string(spacing);
    return {"Theora", "theora.ogv", {"-c:v", "libtheora", "-q:v", "9", "-g", g}};
}

// As an encoder that starts open groups of pictures with I pictures it marks neither as IDR
// pictures nor as recovery points writes it: FFmpeg flags only the stream's first picture as a
// key frame. Its pictures refer to one picture each, so that FFmpeg's decoder takes such an I
// picture for whole (with more, it shows none of the stream).
TableEncoding h264WithUnflaggedGroups(int spacing) {
    const std::string g = std::to_string(spacing);
    return {"H.264 with unflagged groups",
            "h264-unflagged.ts",
            {"-c:v", "libx264", "-preset", "veryfast", "-crf", "10", "-x264-params",
             "keyint=" + g + ":min-keyint=" + g + ":scenecut=0:bframes=2:open-gop=1", "-bsf:v",
             "filter_units=remove_types=6", "-f", "mpegts"}};
}

// An I picture every second that the encoder marks neither as an IDR picture nor (its recovery
// point messages removed) as a recovery point, and one IDR picture, at 5 s: FFmpeg flags that
// one alone after the stream's first. Every packet carries the parameter sets, as in broadcast.
// (The strip of noise makes every picture look like a scene change to the encoder, so that it
// cannot be left to place the I pictures.)
TableEncoding h264WithIPicturesBeforeAKeyFrame() {
    return {"H.264 with I pictures before its key frame",
            "h264-intra-then-key.ts",
            {"-c:v", "libx264", "-preset", "veryfast", "-crf", "10", "-x264-params",
             "keyint=25:min-keyint=25:scenecut=0:open-gop=1", "-force_key_frames", "5", "-forced-idr", "1",
             "-flags", "+global_header", "-bsf:v", "filter_units=remove_types=6,dump_extra=freq=all", "-f",
             "mpegts"}};
}

TableEncoding mjpeg() {
    return {"MJPEG", "mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "2"}, true};
}

std::filesystem::path encode(const TableEncoding& encoding, int spacing) {
    std::vector<std::string> arguments{"-f", "lavfi", "-i", clipSource};
    arguments.insert(arguments.end(), encoding.arguments.begin(), encoding.arguments.end());
    return MediaFixtures::get().make("start-" + std::to_string(spacing) + "-" + encoding.fileName, arguments);
}

struct TableClip {
    std::string what;
    std::filesystem::path path;
    int spacing = 1;
    TableEncoding encoding;
    // The index lists every key frame, so that a jump ahead inside a group reads on.
    bool indexListsKeyFrames = false;
    // A raw stream: its pictures are timed by counting them from the first.
    bool raw = false;
};

// The encoded clip copied into the container the muxer arguments name.
TableClip remuxed(const TableEncoding& encoding, int spacing, const char* container,
                  const std::string& extension, const std::vector<std::string>& muxer,
                  bool indexListsKeyFrames) {
    const auto encoded = encode(encoding, spacing);
    TableClip clip{std::string(encoding.codec) + " every " + std::to_string(spacing) + " in " + container,
                   {},
                   spacing,
                   encoding,
                   indexListsKeyFrames};
    if (encoded.empty())
        return clip;
    std::vector<std::string> arguments{"-i", encoded.string(), "-c", "copy"};
    arguments.insert(arguments.end(), muxer.begin(), muxer.end());
    clip.path = MediaFixtures::get().make(
        "start-" + std::to_string(spacing) + "-" + encoding.codec + "-" + container + extension, arguments);
    return clip;
}

std::vector<TableClip> clips() {
    std::vector<TableClip> all;
    for (const int spacing : {12, 100}) {
        const auto h = h264(spacing);
        all.push_back(remuxed(h, spacing, "MP4", ".mp4", {}, true));
        all.push_back(remuxed(h, spacing, "MOV", ".mov", {}, true));
        all.push_back(remuxed(h, spacing, "Matroska", ".mkv", {}, true));
        all.push_back(remuxed(h, spacing, "Matroska without cues", ".mkv",
                              {"-f", "matroska", "-seekable", "0"}, false));
        all.push_back(remuxed(h, spacing, "MPEG-TS", ".ts", {"-f", "mpegts"}, false));
        all.push_back(
            remuxed(h, spacing, "M2TS", ".m2ts", {"-f", "mpegts", "-mpegts_m2ts_mode", "1"}, false));
        auto raw = remuxed(h, spacing, "raw H.264", ".264", {"-f", "h264"}, false);
        raw.raw = true;
        all.push_back(raw);
        // HEVC's short spacing is a second, so that the table holds three spacings.
        const int openSpacing = spacing == 12 ? 25 : spacing;
        const auto open = hevc(openSpacing);
        all.push_back(remuxed(open, openSpacing, "MP4", ".mp4", {}, true));
        all.push_back(remuxed(open, openSpacing, "Matroska", ".mkv", {}, true));
        all.push_back(remuxed(open, openSpacing, "MPEG-TS", ".ts", {"-f", "mpegts"}, false));
        all.push_back(
            remuxed(open, openSpacing, "M2TS", ".m2ts", {"-f", "mpegts", "-mpegts_m2ts_mode", "1"}, false));
        const auto m2 = mpeg2(spacing);
        all.push_back(remuxed(m2, spacing, "MPEG-PS", ".mpg", {"-f", "vob"}, false));
        all.push_back(remuxed(m2, spacing, "MPEG-TS", ".ts", {"-f", "mpegts"}, false));
        all.push_back(remuxed(vp9(spacing), spacing, "WebM", ".webm", {}, true));
        // Ogg times its pictures in frames: a time inside a frame is no timestamp of the stream.
        all.push_back(remuxed(vp8(spacing), spacing, "Ogg", ".ogg", {"-f", "ogg"}, false));
        all.push_back(remuxed(theora(spacing), spacing, "Ogg", ".ogv", {}, false));
    }
    const auto intra = mjpeg();
    all.push_back(remuxed(intra, 1, "AVI", ".avi", {}, true));
    all.push_back(remuxed(intra, 1, "MOV", ".mov", {}, true));
    all.push_back(remuxed(intra, 1, "Matroska", ".mkv", {}, true));
    return all;
}

// What a jump may decode beyond the distance it must cover: the pictures a decoder holds
// back to put them in order, the picture read ahead, and a few tried where a search landed
// after the frame.
constexpr std::int64_t packetsBeyondTheDistance = 12;

struct TableJump {
    const char* what;
    int frame;
    // Where three frames are read in order before the jump, if anywhere.
    int readFrom = -1;
};
constexpr int framesReadBefore = 3;

std::vector<TableJump> jumpsFor(int spacing) {
    const int lastGroup = (clipFrames - 1) / spacing * spacing;
    // Two seconds ahead from well inside the first group where it is long, so that reading on
    // costs far less than going back to its key frame; across key frames where it is not.
    const int aheadFrom = std::max(spacing / 3 - framesReadBefore, 1);
    // The picture before a key frame, which starts its group's pictures, is decoded from the
    // group before: for such a short jump the key frame does not lie on the way.
    const int beforeKeyFrame = clipFrames / 2 / spacing * spacing - 1;
    return {
        {"to the start", 0},
        {"into the first group", std::min(spacing / 2 + 1, clipFrames - 1)},
        {"into the middle", clipFrames / 2 + spacing / 3 + 1},
        {"into the last group", std::min(lastGroup + (clipFrames - lastGroup) / 2, clipFrames - 1)},
        {"to the last frame", clipFrames - 1},
        {"back into the first group", std::min(spacing / 3 + 1, clipFrames - 1)},
        {"two seconds ahead", aheadFrom + framesReadBefore + 50, aheadFrom},
        {"a little ahead to just before a key frame", beforeKeyFrame, beforeKeyFrame - 23},
        {"back into the middle", clipFrames / 2 + 3},
        {"to the start again", 0},
    };
}

// The frame of the key frame before frame n, from which it decodes.
int keyFrameBefore(const TableClip& clip, int frame) {
    return clip.encoding.intraOnly ? frame : frame / clip.spacing * clip.spacing;
}

// The packets a jump to the frame must decode: from the key frame before it (from the first
// picture in a raw stream, whose pictures are timed by counting them), or from the next
// picture where no key frame lies between, where the index shows that, listing one after the
// frame, or where the jump reads on over a second or less, finding any on the way.
int packetsNeeded(const TableClip& clip, int frame, int next) {
    const int fromKeyFrame = frame - (clip.raw ? 0 : keyFrameBefore(clip, frame));
    if (next < 0 || frame < next)
        return fromKeyFrame;
    const int readingOn = frame - next;
    const int keyFrame = keyFrameBefore(clip, frame);
    if (clip.indexListsKeyFrames && keyFrame <= next && keyFrame + clip.spacing < clipFrames)
        return readingOn;
    return readingOn <= testing::rampFramesPerSecond ? std::min(readingOn, fromKeyFrame) : fromKeyFrame;
}

// The two frames after one the decoder has delivered come next.
void expectPlaysOnFrom(VideoDecoder& decoder, int frame) {
    for (int following = frame + 1; following < std::min(frame + 3, clipFrames); ++following) {
        auto sample = decoder.readNext();
        ASSERT_TRUE(sample);
        EXPECT_LE(largestDifferenceFrom(*sample, following), sameFrameTolerance) << "frame " << following;
    }
}

TEST(DecodingStartTest, EachJumpLandsOnItsFrameDecodedFromTheKeyFrameBeforeIt) {
    for (const auto& clip : clips()) {
        SCOPED_TRACE(clip.what);
        ASSERT_FALSE(clip.path.empty()) << "the ffmpeg tool could not write it";
        auto decoder = openDecoder(clip.path);
        ASSERT_TRUE(decoder);
        int next = -1;
        for (const auto& jump : jumpsFor(clip.spacing)) {
            SCOPED_TRACE(std::string(jump.what) + ", frame " + std::to_string(jump.frame));
            if (jump.readFrom >= 0) {
                decoder->seek(middleOfFrame(jump.readFrom));
                for (int read = 0; read < framesReadBefore; ++read)
                    ASSERT_TRUE(decoder->readNext());
                next = jump.readFrom + framesReadBefore;
            }
            const std::int64_t before = decoder->getDecodedPacketCount();
            decoder->seek(middleOfFrame(jump.frame));
            auto sample = decoder->readNext();
            ASSERT_TRUE(sample);
            EXPECT_EQ(sample->time, jump.frame * rampFrameTime);
            EXPECT_LE(largestDifferenceFrom(*sample, jump.frame), sameFrameTolerance);
            const std::int64_t cost = decoder->getDecodedPacketCount() - before;
            EXPECT_LE(cost, packetsNeeded(clip, jump.frame, next) + packetsBeyondTheDistance)
                << "packets decoded for the jump";
            expectPlaysOnFrom(*decoder, jump.frame);
            next = std::min(jump.frame + 3, clipFrames);
        }
    }
}

// A file that begins inside a group of pictures: the clip with a key frame every 4 s, its
// first second or so cut away, so that its first key frame is the clip's frame 100 (102 in
// MPEG-2, whose groups open with two pictures shown before their key frame).
constexpr int cutSpacing = 100;

struct CutClip {
    std::string what;
    std::filesystem::path path;
    int firstKeyFrame = cutSpacing;
    // The frames from one picture decoding starts at to the next, from the first on: a jump
    // decodes from the last one before its frame. The whole clip in a raw stream, which is
    // decoded from its first.
    int groupSpacing = cutSpacing;
    // A raw stream times its pictures by counting them from the first it shows.
    bool raw = false;
    // The first key frame the file flags where unflagged I pictures start the groups before it:
    // every later frame decodes from it.
    int flaggedKeyFrame = clipFrames;
};

// Cut by the muxer after its first second, keeping the pictures before the next key frame, as
// a clip cut in an editor is.
CutClip cutByMuxer(const TableEncoding& encoding, const char* container, const std::string& extension) {
    const auto encoded = encode(encoding, cutSpacing);
    CutClip clip{std::string(encoding.codec) + " in " + container + " cut by the muxer", {}, cutSpacing};
    if (!encoded.empty())
        clip.path =
            MediaFixtures::get().make(std::string("cut-") + encoding.codec + "-" + container + extension,
                                      {"-i", encoded.string(), "-ss", "1", "-copyinkf", "-c", "copy"});
    return clip;
}

// Cut at a packet boundary a quarter into the file, as a recording started mid-stream is.
CutClip cutAtPacket(const TableEncoding& encoding, const char* container, const std::string& extension,
                    const std::vector<std::string>& muxer, std::size_t packetSize) {
    const auto whole = remuxed(encoding, cutSpacing, container, extension, muxer, false).path;
    CutClip clip{std::string(encoding.codec) + " in " + container + " cut at a packet", {}, cutSpacing};
    if (!whole.empty()) {
        const std::size_t quarter = std::filesystem::file_size(whole) / 4;
        clip.path = MediaFixtures::get().fromByte(whole, quarter / packetSize * packetSize);
    }
    return clip;
}

std::vector<CutClip> cutClips() {
    constexpr std::size_t transportPacket = 188;
    constexpr std::size_t programPack = 2048;
    const auto h = h264(cutSpacing);
    const auto open = hevc(cutSpacing);
    std::vector<CutClip> clips{
        cutByMuxer(h, "MP4", ".mp4"),
        cutByMuxer(h, "MOV", ".mov"),
        cutByMuxer(open, "MP4", ".mp4"),
        cutByMuxer(h, "Matroska", ".mkv"),
        cutAtPacket(h, "MPEG-TS", ".ts", {"-f", "mpegts"}, transportPacket),
        cutAtPacket(open, "MPEG-TS", ".ts", {"-f", "mpegts"}, transportPacket),
    };
    auto programStream = cutAtPacket(mpeg2(cutSpacing), "MPEG-PS", ".mpg", {"-f", "vob"}, programPack);
    programStream.firstKeyFrame = cutSpacing + 2;
    clips.push_back(programStream);
    return clips;
}

// A transport stream cut at the packet `fraction` into the file, and that cut copied into each
// of the other containers (name and muxer arguments), in that order after it.
struct CopiedCut {
    const char* fileName;
    std::vector<std::string> muxer;
};
std::vector<std::filesystem::path> cutAndCopied(const std::filesystem::path& whole, std::size_t fraction,
                                                const std::vector<CopiedCut>& copies) {
    constexpr std::size_t transportPacket = 188;
    std::vector<std::filesystem::path> paths(copies.size() + 1);
    if (whole.empty())
        return paths;
    auto& fixtures = MediaFixtures::get();
    const std::size_t part = std::filesystem::file_size(whole) / fraction;
    paths[0] = fixtures.fromByte(whole, part / transportPacket * transportPacket);
    if (paths[0].empty())
        return paths;
    for (std::size_t copy = 0; copy < copies.size(); ++copy) {
        std::vector<std::string> arguments{"-i", paths[0].string(), "-map", "0:v", "-c", "copy", "-copyinkf"};
        arguments.insert(arguments.end(), copies[copy].muxer.begin(), copies[copy].muxer.end());
        paths[copy + 1] = fixtures.make(copies[copy].fileName, arguments);
    }
    return paths;
}

// A stream with an unflagged I picture every two seconds, recorded after its first IDR picture:
// it flags no key frame at all. As a transport stream cut at a packet an eighth into the file,
// that stream copied into Matroska, MP4 (with an edit list and without) and MOV, and the raw
// stream cut at a byte inside a picture.
constexpr int unflaggedSpacing = 50;

std::vector<CutClip> unflaggedClips() {
    const auto whole = encode(h264WithUnflaggedGroups(unflaggedSpacing), unflaggedSpacing);
    const std::string what = "H.264 with unflagged groups ";
    std::vector<CutClip> clips;
    for (const char* container :
         {"MPEG-TS", "Matroska", "MP4", "MP4 without an edit list", "MOV", "a raw stream"})
        clips.push_back({what + "in " + container, {}, unflaggedSpacing, unflaggedSpacing});
    const auto paths = cutAndCopied(whole, 8,
                                    {{"unflagged-cut.mkv", {}},
                                     {"unflagged-cut.mp4", {}},
                                     {"unflagged-cut-without-edit-list.mp4", {"-use_editlist", "0"}},
                                     {"unflagged-cut.mov", {}}});
    for (std::size_t row = 0; row < paths.size(); ++row)
        clips[row].path = paths[row];
    auto& raw = clips.back();
    raw.groupSpacing = clipFrames;
    raw.raw = true;
    if (whole.empty())
        return clips;
    auto& fixtures = MediaFixtures::get();
    const auto rawWhole = fixtures.make("unflagged.264", {"-i", whole.string(), "-c", "copy", "-f", "h264"});
    if (!rawWhole.empty())
        raw.path = fixtures.fromByte(rawWhole, std::filesystem::file_size(rawWhole) / 8 + 77);
    return clips;
}

// The clip with I pictures before its key frame, cut at a packet a quarter into the file, inside
// the group of the I picture at frame 50, as a transport stream and copied into Matroska and MP4.
// Read from the start, FFmpeg's decoder shows the I picture at frame 75 first, then every frame:
// a time before the key frame at frame 125 decodes from the last I picture before it.
constexpr int intraSpacing = 25;

std::vector<CutClip> intraPicturesBeforeAKeyFrameClips() {
    const auto whole = encode(h264WithIPicturesBeforeAKeyFrame(), intraSpacing);
    const auto paths =
        cutAndCopied(whole, 4, {{"intra-then-key-cut.mkv", {}}, {"intra-then-key-cut.mp4", {}}});
    std::vector<CutClip> clips;
    const char* containers[] = {"MPEG-TS", "Matroska", "MP4"};
    for (std::size_t row = 0; row < paths.size(); ++row)
        clips.push_back({std::string("H.264 with I pictures before its key frame in ") + containers[row],
                         paths[row], 3 * intraSpacing, intraSpacing, false, 5 * intraSpacing});
    return clips;
}

// The frame of the picture decoding starts at for frame n: the last before it.
int startOfGroup(const CutClip& clip, int frame) {
    if (frame >= clip.flaggedKeyFrame)
        return clip.flaggedKeyFrame;
    return std::max(clip.firstKeyFrame, frame / clip.groupSpacing * clip.groupSpacing);
}

// A clip launched at a time of the file, whose time 0 is the clip's frame `startFrame`: it moves
// there before anything has been read.
void expectLaunchLandsOnItsFrame(const CutClip& clip, int startFrame, std::int64_t time, int frame) {
    SCOPED_TRACE("a launch at frame " + std::to_string(frame));
    auto decoder = openDecoder(clip.path);
    ASSERT_TRUE(decoder);
    decoder->seek(time);
    auto sample = decoder->readNext();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->time, (frame - startFrame) * rampFrameTime);
    EXPECT_LE(largestDifferenceFrom(*sample, frame), sameFrameTolerance);
    EXPECT_LE(decoder->getDecodedPacketCount(), frame - startOfGroup(clip, frame) + packetsBeyondTheDistance)
        << "packets decoded";
}

struct CutJump {
    const char* what;
    std::int64_t time;
    // The clip's frame it shows.
    int frame;
};

// A jump on a decoder of the cut clip, whose time 0 is the clip's frame `startFrame`: it lands
// on its frame, decoded from the picture before it that decoding starts at, and plays on.
void expectJumpLandsOnItsFrame(VideoDecoder& decoder, const CutClip& clip, int startFrame,
                               const CutJump& jump) {
    SCOPED_TRACE(jump.what);
    const std::int64_t before = decoder.getDecodedPacketCount();
    decoder.seek(jump.time);
    auto sample = decoder.readNext();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->time, (jump.frame - startFrame) * rampFrameTime);
    EXPECT_LE(largestDifferenceFrom(*sample, jump.frame), sameFrameTolerance);
    EXPECT_LE(decoder.getDecodedPacketCount() - before,
              jump.frame - startOfGroup(clip, jump.frame) + packetsBeyondTheDistance)
        << "packets decoded for the jump";
    expectPlaysOnFrom(decoder, jump.frame);
}

// A jump past the file's end delivers no picture, and the jumps after it, back to the start and
// into the middle, land as any other.
void expectJumpsLandAfterOnePastTheEnd(VideoDecoder& decoder, const CutClip& clip, int startFrame) {
    decoder.seek((clipFrames - startFrame) * rampFrameTime + 10 * mediaTimeUnitsPerSecond);
    EXPECT_FALSE(decoder.readNext()) << "a picture past the file's end";
    constexpr int middle = clipFrames / 2 + 10;
    const CutJump jumps[] = {
        {"to the start after a jump past the end", 0, clip.firstKeyFrame},
        {"into the middle after a jump past the end", middleOfFrame(middle - startFrame), middle},
    };
    for (const auto& jump : jumps)
        expectJumpLandsOnItsFrame(decoder, clip, startFrame, jump);
}

// Reads the first picture of a decoder of the cut clip, which shows the clip's first key frame,
// and the two after it: from its time, the clip's frame at the file's time 0, if it has one.
void readFromTheStart(VideoDecoder& decoder, const CutClip& clip, std::optional<int>& startFrame) {
    auto first = decoder.readNext();
    ASSERT_TRUE(first);
    EXPECT_LE(largestDifferenceFrom(*first, clip.firstKeyFrame), sameFrameTolerance)
        << "the first picture read";
    const std::int64_t keyTime = first->time;
    ASSERT_TRUE(clip.raw ? keyTime == 0 : keyTime > 0) << keyTime;
    ASSERT_EQ(keyTime % rampFrameTime, 0);
    expectPlaysOnFrom(decoder, clip.firstKeyFrame);
    startFrame = clip.firstKeyFrame - int(keyTime / rampFrameTime);
}

// A decoder of the cut clip that has read its first pictures, and the clip's frame at the file's
// time 0; no decoder where that failed.
struct ReadClip {
    std::unique_ptr<VideoDecoder> decoder;
    int startFrame = 0;
};
ReadClip openAndReadFromTheStart(const CutClip& clip) {
    ReadClip read;
    [&] {
        ASSERT_FALSE(clip.path.empty()) << "the ffmpeg tool could not write it";
        read.decoder = openDecoder(clip.path);
        ASSERT_TRUE(read.decoder);
        std::optional<int> startFrame;
        readFromTheStart(*read.decoder, clip, startFrame);
        if (startFrame)
            read.startFrame = *startFrame;
        else
            read.decoder.reset();
    }();
    return read;
}

// The pictures before the first key frame cannot be decoded: the file shows that key frame
// from its start, as read from the file's start and for every time before the key frame's,
// and each later time shows its own frame, decoded from the key frame before it.
void expectFirstKeyFrameUntilItsTime(const CutClip& clip) {
    auto [decoder, startFrame] = openAndReadFromTheStart(clip);
    if (!decoder)
        return;
    const std::int64_t keyTime = (clip.firstKeyFrame - startFrame) * rampFrameTime;
    // Shown before the second group's first picture and decoded after it, from the group before.
    const int beforeSecondGroup = std::min(clip.firstKeyFrame + clip.groupSpacing - 1, clipFrames - 1);
    const CutJump jumps[] = {
        {"to the start", 0, clip.firstKeyFrame},
        {"to the middle of the pictures before the key frame", keyTime / 2, clip.firstKeyFrame},
        {"to just before the key frame", keyTime - rampFrameTime / 2, clip.firstKeyFrame},
        {"past the key frame", middleOfFrame(130 - startFrame), 130},
        {"to the last frame", middleOfFrame(clipFrames - 1 - startFrame), clipFrames - 1},
        {"back to just before the second group", middleOfFrame(beforeSecondGroup - startFrame),
         beforeSecondGroup},
        {"back to the key frame", keyTime, clip.firstKeyFrame},
        {"back to the start", 0, clip.firstKeyFrame},
    };
    expectLaunchLandsOnItsFrame(clip, startFrame, 0, clip.firstKeyFrame);
    expectLaunchLandsOnItsFrame(clip, startFrame, middleOfFrame(130 - startFrame), 130);
    for (const auto& jump : jumps)
        expectJumpLandsOnItsFrame(*decoder, clip, startFrame, jump);
    {
        SCOPED_TRACE("after those jumps");
        expectJumpsLandAfterOnePastTheEnd(*decoder, clip, startFrame);
    }
    SCOPED_TRACE("launched past the end");
    auto launched = openDecoder(clip.path);
    ASSERT_TRUE(launched);
    expectJumpsLandAfterOnePastTheEnd(*launched, clip, startFrame);
}

TEST(DecodingStartTest, AFileThatBeginsInsideAGroupShowsItsFirstKeyFrameUntilItsTime) {
    for (const auto& clip : cutClips()) {
        SCOPED_TRACE(clip.what);
        expectFirstKeyFrameUntilItsTime(clip);
    }
}

// Such a stream shows its first I picture until its time, as FFmpeg does, and each later time
// its own frame, decoded from the I picture before it; the pictures of a group shown before its
// I picture, which need the group before, only where that group was decoded.
TEST(DecodingStartTest, AStreamThatFlagsNoKeyFrameStartsAtItsIPictures) {
    for (const auto& clip : unflaggedClips()) {
        SCOPED_TRACE(clip.what);
        expectFirstKeyFrameUntilItsTime(clip);
    }
}

// The transport stream copied into Matroska in clusters of two seconds, as long as its groups of
// pictures: a Matroska file is read from the start of a cluster, which muxers end every few
// seconds.
std::filesystem::path inGroupLongClusters(const std::filesystem::path& transportStream) {
    return MediaFixtures::get().make("unflagged-cut-short-clusters.mkv",
                                     {"-i", transportStream.string(), "-map", "0:v", "-c", "copy",
                                      "-copyinkf", "-cluster_time_limit", "2000"});
}

// What reading such a file costs, in the bytes this process reads: a launch reads it once up to
// its time, a jump back to a part read already reads the group it lands in (and, in Matroska,
// its cluster, and looks for where that begins), and one further on reads on from the last I
// picture read; none reads from the file's start again.
TEST(DecodingStartTest, AStreamThatFlagsNoKeyFrameIsReadOnceForALaunch) {
    auto clips = unflaggedClips();
    for (auto& clip : clips) {
        if (clip.raw)
            continue;
        SCOPED_TRACE(clip.what);
        if (clip.path.extension() == ".mkv")
            clip.path = inGroupLongClusters(clips.front().path);
        ASSERT_FALSE(clip.path.empty()) << "the ffmpeg tool could not write it";
        const auto fileSize = std::int64_t(std::filesystem::file_size(clip.path));
        // Beside the file's own bytes: what FFmpeg reads ahead into its buffer, and what a
        // search for a Matroska cluster reads before the packet.
        constexpr std::int64_t overhead = 160 << 10;
        const std::int64_t groupBytes = fileSize * clip.groupSpacing / clipFrames;
        const std::int64_t duration = openDecoder(clip.path)->getDuration();
        const std::int64_t lastFrameTime = duration - rampFrameTime * 3 / 2;
        struct Move {
            const char* what;
            std::int64_t time;
            std::int64_t mostBytes;
            // A launch: the file opened afresh, nothing read.
            bool launch = false;
        };
        const Move moves[] = {
            {"a launch at the last frame", lastFrameTime, fileSize + overhead, true},
            {"back to the start", 0, groupBytes + overhead},
            {"back into the last group", lastFrameTime - rampFrameTime * 10, 2 * groupBytes + overhead},
            {"back into the middle", duration / 2, 2 * groupBytes + overhead},
            {"a launch three quarters in", duration * 3 / 4, fileSize * 3 / 4 + groupBytes + overhead, true},
            {"back to the start", 0, groupBytes + overhead},
            // On from the last I picture read, not from the start again.
            {"on to the last frame", lastFrameTime, fileSize / 4 + groupBytes + overhead},
        };
        std::unique_ptr<VideoDecoder> decoder;
        for (const auto& move : moves) {
            SCOPED_TRACE(move.what);
            if (move.launch)
                decoder = openDecoder(clip.path);
            ASSERT_TRUE(decoder);
            const std::int64_t before = testing::bytesReadByThisProcess();
            decoder->seek(move.time);
            ASSERT_TRUE(decoder->readNext());
            EXPECT_LE(testing::bytesReadByThisProcess() - before, move.mostBytes)
                << "bytes read, of a file of " << fileSize;
        }
    }
}

// A launch at the picture shown just before the key frame, whose packet comes after the key
// frame's: it decodes from the I picture before, and plays on through the key frame.
void expectLaunchJustBeforeTheKeyFramePlaysOnThroughIt(const CutClip& clip, int startFrame) {
    const int frame = clip.flaggedKeyFrame - 1;
    SCOPED_TRACE("a launch at frame " + std::to_string(frame) + ", played on");
    auto decoder = openDecoder(clip.path);
    ASSERT_TRUE(decoder);
    decoder->seek(middleOfFrame(frame - startFrame));
    for (int following = frame; following < frame + 6; ++following) {
        auto sample = decoder->readNext();
        ASSERT_TRUE(sample);
        EXPECT_LE(largestDifferenceFrom(*sample, following), sameFrameTolerance) << "frame " << following;
    }
}

// Launches and jumps to a time before the first I picture, to times between the I pictures and
// to one past the key frame and the unflagged I picture after it: each shows its frame, decoded
// from the last I picture before it, or from the key frame once that has come.
void expectEachTimeDecodedFromTheIPictureOrKeyFrameBefore(const CutClip& clip) {
    auto [decoder, startFrame] = openAndReadFromTheStart(clip);
    if (!decoder)
        return;
    const int secondIntraPicture = clip.firstKeyFrame + clip.groupSpacing;
    struct Time {
        const char* what;
        int frame;
    };
    const Time times[] = {
        {"between the second I picture and the key frame", secondIntraPicture + clip.groupSpacing / 2},
        {"back to before the first I picture", (startFrame + clip.firstKeyFrame) / 2},
        {"past the key frame and the I picture after it", clip.flaggedKeyFrame + 3 * clip.groupSpacing / 2},
        {"back to between the first two I pictures", clip.firstKeyFrame + clip.groupSpacing / 2},
    };
    for (const auto& time : times) {
        SCOPED_TRACE("frame " + std::to_string(time.frame));
        const int shown = std::max(time.frame, clip.firstKeyFrame);
        const std::int64_t at = middleOfFrame(time.frame - startFrame);
        expectLaunchLandsOnItsFrame(clip, startFrame, at, shown);
        expectJumpLandsOnItsFrame(*decoder, clip, startFrame, {time.what, at, shown});
    }
    expectLaunchJustBeforeTheKeyFramePlaysOnThroughIt(clip, startFrame);
}

// A file that flags key frames, begun inside a stretch whose groups start with I pictures that
// FFmpeg leaves unflagged: decoding starts at the last of them before the time, as FFmpeg's
// decoder shows them from the file's start, until the first key frame, and at the key frame
// before the time from then on.
TEST(DecodingStartTest, UnflaggedIPicturesBeforeTheFirstKeyFrameStartDecodingUntilIt) {
    for (const auto& clip : intraPicturesBeforeAKeyFrameClips()) {
        SCOPED_TRACE(clip.what);
        expectFirstKeyFrameUntilItsTime(clip);
        expectEachTimeDecodedFromTheIPictureOrKeyFrameBefore(clip);
    }
}

} // namespace
} // namespace quenlark::platform::media
