#include "platform/media/DecodingStart.h"

#include <algorithm>
#include <limits>

namespace quenlark::platform::media {

namespace {

std::int64_t decodingTimestampOf(const AVPacket& packet) {
    return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
}

std::int64_t showingTimestampOf(const AVPacket& packet) {
    return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
}

} // namespace

DecodingStart::DecodingStart(AVFormatContext& formatContext, AVStream& videoStream, PacketReader readPacket,
                             CancelQuery cancelled, FileReopener reopenFile)
    : context(&formatContext), stream(&videoStream), times(videoStream), read(std::move(readPacket)),
      isCancelled(std::move(cancelled)), openAgain(std::move(reopenFile)),
      indexListsSearchedPackets((formatContext.iformat->flags & AVFMT_TS_DISCONT) != 0),
      readsForKeyFrames(
          indexListsSearchedPackets && (formatContext.iformat->flags & AVFMT_NOBINSEARCH) == 0 &&
          formatContext.pb != nullptr && (formatContext.pb->seekable & AVIO_SEEKABLE_NORMAL) != 0),
      intraPictures(*videoStream.codecpar) {}

// Over a short distance reading on costs no more than a seek: the packets on the way are read
// before any is decoded, and decoding starts again at a key frame among them whose picture
// starts at or before the time (see VideoDecoder). An index cannot tell that: MP4 and MOV
// index a key frame by its decoding time, which comes before its picture's. Further ahead,
// where the index lists key frames and shows none between the next picture and the time,
// reading on costs less than going back to the key frame; the index shows that only where it
// lists every key frame up to the time. A program or transport stream indexes packets that
// are not key frames, as it searches or reads them: its index tells nothing of where decoding
// can start.
bool DecodingStart::canReadOn(std::int64_t nextTime, std::int64_t time) const {
    if (time < nextTime)
        return false;
    if (time - nextTime <= shortDistance)
        return true;
    if (indexListsSearchedPackets)
        return false;
    const std::int64_t timestamp = times.timestampOf(time);
    const AVIndexEntry* keyFrame =
        avformat_index_get_entry_from_timestamp(stream, timestamp, AVSEEK_FLAG_BACKWARD);
    return keyFrame != nullptr && times.timeOf(keyFrame->timestamp) <= nextTime &&
           listsEveryKeyFrameUpTo(timestamp);
}

// An index of key frames, the file's own or made as the file is read on (Matroska without
// cues, FLV, raw streams), lists each one up to the last picture it lists.
bool DecodingStart::listsEveryKeyFrameUpTo(std::int64_t timestamp) const {
    return avformat_index_get_entry_from_timestamp(stream, timestamp, AVSEEK_FLAG_ANY) != nullptr;
}

void DecodingStart::moveTo(std::int64_t time) {
    target = std::max<std::int64_t>(time, 0);
    fromFirstByte = false;
    if (readsForKeyFrames)
        readToKeyFrameUpTo(times.timestampOf(target));
    else if (unflagged.knowsIntraPictures() && (unflagged.flagsNoneUpTo(target) || unflagged.isReadingOn()))
        startAtIntraPictureBefore(target);
    else
        searchIndex(target);
}

void DecodingStart::stayAtFileStart() {
    target = 0;
    fromFirstByte = true;
    searchedPosition = 0;
    awaitStartFromFileStart();
}

bool DecodingStart::moveFurtherBack() {
    if (fromFirstByte || (!readsForKeyFrames && searchedPosition <= 0))
        return false;
    if (readsForKeyFrames)
        readToKeyFrameUpTo(keyFrameTimestamp - 1);
    else
        searchIndex(furtherBack(target, searchedPosition));
    return true;
}

std::int64_t DecodingStart::furtherBack(std::int64_t from, std::int64_t position) const {
    return std::max<std::int64_t>(position - std::max(shortDistance, 2 * (from - position)), 0);
}

// The index search lands on a key frame at or before the position. Where the index lists
// none there (a file that begins inside a group of pictures), it lands on the first key frame
// after it, and nothing lies further back; where the file has no such index, on its start. A
// file that no search takes back to its start (Matroska whose index lists nothing) is opened
// again (see rewind).
void DecodingStart::searchIndex(std::int64_t position) {
    searchedPosition = position;
    const std::int64_t timestamp = times.timestampOf(position);
    if (av_seek_frame(context, stream->index, timestamp, AVSEEK_FLAG_BACKWARD) >= 0 ||
        avformat_seek_file(context, stream->index, std::numeric_limits<std::int64_t>::min(), timestamp,
                           timestamp, 0) >= 0) {
        awaitKeyFrame();
        return;
    }
    searchedPosition = 0;
    if (av_seek_frame(context, stream->index, timestamp, 0) < 0 &&
        av_seek_frame(context, stream->index, times.getStartTime(), AVSEEK_FLAG_BACKWARD) < 0) {
        startFromFileStartUpTo(position);
        return;
    }
    awaitStartFromFileStart();
}

// The file is read from its start up to the time, for the last I picture before it where it
// flags no key frame up to there; else decoding starts at its first key frame.
void DecodingStart::startFromFileStartUpTo(std::int64_t time) {
    rewind();
    awaitStartFromFileStart();
    readOnTo(times.timestampOf(time));
    if (unflagged.flagsNoneUpTo(time) && unflagged.knowsIntraPictures() && !isCancelled()) {
        startAtIntraPictureBefore(time);
        return;
    }
    rewind();
    awaitStartFromFileStart();
}

// In a file with an index, which lists no key frame where the file flags none, FFmpeg's search
// would read through the file for one in vain. Decoding starts at the last I picture met at
// or before the time instead, read to without decoding where reading has not got that far; the
// file is opened again and read up to it. Where a key frame comes on the way after all, the
// index is searched.
void DecodingStart::startAtIntraPictureBefore(std::int64_t time) {
    const std::int64_t timestamp = times.timestampOf(time);
    if (!unflagged.flagsNoneUpTo(time))
        readOnTo(timestamp);
    if (!unflagged.flagsNoneUpTo(time) || isCancelled()) {
        if (!isCancelled())
            searchIndex(time);
        return;
    }
    searchedPosition = 0;
    rewind();
    awaitStartFromFileStart();
    awaitedIntraPicture = unflagged.lastIntraPictureAtOrBefore(timestamp);
}

// Reads on up to the first packet of the stream decoded after the timestamp, a key frame, or
// the file's end: a time past it flags none either.
void DecodingStart::readOnTo(std::int64_t timestamp) {
    PacketHandle packet(av_packet_alloc());
    while (packet && unflagged.isReadingOn() && !isCancelled()) {
        if (!read(*packet)) {
            if (unflagged.isReadingOn() && !isCancelled())
                unflagged.learnFlagsNoneUpTo(times.timeOf(timestamp));
            return;
        }
        const bool ours = packet->stream_index == stream->index;
        if (ours)
            learnFrom(*packet, isIntraPicture(*packet));
        const std::int64_t decoding = decodingTimestampOf(*packet);
        av_packet_unref(packet.get());
        if (ours && decoding != AV_NOPTS_VALUE && decoding > timestamp)
            return;
    }
}

// Back to the file's start: opened again where it can be, as no search takes a Matroska file
// whose index lists nothing there.
void DecodingStart::rewind() {
    if (!rewindByOpeningAgain())
        av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE);
}

