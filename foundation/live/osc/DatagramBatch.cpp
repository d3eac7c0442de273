#include "foundation/live/osc/DatagramBatch.h"

#include <cstring>

namespace quenlark::foundation::live {

namespace {
// Slots a cache line further apart than a power of two, so that their first bytes do
// not all compete for the same cache sets.
constexpr std::size_t slotStride = DatagramBatch::slotSize + 64;
// What the datagrams of the Live side, all small, reach of a slot.
constexpr std::size_t touchedBytesPerSlot = 4096;
} // namespace

DatagramBatch::DatagramBatch(int capacity)
    // Left uninitialised: pages that no datagram reaches are never touched.
    : storage(new char[slotStride * static_cast<std::size_t>(capacity)]),
      headers(static_cast<std::size_t>(capacity)), vectors(static_cast<std::size_t>(capacity)),
      senders(static_cast<std::size_t>(capacity)) {
    for (std::size_t index = 0; index < headers.size(); ++index) {
        vectors[index] = {slot(static_cast<int>(index)), slotSize};
        headers[index].msg_hdr.msg_iov = &vectors[index];
        headers[index].msg_hdr.msg_iovlen = 1;
        headers[index].msg_hdr.msg_name = &senders[index];
        // Touched now, so that the datagrams of a first burst cost no page faults.
        std::memset(vectors[index].iov_base, 0, touchedBytesPerSlot);
    }
}

char* DatagramBatch::slot(int index) const {
    return storage.get() + slotStride * static_cast<std::size_t>(index);
}

mmsghdr* DatagramBatch::prepare() {
    count = 0;
    for (auto& header : headers)
        header.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    return headers.data();
}

} // namespace quenlark::foundation::live
