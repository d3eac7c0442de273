#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenlark::foundation::live {

// Room for the datagrams one read of UDPSocket::readBatch takes in at once (one system
// call for all of them), each with its sender's IPv4 address. Every slot holds the largest
// UDP datagram, so nothing is ever cut short; only the bytes received are touched.
class DatagramBatch {
  public:
    explicit DatagramBatch(int capacity);

    DatagramBatch(const DatagramBatch&) = delete;
    DatagramBatch& operator=(const DatagramBatch&) = delete;

    int capacity() const { return static_cast<int>(headers.size()); }
    // The datagrams of the last read.
    int size() const { return count; }
    const char* data(int index) const { return slot(index); }
    std::size_t length(int index) const { return headers[static_cast<std::size_t>(index)].msg_len; }
    // The sender's IPv4 address in network byte order.
    uint32_t senderAddress(int index) const {
        return senders[static_cast<std::size_t>(index)].sin_addr.s_addr;
    }

    static constexpr std::size_t slotSize = 65536;

  private:
    friend class UDPSocket;

    char* slot(int index) const;
    // Readies every header for the next read, which fills up to capacity() of them.
    mmsghdr* prepare();
    void setReceived(int received) { count = received; }

    std::unique_ptr<char[]> storage;
    std::vector<mmsghdr> headers;
    std::vector<iovec> vectors;
    std::vector<sockaddr_in> senders;
    int count = 0;
};

} // namespace quenlark::foundation::live
