/*
 * startAt begins a group and add extends it, and handOver moves the packets out in order. Passing
 * mostBytes drops the whole group, and add then does nothing until startAt begins again.
 */
#include "platform/media/HeldGroup.h"

#include <algorithm>

namespace quenlark::platform::media {

void HeldGroup::startAt(PacketHandle packet, std::int64_t showing) {
    clear();
    startShowing = showing;
    add(std::move(packet));
}

void HeldGroup::add(PacketHandle packet) {
    if (!isHolding() || !packet)
        return;
    // A negative packet size counts as 0 bytes.
    bytes += std::size_t(std::max(packet->size, 0));
    if (bytes > mostBytes) {
        clear();
        return;
    }
    packets.push_back(std::move(packet));
}

void HeldGroup::clear() {
    packets.clear();
    startShowing.reset();
    bytes = 0;
}

void HeldGroup::handOver(std::deque<PacketHandle>& into) {
    for (auto& packet : packets)
        into.push_back(std::move(packet));
    clear();
}

} // namespace quenlark::platform::media
