#include "platform/media/DecodingStart.h"

#include "platform/media/MatroskaClusters.h"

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
      intraPictures(*videoStream.codecpar), isMatroska(MatroskaClusters::isMatroska(formatContext)) {}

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

// What the stream flags up to the time is learnt first, by reading on. Where no key frame's
// picture starts at or before the time, decoding starts at an unflagged I picture; where none
// is known, at the file's start, or at the first key frame where one is known.
void DecodingStart::moveTo(std::int64_t time, std::int64_t decodedUpTo) {
    target = std::max<std::int64_t>(time, 0);
    fromFirstByte = false;
    startsAtIntraPicture = false;
    held.clear();
    const std::int64_t timestamp = times.timestampOf(target);
    if (!unflagged.knowsUpTo(target))
        readOnTo(timestamp, decodedUpTo);
    if (isCancelled())
        return;
    if (unflagged.flagsNoneAt(target) && unflagged.knowsIntraPictures()) {
        startAtIntraPictureFor(timestamp);
        return;
    }
    held.clear();
    if (unflagged.flagsNoneAt(target) && !unflagged.hasMetKeyFrame())
        startFromFileStart();
    else if (readsForKeyFrames)
        readToKeyFrameUpTo(timestamp);
    else
        searchIndex(target);
}

void DecodingStart::stayAtFileStart() {
    target = 0;
    fromFirstByte = true;
    startsAtIntraPicture = false;
    searchedPosition = 0;
    held.clear();
    awaitStartFromFileStart();
}

bool DecodingStart::moveFurtherBack() {
    if (fromFirstByte || startsAtIntraPicture || (!readsForKeyFrames && searchedPosition <= 0))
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
        startFromFileStart();
        return;
    }
    awaitStartFromFileStart();
}

// Decoding starts at the file's first key frame, or its first unflagged I picture: where the
// file flags no key frame up to the time and holds no I picture on the way, or no search takes
// it to its start.
void DecodingStart::startFromFileStart() {
    searchedPosition = 0;
    fromFirstByte = true;
    rewind();
    awaitStartFromFileStart();
}

// Reads on from where the stream is known to flag no key frame, up to the first packet decoded
// after the timestamp once an I picture is known for it, a key frame, or the file's end. The
// packets from the last I picture whose picture starts at or before the timestamp are held, up
// to the last read.
void DecodingStart::readOnTo(std::int64_t timestamp, std::int64_t decodedUpTo) {
    if (!readsOnFromHere(decodedUpTo))
        returnToWhereReadingOnStopped();
    while (!isCancelled()) {
        PacketHandle packet(av_packet_alloc());
        if (!packet)
            return;
        if (!read(*packet)) {
            if (!isCancelled())
                unflagged.learnFlagsNoneToTheEnd();
            return;
        }
        if (packet->stream_index != stream->index)
            continue;
        const bool intra = isIntraPicture(*packet);
        learnFrom(*packet, intra);
        const std::int64_t decoding = decodingTimestampOf(*packet);
        // Held too where it is a key frame: decoding goes on from what is held to what follows.
        hold(std::move(packet), intra, timestamp);
        if (!unflagged.isReadingOn() ||
            (decoding != AV_NOPTS_VALUE && decoding > timestamp && unflagged.knowsIntraPictures()))
            return;
    }
}

// Reading on goes on from where the file is read now, where that lies in the part known to flag
// none and no I picture met lies further on in it; a launch reads on from the file's start.
bool DecodingStart::readsOnFromHere(std::int64_t decodedUpTo) const {
    if (!unflagged.isReadingOn())
        return false;
    const auto last = unflagged.lastIntraPicture();
    return !last || (decodedUpTo >= 0 && decodedUpTo >= times.timeOf(last->showing));
}

// Reading on goes on from the last I picture met, which lies in the part known to flag none; or
// from the file's start where none has been.
void DecodingStart::returnToWhereReadingOnStopped() {
    if (const auto last = unflagged.lastIntraPicture())
        moveToIntraPicture(*last);
    else
        rewind();
    unflagged.readOn();
}

