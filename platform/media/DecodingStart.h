#pragma once

#include "platform/media/FfmpegHandles.h"
#include "platform/media/HeldGroup.h"
#include "platform/media/IntraPictures.h"
#include "platform/media/StreamTimes.h"
#include "platform/media/UnflaggedStream.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>

namespace quenlark::platform::media {

// Where decoding starts for a wanted time, so that no picture is shown that was decoded
// without its references, and no more is decoded than from the key frame before that time:
// - A seek ahead reads on from the next picture where no key frame lies between (canReadOn);
//   over a short distance, where the index may not show the key frames, the reader of the
//   decoder reads the packets on the way first, and starts at a key frame among them.
// - Else the file moves to the key frame whose picture is the last to start at or before the
//   time (moveTo), and nothing read before that key frame is decoded (isDecodable). A file
//   whose index lists key frames (MP4, MOV, Matroska, WebM, AVI, FLV; a raw stream as far as
//   it has been read) is searched with its index. A program or transport stream, whose
//   search lands on any packet decoded at or before the time, is read from there, not
//   decoded, up to the time for the last key frame on the way; while none is found, reading
//   starts a growing step further back, and at last at the file's first byte. Decoding then
//   starts at that key frame's byte.
// - Where the first picture decoded still comes after the time (in an open group of pictures
//   a key frame is decoded before pictures shown before it), or none decodes, the search
//   goes back a growing step at a time (moveFurtherBack), never straight to the file's start.
// - A file that begins inside a group of pictures (a recording started mid-stream, a clip cut
//   with its leading pictures kept) is decoded from its first key frame, when read from its
//   start as after a move: a time before that key frame shows its picture.
// - Where no key frame's picture starts at or before the time, and FFmpeg leaves the stream's
//   H.264 I pictures unflagged (see IntraPictures), decoding starts at the last such I picture
//   whose picture starts at or before the time, else at the first: a stream whose encoder
//   starts open groups of pictures with them, recorded after its first IDR picture, flags none;
//   a recording that does flag key frames may hold some before its first. The decoder shows no
//   picture of the group it starts that needs pictures before it. This holds in every
//   container, at every time: what the file flags is learnt by reading it on from its start,
//   never from its index, which lists nothing for such a stream (Matroska) or lists every
//   picture as a key frame (MP4, MOV). A launch reads on from the start to the time, holding
//   the packets from the last I picture on (see HeldGroup), so that the file is read once; a
//   later move to a time read already goes straight to the I picture it needs (see
//   UnflaggedStream; by its byte, its decoding time, or in Matroska its cluster, see
//   MatroskaClusters), and one past it reads on from the last I picture met. A raw stream, whose
//   pictures have no times, decodes from its first.
class DecodingStart {
  public:
    // How far ahead reading on is chosen without knowing where the key frames are: about
    // what going back to a key frame decodes in the usual groups of pictures. It is also the
    // first step back of a search that found no key frame, each later step going twice as far
    // back again as the search has gone.
    static constexpr std::int64_t shortDistance = mediaTimeUnitsPerSecond;

    // Reads the next packet of the file; false at its end, or where reading gets no further.
    using PacketReader = std::function<bool(AVPacket&)>;
    using CancelQuery = std::function<bool()>;
    // Opens the file again, its video stream at the same index; null where it cannot be.
    using FileReopener = std::function<AVFormatContext*()>;

    DecodingStart(AVFormatContext& context, AVStream& stream, PacketReader readPacket, CancelQuery cancelled,
                  FileReopener openAgain);

