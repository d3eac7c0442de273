/*
 * Tests `sendFrameStatus`: each status device in the Live state gets the frame rate, the frame
 * time and the connection status, in device id order. Devices of another role, devices released
 * from the state, and ids that no message can carry hear nothing.
 */
#include "app/tick/StatusReport.h"

#include "foundation/util/StickyWeakPointerBase.h"
#include "tests/foundation/live/support/RecordingSender.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

using Message = RecordingSender::DeviceMessage;

TEST(StatusReport, OnlyLiveStatusDevicesHearInIdOrder) {
    foundation::live::LiveState state;
    std::vector<std::shared_ptr<foundation::live::AbletonDeviceRepresentation>> held;
    for (const auto& [id, role] :
         std::vector<std::pair<std::uint64_t, int>>{{9, 5}, {3, 5}, {4, 1}, {7, 5}}) {
        auto device = state.getOrCreateDevice(id);
        device->setRole(role);
        // Device 7 is left out of `held`, so only the state's own reference to it remains.
        if (id != 7)
            held.push_back(device);
    }
    // Device 7 is held by nobody: released once idle for long enough.
    foundation::StickyWeakPointerBase::update(100.0);
    // Two clock updates four seconds apart; the test expects device 7 to be gone from the report
    // afterwards.
    foundation::StickyWeakPointerBase::update(104.0);

    RecordingSender sender;
    sendFrameStatus(state, sender, 59.5f, 0.02f, 2);
    // Ids 3 then 9, though 9 was made first; device 4 has another role and hears nothing. A frame
    // time of 0.02 s is sent as 20 ms.
    const std::vector<Message> expected{
        {3, "fps", {59.5f}}, {3, "mft", {20.0f}}, {3, "connectionstatus", {2}},
        {9, "fps", {59.5f}}, {9, "mft", {20.0f}}, {9, "connectionstatus", {2}},
    };
    EXPECT_EQ(sender.deviceMessages, expected);
}

TEST(StatusReport, AnIdNoMessageCanCarryIsNotNarrowedOntoAnotherDevice) {
    foundation::live::LiveState state;
    std::vector<std::shared_ptr<foundation::live::AbletonDeviceRepresentation>> held;
    // As read from the wire: 6, and -2 sign-extended. The others no message carries.
    for (const std::uint64_t id :
         {std::uint64_t{6}, ~std::uint64_t{1}, (std::uint64_t{1} << 32) + 3, std::uint64_t{1} << 31}) {
        // ~1 is all ones except the last bit, which is -2 as a signed 64-bit value. Cut to 32
        // bits, 2^32 + 3 would read as 3 and 2^31 as the lowest int.
        held.push_back(state.getOrCreateDevice(id));
        held.back()->setRole(statusDeviceRole);
    }
    RecordingSender sender;
    sendFrameStatus(state, sender, 30.0f, 0.0f, 2);
    std::vector<int> heard;
    for (const auto& message : sender.deviceMessages)
        heard.push_back(message.deviceId);
    // Only 6 and -2 hear, three messages each, with 6 first.
    EXPECT_EQ(heard, (std::vector<int>{6, 6, 6, -2, -2, -2}));
}

} // namespace
} // namespace quenlark::lumatrope