// False where the file cannot be opened again (deleted since), and is left as it was.
// The file's streams go with it: the video stream is found again by its index.
bool DecodingStart::rewindByOpeningAgain() {
    const int index = stream->index;
    AVFormatContext* opened = openAgain ? openAgain() : nullptr;
    if (opened == nullptr)
        return false;
    context = opened;
    stream = opened->streams[index];
    return true;
}

// Reads from a growing step before the timestamp up to it, for the last key frame whose
// picture starts at or before it. The steps grow from where the first search landed: for a
// time past the file's end, in its last packets.
void DecodingStart::readToKeyFrameUpTo(std::int64_t timestamp) {
    std::int64_t from = times.timeOf(timestamp);
    for (std::int64_t position = from; position > 0 && !isCancelled();
         position = furtherBack(from, position)) {
        if (av_seek_frame(context, stream->index, times.timestampOf(position), AVSEEK_FLAG_BACKWARD) < 0)
            break;
        const auto searched = lastKeyFrameUpTo(timestamp);
        if (searched.keyFrame) {
            startAt(*searched.keyFrame);
            return;
        }
        // Where the window reaches back to where the file is known to flag no key frame, the
        // file flags none up to the time.
        if (searched.intraPicture && unflagged.flagsNoneUpTo(searched.landedAt) && !isCancelled()) {
            unflagged.learnFlagsNoneUpTo(times.timeOf(timestamp));
            startAtIntraPicture(*searched.intraPicture);
            return;
        }
        if (position == from && searched.landedAt < from)
            position = from = searched.landedAt;
    }
    startFromFirstByte(timestamp);
}

void DecodingStart::startFromFirstByte(std::int64_t timestamp) {
    fromFirstByte = true;
    if (isCancelled() || av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) < 0)
        return;
    const auto searched = lastKeyFrameUpTo(timestamp);
    if (searched.keyFrame) {
        startAt(*searched.keyFrame);
        return;
    }
    if (isCancelled())
        return;
    unflagged.learnFlagsNoneUpTo(times.timeOf(timestamp));
    if (searched.intraPicture) {
        startAtIntraPicture(*searched.intraPicture);
        return;
    }
    av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE);
    awaitStartFromFileStart();
}