    // Whether reading on from the next picture, which starts at `nextTime`, to `time` costs no
    // more than moving to the key frame before `time`.
    bool canReadOn(std::int64_t nextTime, std::int64_t time) const;
    // `decodedUpTo` is the time of the last picture decoded before the move, -1 where none has
    // been since the last move: where reading on goes on from.
    void moveTo(std::int64_t time, std::int64_t decodedUpTo);
    // Decoding starts at the start of a file that nothing has been read from since it opened,
    // with no search: for a time at or before its start.
    void stayAtFileStart();
    // False where decoding starts at the file's first byte already: nothing moves then.
    bool moveFurtherBack();
    // Whether the packet is a key frame whose picture starts at or before the timestamp: one
    // that decoding can start from for it.
    static bool startsAtOrBefore(const AVPacket& packet, std::int64_t timestamp);
    // Whether a packet of the stream read since the opening or the last move is decoded: none
    // before the first key frame, or before the unflagged I picture decoding starts at. (FFmpeg's
    // demuxers mark key frames, or every packet where a file says nothing of them.)
    bool isDecodable(const AVPacket& packet);
    // A packet of the stream read on the way to a time before any is decoded: it tells what the
    // stream flags as well.
    void noteReadAhead(const AVPacket& packet);
    // Moves the packets read by the last move that decoding starts with behind those given.
    void handOverHeldPackets(std::deque<PacketHandle>& into) { held.handOver(into); }

  private:
    struct KeyFrame {
        std::int64_t position = 0;
        std::int64_t timestamp = 0;
    };
    // What reading from where a search landed found: the key frame decoding can start from,
    // and the media time of the earliest packet read, where the search landed.
    struct Search {
        std::optional<KeyFrame> keyFrame;
        std::int64_t landedAt = std::numeric_limits<std::int64_t>::max();
    };

    bool listsEveryKeyFrameUpTo(std::int64_t timestamp) const;
    std::int64_t furtherBack(std::int64_t from, std::int64_t position) const;
    void searchIndex(std::int64_t position);
    void startFromFileStart();
    void readOnTo(std::int64_t timestamp, std::int64_t decodedUpTo);
    bool readsOnFromHere(std::int64_t decodedUpTo) const;
    void returnToWhereReadingOnStopped();
    void hold(PacketHandle packet, bool intra, std::int64_t timestamp);
    void startAtIntraPictureFor(std::int64_t timestamp);
    void moveToIntraPicture(const IntraPicture& picture);
    bool seekNear(const IntraPicture& picture);
    bool readUpTo(const IntraPicture& picture);
    void rewind();
    bool rewindByOpeningAgain();
    void readToKeyFrameUpTo(std::int64_t timestamp);
    void startFromFirstByte(std::int64_t timestamp);
    Search lastKeyFrameUpTo(std::int64_t timestamp);
    void startAt(const KeyFrame& keyFrame);
    void awaitKeyFrame();
    void awaitStartFromFileStart();
    bool isIntraPicture(const AVPacket& packet);
    bool isAwaited(const AVPacket& packet) const;
    void learnFrom(const AVPacket& packet, bool intra);

    AVFormatContext* context;
    AVStream* stream;
    StreamTimes times;
    PacketReader read;
    CancelQuery isCancelled;
    FileReopener openAgain;
    // A program or transport stream, where each packet carries its own times: its index lists
    // the packets its searches read, key frames or not.
    bool indexListsSearchedPackets = false;
    // Such a stream that can be read from any byte, and so read for the key frame a seek needs.
    // Not Ogg, which times its packets by the page they end in, so that a packet read from its
    // own byte has no time, and whose own search lands on key frames.
    bool readsForKeyFrames = false;
    std::int64_t target = 0;
    // Where the index was last searched, in media time.
    std::int64_t searchedPosition = 0;
    // The key frame that decoding starts at, read to in a program or transport stream.
    std::int64_t keyFrameTimestamp = 0;
    bool fromFirstByte = false;
    // Whether decoding starts at an unflagged I picture, before which nothing is decoded.
    bool startsAtIntraPicture = false;
    // Whether the packets read are skipped until a key frame comes: at the opening, and after
    // each move.
    bool awaitingKeyFrame = true;
    IntraPictures intraPictures;
    // Whether an unflagged I picture ends that wait: where reading starts at the file's start, or
    // at such a picture; only the one of that timestamp, or any after it, where one is awaited.
    bool intraPictureEndsWait = true;
    std::optional<std::int64_t> awaitedIntraPicture;
    UnflaggedStream unflagged;
    HeldGroup held;
    bool isMatroska = false;
};

} // namespace quenlark::platform::media
