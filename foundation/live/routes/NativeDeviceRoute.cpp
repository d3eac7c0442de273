/*
 * Applies "/quenlark/native_device" messages, about Live's own devices and racks, to the mirrored
 * set. Only messages that start with the "ffis" header are used; any other message is dropped
 * without a diagnostic. The field name picks an entry of a static table. applyObjectField creates
 * the device for the message's id, even for an unknown field, and then runs the entry.
 */
#include "foundation/live/routes/NativeDeviceRoute.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/routes/DeviceRoute.h"
#include "foundation/live/routes/RouteContext.h"

namespace quenlark::foundation::live {

namespace {

using C = const RouteContext&;

AbletonDeviceRepresentation& nativeDevice(C context) {
    return *context.target.getOrCreateDevice(context.id);
}

const RouteFieldTable<NativeDeviceRoute>& nativeDeviceRouteFields() {
    // Flags are true only for an int32 value of 1. "chains" has no minimum, so a message without
    // ids passes an empty list. "type" is accepted and ignored.
    static const RouteFieldTable<NativeDeviceRoute> table{
        {"is_rack", {1, [](NativeDeviceRoute&, C c) { nativeDevice(c).setIsRack(c.flagValue(0)); }}},
        {"is_drum_rack", {1, [](NativeDeviceRoute&, C c) { nativeDevice(c).setIsDrumRack(c.flagValue(0)); }}},
        {"is_active",
         {1,
          [](NativeDeviceRoute&, C c) {
              nativeDevice(c).setActive(c.flagValue(0));
              // The arbiter is updated after the active state changes, so that it sees the new
              // state.
              c.target.updateArbiter();
          }}},
        {"role",
         {1,
          [](NativeDeviceRoute&, C c) {
              // Words that deviceRoleFromWord does not map, "buddy" among them, leave the role as
              // it is and write no diagnostic.
              if (const auto role = deviceRoleFromWord(c.stringValue(0)))
                  nativeDevice(c).setRole(*role);
          }}},
        {"name",
         {1, [](NativeDeviceRoute&, C c) { nativeDevice(c).setName(juce::String(c.stringValue(0))); }}},
        {"chains", {0, [](NativeDeviceRoute&, C c) { nativeDevice(c).setChains(c.target, c.idList()); }}},
        {"type", {0, [](NativeDeviceRoute&, C) {}}},
    };
    return table;
}

} // namespace

void NativeDeviceRoute::handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                               const OscMessage& message) {
    if (!startsWithTypes(message, "ffis"))
        return;
    const RouteContext context = objectMessageContext(*target, listener, message);
    applyObjectField(*this, nativeDeviceRouteFields(), message[3].getString(), context,
                     [&context] { context.target.getOrCreateDevice(context.id); });
}

} // namespace quenlark::foundation::live