// Reads the stream's packets up to the first decoded after the timestamp. A packet that
// carries no byte position of its own began inside one read before it, which is where
// reading it starts.
DecodingStart::Search DecodingStart::lastKeyFrameUpTo(std::int64_t timestamp) {
    PacketHandle packet(av_packet_alloc());
    Search search;
    std::int64_t position = context->pb != nullptr ? avio_tell(context->pb) : -1;
    while (packet && !isCancelled() && read(*packet)) {
        const bool ours = packet->stream_index == stream->index;
        const std::int64_t decoding = decodingTimestampOf(*packet);
        if (ours && packet->pos >= 0)
            position = packet->pos;
        if (ours && decoding != AV_NOPTS_VALUE)
            search.landedAt = std::min(search.landedAt, times.timeOf(decoding));
        if (ours && position >= 0)
            noteStartAtOrBefore(*packet, position, timestamp, search);
        av_packet_unref(packet.get());
        if (ours && decoding != AV_NOPTS_VALUE && decoding > timestamp)
            break;
    }
    return search;
}

// Notes a packet whose picture starts at or before the timestamp that decoding can start
// from: a key frame, or an unflagged I picture while the search has found no key frame.
void DecodingStart::noteStartAtOrBefore(const AVPacket& packet, std::int64_t position, std::int64_t timestamp,
                                        Search& search) {
    const std::int64_t showing = showingTimestampOf(packet);
    if (showing == AV_NOPTS_VALUE || showing > timestamp)
        return;
    if ((packet.flags & AV_PKT_FLAG_KEY) != 0)
        search.keyFrame = KeyFrame{position, showing};
    else if (!search.keyFrame && intraPictures.isIntraPicture(packet))
        search.intraPicture = KeyFrame{position, showing};
}

void DecodingStart::startAt(const KeyFrame& keyFrame) {
    av_seek_frame(context, -1, keyFrame.position, AVSEEK_FLAG_BYTE);
    keyFrameTimestamp = keyFrame.timestamp;
    fromFirstByte = false;
    awaitKeyFrame();
}

// Decoding starts at an I picture where the file flags no key frame up to it, so what is read
// from it on goes on from where the file is known to flag none.
void DecodingStart::startAtIntraPicture(const KeyFrame& intraPicture) {
    startAt(intraPicture);
    intraPictureEndsWait = true;
    unflagged.readOn();
}

void DecodingStart::awaitKeyFrame() {
    awaitingKeyFrame = true;
    intraPictureEndsWait = false;
    awaitedIntraPicture.reset();
    unflagged.stopReadingOn();
}

void DecodingStart::awaitStartFromFileStart() {
    awaitingKeyFrame = true;
    intraPictureEndsWait = true;
    awaitedIntraPicture.reset();
    unflagged.readOn();
}

bool DecodingStart::startsAtOrBefore(const AVPacket& packet, std::int64_t timestamp) {
    const std::int64_t showing = showingTimestampOf(packet);
    return (packet.flags & AV_PKT_FLAG_KEY) != 0 && showing != AV_NOPTS_VALUE && showing <= timestamp;
}

bool DecodingStart::isDecodable(const AVPacket& packet) {
    const bool intra =
        (unflagged.isReadingOn() || (awaitingKeyFrame && intraPictureEndsWait)) && isIntraPicture(packet);
    learnFrom(packet, intra);
    if (awaitingKeyFrame)
        awaitingKeyFrame =
            (packet.flags & AV_PKT_FLAG_KEY) == 0 && !(intraPictureEndsWait && intra && isAwaited(packet));
    return !awaitingKeyFrame;
}

bool DecodingStart::isIntraPicture(const AVPacket& packet) {
    return (packet.flags & AV_PKT_FLAG_KEY) == 0 && intraPictures.isIntraPicture(packet);
}

bool DecodingStart::isAwaited(const AVPacket& packet) const {
    const std::int64_t showing = showingTimestampOf(packet);
    return !awaitedIntraPicture || (showing != AV_NOPTS_VALUE && showing >= *awaitedIntraPicture);
}

// Each packet read on from where the file is known to flag none tells more, and where it is an
// I picture with a time, decoding can start there.
void DecodingStart::learnFrom(const AVPacket& packet, bool intra) {
    if (!unflagged.isReadingOn())
        return;
    const std::int64_t decoding = decodingTimestampOf(packet);
    unflagged.read((packet.flags & AV_PKT_FLAG_KEY) != 0,
                   decoding != AV_NOPTS_VALUE ? std::optional(times.timeOf(decoding)) : std::nullopt);
    if (const std::int64_t showing = showingTimestampOf(packet); intra && showing != AV_NOPTS_VALUE)
        unflagged.addIntraPicture(showing);
}

} // namespace quenlark::platform::media
