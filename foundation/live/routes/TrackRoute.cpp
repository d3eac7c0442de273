/*
 * Applies track messages to the mirrored tracks. A message must start with the "ffis" header;
 * otherwise hasSongMessageTypes logs it. objectMessageContext reads the beat and the track id and
 * starts the values at the fifth argument. applyObjectField then creates the track for the id,
 * even for an unknown field, and runs the table entry for the field name. Most entries copy one
 * value onto the track, and only "name" tells the listener.
 */
#include "foundation/live/routes/TrackRoute.h"

#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/live/model/Track.h"
#include "foundation/live/routes/RouteContext.h"

namespace quenlark::foundation::live {

namespace {

Track& track(const RouteContext& context) {
    // Creates the track when the id is new, so the field functions can write to it without
    // checking.
    return *context.target.getOrCreateTrack(context.id);
}

const RouteFieldTable<TrackRoute>& trackRouteFields() {
    using C = const RouteContext&;
    // Flag fields are true only for an int32 value of 1. "panning" is accepted and ignored. "send"
    // takes an int32 from value 0 and a float from value 1. The routing types take two int32
    // values. The clip lists have no minimum, so an empty list is possible.
    static const RouteFieldTable<TrackRoute> table{
        {"name",
         {1,
          [](TrackRoute&, C c) {
              track(c).setName(juce::String(c.stringValue(0)));
              // The listener is told only after the name is set, so it reads the new name.
              if (c.listener != nullptr)
                  c.listener->trackNamesChanged();
          }}},
        {"mute", {1, [](TrackRoute&, C c) { track(c).setMute(c.flagValue(0)); }}},
        {"type", {1, [](TrackRoute&, C c) { track(c).setType(c.intValue(0)); }}},
        {"solo", {1, [](TrackRoute&, C c) { track(c).setSolo(c.flagValue(0)); }}},
        {"muted_via_solo", {1, [](TrackRoute&, C c) { track(c).setMutedViaSolo(c.flagValue(0)); }}},
        {"volume", {1, [](TrackRoute&, C c) { track(c).setVolume(c.floatValue(0)); }}},
        {"panning", {0, [](TrackRoute&, C) {}}},
        {"send", {2, [](TrackRoute&, C c) { track(c).setSend(c.intValue(0), c.floatValue(1)); }}},
        {"is_grouped", {1, [](TrackRoute&, C c) { track(c).setIsGrouped(c.flagValue(0)); }}},
        {"group_track", {1, [](TrackRoute&, C c) { track(c).setGroupTrack(c.intValue(0)); }}},
        {"crossfader", {1, [](TrackRoute&, C c) { track(c).setCrossfader(c.floatValue(0)); }}},
        {"crossfade_assign", {1, [](TrackRoute&, C c) { track(c).setCrossfadeAssign(c.intValue(0)); }}},
        {"clip_slots", {0, [](TrackRoute&, C c) { track(c).setClipSlots(c.target, c.idList()); }}},
        {"arrangement_clips",
         {0, [](TrackRoute&, C c) { track(c).setArrangementClips(c.target, c.idList()); }}},
        {"playing_slot_index", {1, [](TrackRoute&, C c) { track(c).setPlayingSlotIndex(c.intValue(0)); }}},
        {"arm", {1, [](TrackRoute&, C c) { track(c).setArm(c.flagValue(0)); }}},
        {"current_monitoring_state",
         {1, [](TrackRoute&, C c) { track(c).setMonitoringState(c.intValue(0)); }}},
        {"input_routing_type",
         {2, [](TrackRoute&, C c) { track(c).setInputRouting(c.intValue(0), c.intValue(1)); }}},
        {"input_routing_channel",
         {1, [](TrackRoute&, C c) { track(c).setInputRoutingChannel(c.symbolValue(0)); }}},
        {"output_routing_type",
         {2, [](TrackRoute&, C c) { track(c).setOutputRouting(c.intValue(0), c.intValue(1)); }}},
        {"output_routing_channel",
         {1, [](TrackRoute&, C c) { track(c).setOutputRoutingChannel(c.symbolValue(0)); }}},
    };
    return table;
}

} // namespace

void TrackRoute::handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                        const OscMessage& message) {
    if (!hasSongMessageTypes(message, "ffis"))
        return;
    const RouteContext context = objectMessageContext(*target, listener, message);
    // For an unknown field, the track is created but nothing on it is set.
    applyObjectField(*this, trackRouteFields(), message[3].getString(), context,
                     [&context] { context.target.getOrCreateTrack(context.id); });
}

} // namespace quenlark::foundation::live
