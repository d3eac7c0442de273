/*
 * Applies "/quenlark/clip" messages to the mirrored Live state. The field name in the fourth
 * argument selects a handler from a table. Each handler creates the clip on first mention and sets
 * one property from the message's values. Warp markers take every value of the message as floats,
 * and a console notice replaces them when fewer than four values arrive.
 */
#include "foundation/live/routes/ClipRoute.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/Clip.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/routes/RouteContext.h"

namespace quenlark::foundation::live {

namespace {

using C = const RouteContext&;

Clip& clip(C context) {
    return *context.target.getOrCreateClip(context.id);
}

void setWarpMarkers(ClipRoute&, C c) {
    // Four values make the two markers that the shortest list needs.
    if (c.getValueCount() < 4) {
        // Building the notice fetches the clip by id, so a clip first mentioned here is created
        // even though its markers are rejected.
        Console::write(ConsoleMessage(2, "Invalid Warp Markers for clip " + clip(c).getName() +
                                             ". Press Save in Clip View."));
        return;
    }
    std::vector<float> values;
    // Every value is read as a float, in message order. For example, eight values produce a list
    // of eight floats.
    for (std::size_t index = 0; index < c.getValueCount(); ++index)
        values.push_back(c.floatValue(index));
    clip(c).setWarpMarkers(values);
}

const RouteFieldTable<ClipRoute>& clipRouteFields() {
    // Built once, on first use. "playing_mode" passes the context's beat along with the mode.
    // "clear" and "grid_quantization" have empty handlers, so they are accepted and ignored.
    static const RouteFieldTable<ClipRoute> table{
        {"clear", {0, [](ClipRoute&, C) {}}},
        {"start_time", {1, [](ClipRoute&, C c) { clip(c).setStartTime(c.floatValue(0)); }}},
        {"end_time", {1, [](ClipRoute&, C c) { clip(c).setEndTime(c.floatValue(0)); }}},
        {"is_arrangement_clip", {1, [](ClipRoute&, C c) { clip(c).setIsArrangementClip(c.flagValue(0)); }}},
        {"playing_mode", {1, [](ClipRoute&, C c) { clip(c).setStatus(c.intValue(0), c.beat); }}},
        {"name", {1, [](ClipRoute&, C c) { clip(c).setName(c.stringValue(0)); }}},
        {"looping", {1, [](ClipRoute&, C c) { clip(c).setLooping(c.intValue(0) != 0); }}},
        {"loop_start", {1, [](ClipRoute&, C c) { clip(c).setLoopStart(c.floatValue(0)); }}},
        {"loop_end", {1, [](ClipRoute&, C c) { clip(c).setLoopEnd(c.floatValue(0)); }}},
        {"warping", {1, [](ClipRoute&, C c) { clip(c).setWarping(c.intValue(0) != 0); }}},
        {"start_marker", {1, [](ClipRoute&, C c) { clip(c).setStartMarker(c.floatValue(0)); }}},
        {"file_path", {1, [](ClipRoute&, C c) { clip(c).setFilePath(c.stringValue(0)); }}},
        {"grid_quantization", {0, [](ClipRoute&, C) {}}},
        {"muted", {1, [](ClipRoute&, C c) { clip(c).setMuted(c.flagValue(0)); }}},
        {"warp_markers", {0, setWarpMarkers}},
    };
    return table;
}

} // namespace

void ClipRoute::handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                       const OscMessage& message) {
    // Unlike chain messages, clip messages are checked only for having at least four arguments,
    // not for their types. The fourth argument must hold the field name.
    if (message.size() < 4)
        return;
    const RouteContext context = objectMessageContext(*target, listener, message);
    applyObjectField(*this, clipRouteFields(), message[3].getString(), context,
                     [&context] { context.target.getOrCreateClip(context.id); });
}

} // namespace quenlark::foundation::live
