/*
 * Applies "/quenlark/song" messages to the song's track lists and transport. handle requires the
 * header "ffs": the beat is argument 1, the field name is argument 2, and the values start at
 * argument 3. Unlike the object routes, it creates no object, and it drops unknown or short fields
 * without a word. The transport fields convert the peer's time of beat 0 to the local clock. When
 * that time or the beat is not finite, the whole change is skipped and the transport stays as it
 * was. The listener hears of starts, stops, tempo changes and jumps.
 */
#include "foundation/live/routes/SongRoute.h"

#include "foundation/live/model/Clip.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/live/model/Transport.h"
#include "foundation/live/routes/RouteContext.h"

#include <cmath>
#include <optional>

namespace quenlark::foundation::live {

namespace {

// A Live-side time (the time of beat 0) as a time of the application's clock; none when the
// peer sent a time that is not a finite number, which would poison every beat after it.
std::optional<double> localTime(const RouteContext& context, std::size_t index) {
    const OscArgument& time = context.value(index);
    // An int32 time is widened; any other type is read as float32.
    const double liveTime = time.isInt32() ? time.getInt32() : time.getFloat32();
    if (!std::isfinite(liveTime))
        return std::nullopt;
    return context.target.getTransport().toLocalTime(liveTime);
}

bool hasFiniteBeat(const RouteContext& context) {
    return std::isfinite(context.beat);
}

void setPlaying(SongRoute&, const RouteContext& context) {
    Transport& transport = context.target.getTransport();
    // The transport counts as playing only for an int32 value of 1.
    const bool playing = context.intValue(0) == 1;
    // Only a change of state does more than set the flag. A start takes its start time from value
    // 1 and then tells the listener. A stop tells the listener first, so that it still sees the
    // playing state, and then stores the stop beat.
    if (playing != transport.isPlaying()) {
        if (playing) {
            const auto start = localTime(context, 1);
            // An unusable time returns before setPlaying, so the transport keeps its old playing
            // state.
            if (!start)
                return;
            transport.setStartTime(*start);
            if (context.listener != nullptr)
                context.listener->transportStarted(transport.getTransportState());
        } else {
            if (!hasFiniteBeat(context))
                return;
            if (context.listener != nullptr)
                context.listener->transportStopped(transport.getTransportState());
            transport.setBeatAtStop(context.beat);
        }
    }
    transport.setPlaying(playing);
}

// Clips that are not warped play in seconds: keep their position in seconds.
void keepUnwarpedClipsInPlace(LiveState& state, double beat, double oldTempo, double newTempo) {
    // Arrangement clips and warped clips are skipped.
    for (const auto& clip : state.getLiveClips()) {
        if (clip->getIsArrangementClip() || clip->getWarping())
            continue;
        const double start = clip->getStartTime();
        // The distance from the clip's start to the beat is turned into seconds at the old tempo
        // and then back into beats at the new tempo. For example, with beat 8, start 4, old tempo
        // 120 and new tempo 60: 4 beats are 2 s, which are 2 beats at 60, so the clip starts at 6.
        clip->setStartTime(
            static_cast<float>(beat - (newTempo / 60.0) * ((60.0 / oldTempo) * (beat - start))));
    }
}

void setTempo(SongRoute&, const RouteContext& context) {
    const double tempo = context.floatValue(0);
    const auto start = localTime(context, 1);
    // A tempo that is not a positive number would poison every beat computed from it.
    if (!std::isfinite(tempo) || tempo <= 0.0 || !start || !hasFiniteBeat(context))
        return;
    Transport& transport = context.target.getTransport();
    // The clips move using the transport's old tempo, so this step must run before setTempo.
    keepUnwarpedClipsInPlace(context.target, context.beat, transport.getTempo(), tempo);
    transport.setTempo(tempo);
    transport.setStartTime(*start);
    if (context.listener != nullptr)
        context.listener->tempoChanged(transport.getTransportState());
}

void setTimeOfBeatZero(SongRoute&, const RouteContext& context) {
    const auto start = localTime(context, 0);
    if (!start || !hasFiniteBeat(context))
        return;
    Transport& transport = context.target.getTransport();
    transport.setStartTime(*start);
    // While the transport is stopped, the beat also becomes the stop position.
    if (!transport.isPlaying())
        transport.setBeatAtStop(context.beat);
}

void setLoop(SongRoute&, const RouteContext& context) {
    const auto start = localTime(context, 1);
    if (!start)
        return;
    Transport& transport = context.target.getTransport();
    // The loop flag is value 0, and the time of beat 0 is value 1.
    transport.setLoop(context.flagValue(0));
    transport.setStartTime(*start);
}

void jump(SongRoute&, const RouteContext& context) {
    const auto start = localTime(context, 0);
    if (!start)
        return;
    Transport& transport = context.target.getTransport();
    // Both jump directions share this function. The listener gets the state before the new start
    // time is set.
    if (context.listener != nullptr)
        context.listener->transportJumped(transport.getTransportState());
    transport.setStartTime(*start);
}

const RouteFieldTable<SongRoute>& songRouteFields() {
    // "tracks" and "return_tracks" take any number of ids, so an empty list is possible. The
    // master track's id is sign-extended.
    static const RouteFieldTable<SongRoute> table{
        {"tracks", {0, [](SongRoute&, const RouteContext& c) { c.target.setTracks(c.idList()); }}},
        {"return_tracks",
         {0, [](SongRoute&, const RouteContext& c) { c.target.setReturnTracks(c.idList()); }}},
        {"master_track",
         {1, [](SongRoute&, const RouteContext& c) { c.target.setMasterTrack(toId(c.value(0))); }}},
        {"time0", {1, setTimeOfBeatZero}},
        {"signature",
         {2,
          [](SongRoute&, const RouteContext& c) {
              c.target.getTransport().setSignature(c.intValue(0), c.intValue(1));
          }}},
        {"clip_trigger_quantization",
         {1,
          [](SongRoute&, const RouteContext& c) {
              c.target.getTransport().setLaunchQuantization(launchQuantizationFromName(c.stringValue(0)));
          }}},
        {"is_playing", {2, setPlaying}},
        {"tempo", {2, setTempo}},
        {"loop", {2, setLoop}},
        {"transportjumpedback", {1, jump}},
        {"transportjumpedforward", {1, jump}},
    };
    return table;
}

} // namespace

void SongRoute::handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                       const OscMessage& message) {
    // On a type mismatch, hasSongMessageTypes writes the diagnostic.
    if (!hasSongMessageTypes(message, "ffs"))
        return;
    // Song messages carry no object id, so the id stays 0.
    const RouteContext context{*target, listener, message, 3, 0, message[1].getFloat32()};
    bool known = false;
    // Unknown fields and known fields that lack values are both dropped without a word.
    if (const auto* field = findField(songRouteFields(), message[2].getString(), context, known))
        field->apply(*this, context);
}

} // namespace quenlark::foundation::live
