/*
 * Applies clip-slot messages to the mirrored Live state. The field name in the fourth argument
 * selects a handler that links the slot to a clip or unlinks it, creating the slot on first
 * mention.
 */
#include "foundation/live/routes/ClipSlotRoute.h"

#include "foundation/live/model/ClipSlot.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/routes/RouteContext.h"

namespace quenlark::foundation::live {

namespace {

using C = const RouteContext&;

ClipSlot& slot(C context) {
    return *context.target.getOrCreateClipSlot(context.id);
}

const RouteFieldTable<ClipSlotRoute>& clipSlotRouteFields() {
    // "clip" links the slot to the clip with that id, creating the clip if it is unknown.
    // "has_clip" can only clear the link, so a slot gains a clip only through "clip".
    static const RouteFieldTable<ClipSlotRoute> table{
        {"clip",
         {1, [](ClipSlotRoute&, C c) { slot(c).setClip(c.target.getOrCreateClip(toId(c.value(0)))); }}},
        {"has_clip",
         {1,
          [](ClipSlotRoute&, C c) {
              // Any value other than 1, for example 0, empties the slot. A value of 1 leaves the
              // current link as it is.
              if (c.intValue(0) != 1)
                  slot(c).setClip(nullptr);
          }}},
    };
    return table;
}

} // namespace

void ClipSlotRoute::handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                           const OscMessage& message) {
    // Shorter messages carry no field name and are dropped.
    if (message.size() < 4)
        return;
    const RouteContext context = objectMessageContext(*target, listener, message);
    applyObjectField(*this, clipSlotRouteFields(), message[3].getString(), context,
                     [&context] { context.target.getOrCreateClipSlot(context.id); });
}

} // namespace quenlark::foundation::live
