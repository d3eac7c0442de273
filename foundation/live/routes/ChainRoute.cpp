/*
 * Applies "/quenlark/chain" messages to the mirrored Live state. The handler checks the argument
 * types, builds a route context from the message, and uses the field name in the fourth argument
 * to choose a table entry that updates the chain. The chain is created if it does not exist yet.
 */
#include "foundation/live/routes/ChainRoute.h"

#include "foundation/live/model/Chain.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/live/routes/RouteContext.h"

namespace quenlark::foundation::live {

namespace {

using C = const RouteContext&;

Chain& chain(C context) {
    // The chain is created on first mention, so a field can arrive before any other message names
    // the chain.
    return *context.target.getOrCreateChain(context.id);
}

const RouteFieldTable<ChainRoute>& chainRouteFields() {
    // Built once, on first use. "panning" and "name" have empty handlers, so those fields are
    // accepted and ignored.
    static const RouteFieldTable<ChainRoute> table{
        {"devices",
         {0,
          [](ChainRoute&, C c) {
              chain(c).setDevices(c.target, c.idList());
              // The listener hears only after the device list has been replaced, and only when a
              // listener was given.
              if (c.listener != nullptr)
                  c.listener->chainDevicesChanged(c.target);
          }}},
        {"mute", {1, [](ChainRoute&, C c) { chain(c).setMute(c.flagValue(0)); }}},
        {"solo", {1, [](ChainRoute&, C c) { chain(c).setSolo(c.flagValue(0)); }}},
        {"muted_via_solo", {1, [](ChainRoute&, C c) { chain(c).setMutedViaSolo(c.flagValue(0)); }}},
        {"volume", {1, [](ChainRoute&, C c) { chain(c).setVolume(c.floatValue(0)); }}},
        {"panning", {0, [](ChainRoute&, C) {}}},
        {"name", {0, [](ChainRoute&, C) {}}},
    };
    return table;
}

} // namespace

void ChainRoute::handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                        const OscMessage& message) {
    // Messages whose argument types do not match the expected pattern are dropped without effect.
    if (!hasSongMessageTypes(message, "ffis"))
        return;
    const RouteContext context = objectMessageContext(*target, listener, message);
    applyObjectField(*this, chainRouteFields(), message[3].getString(), context,
                     [&context] { context.target.getOrCreateChain(context.id); });
}

} // namespace quenlark::foundation::live