// An I picture whose picture starts at or before the timestamp starts the group held afresh; so
// does the first one read after it, while none is held.
void DecodingStart::hold(PacketHandle packet, bool intra, std::int64_t timestamp) {
    const std::int64_t showing = showingTimestampOf(*packet);
    if (intra && showing != AV_NOPTS_VALUE && (showing <= timestamp || !held.isHolding()))
        held.startAt(std::move(packet), showing);
    else
        held.add(std::move(packet));
}

// Decoding starts with the held packets where they begin at the I picture chosen; else the file
// moves to it.
void DecodingStart::startAtIntraPictureFor(std::int64_t timestamp) {
    const IntraPicture picture = *unflagged.intraPictureFor(timestamp);
    if (!held.startsAt(picture.showing)) {
        held.clear();
        moveToIntraPicture(picture);
    }
    startsAtIntraPicture = true;
    awaitingKeyFrame = true;
    intraPictureEndsWait = true;
    awaitedIntraPicture = picture.showing;
    unflagged.readOn();
}

// Moves the file to the I picture and holds its packet: near it where the file can be moved
// there, else from the file's start.
void DecodingStart::moveToIntraPicture(const IntraPicture& picture) {
    if ((seekNear(picture) && readUpTo(picture)) || isCancelled())
        return;
    rewind();
    readUpTo(picture);
}

// A program or transport stream moves to the I picture's byte; Matroska to the cluster that
// holds it; any other file by its index, which lists every picture of such a stream.
bool DecodingStart::seekNear(const IntraPicture& picture) {
    if (readsForKeyFrames)
        return picture.position >= 0 && av_seek_frame(context, -1, picture.position, AVSEEK_FLAG_BYTE) >= 0;
    if (isMatroska)
        return MatroskaClusters::seekToPacket(*context, *stream, picture.position, picture.showing);
    return av_seek_frame(context, stream->index, picture.decoding, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >=
           0;
}

// Reads the stream's packets up to the I picture's and holds it; false where reading passes it,
// or ends, first.
bool DecodingStart::readUpTo(const IntraPicture& picture) {
    for (PacketHandle packet(av_packet_alloc()); packet && !isCancelled() && read(*packet);
         packet.reset(av_packet_alloc())) {
        if (packet->stream_index != stream->index)
            continue;
        if (showingTimestampOf(*packet) == picture.showing) {
            held.startAt(std::move(packet), picture.showing);
            return true;
        }
        const std::int64_t decoding = decodingTimestampOf(*packet);
        if (decoding != AV_NOPTS_VALUE && decoding > picture.decoding)
            return false;
    }
    return false;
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
        if (ours && position >= 0 && startsAtOrBefore(*packet, timestamp))
            search.keyFrame = KeyFrame{position, showingTimestampOf(*packet)};
        av_packet_unref(packet.get());
        if (ours && decoding != AV_NOPTS_VALUE && decoding > timestamp)
            break;
    }
    return search;
}

void DecodingStart::startAt(const KeyFrame& keyFrame) {
    av_seek_frame(context, -1, keyFrame.position, AVSEEK_FLAG_BYTE);
    keyFrameTimestamp = keyFrame.timestamp;
    fromFirstByte = false;
    awaitKeyFrame();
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

void DecodingStart::noteReadAhead(const AVPacket& packet) {
    if (unflagged.isReadingOn())
        learnFrom(packet, isIntraPicture(packet));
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
    const std::int64_t showing = showingTimestampOf(packet);
    const auto timeOf = [this](std::int64_t timestamp) {
        return timestamp != AV_NOPTS_VALUE ? std::optional(times.timeOf(timestamp)) : std::nullopt;
    };
    unflagged.read((packet.flags & AV_PKT_FLAG_KEY) != 0, timeOf(decoding), timeOf(showing));
    if (intra && showing != AV_NOPTS_VALUE)
        unflagged.addIntraPicture({showing, decoding != AV_NOPTS_VALUE ? decoding : showing, packet.pos});
}

} // namespace quenlark::platform::media
