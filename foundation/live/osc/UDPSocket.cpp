/*
 * Wraps one non-blocking IPv4 datagram handle: the constructor opens it and sets buffer, broadcast
 * and reuse options, bindToPort must succeed before any read, batch read or multicast call, and
 * the destructor closes it. Readers wait with waitUntilReady, then take datagrams one at a time or
 * in batches; the wait and the reads only try the shared mutex, so a second caller gets -1 or 0
 * instead of blocking. write() resolves a host once and keeps the result until the host or port
 * changes, and holds back a repeat of a failed lookup for negativeCacheSeconds.
 */
#include "foundation/live/osc/UDPSocket.h"

#include "foundation/util/TimeSource.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/sock_diag.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quenlark::foundation::live {

namespace {

// The result of setsockopt is ignored, so a refused option leaves the system's default in place.
void setIntOption(int handle, int level, int option, int value) {
    setsockopt(handle, level, option, &value, sizeof(value));
}

} // namespace

UDPSocket::UDPSocket(bool broadcast, bool reuseAddress) {
    // SOCK_CLOEXEC keeps the handle out of programs started with exec.
    handle.exchange(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const int h = handle.load();
    if (h < 0)
        return;
    setIntOption(h, SOL_SOCKET, SO_BROADCAST, broadcast ? 1 : 0);
    // Non-blocking mode lets recvfrom and recvmmsg return at once when nothing is ready; waiting
    // happens only in poll.
    fcntl(h, F_SETFL, fcntl(h, F_GETFL, 0) | O_NONBLOCK);
    // Records the request, so that getReceiveBufferRequest can be compared with what was granted.
    requestReceiveBuffer(receiveBufferSize);
    setIntOption(h, SOL_SOCKET, SO_SNDBUF, sendBufferSize);
    setIntOption(h, SOL_SOCKET, SO_REUSEADDR, reuseAddress ? 1 : 0);
}

UDPSocket::~UDPSocket() {
    forgetCachedAddress();
    // Swapping in -1 before close makes later loads see no handle and closes it at most once.
    const int old = handle.exchange(-1);
    if (old != -1)
        close(old);
}

bool UDPSocket::bindToPort(int port) {
    const int h = handle.load();
    if (h < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Listens on every local interface; the port is cut to 16 bits, so 65536 becomes 0.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(h, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    bound = true;
    return true;
}

int UDPSocket::waitUntilReady(bool forReading, int timeoutMs) {
    if (handle.load() < 0)
        return -1;
    // A busy lock gives -1, the same as a failed wait, rather than blocking.
    std::unique_lock guard(lock, std::try_to_lock);
    if (!guard.owns_lock())
        return -1;

    pollfd entry{handle.load(), static_cast<short>(forReading ? POLLIN : POLLOUT), 0};
    // A negative time-out waits without end.
    const int result = poll(&entry, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (result < 0)
        return errno == EINTR ? 0 : -1; // a signal during the wait counts as a time-out

    int pendingError = 0;
    socklen_t length = sizeof(pendingError);
    const int h = handle.load();
    // A pending socket error, such as one left by an earlier send, also fails the wait; reading
    // SO_ERROR clears it.
    if (h < 0 || getsockopt(h, SOL_SOCKET, SO_ERROR, &pendingError, &length) != 0 || pendingError != 0)
        return -1;
    // Only the asked-for readiness counts: POLLERR or POLLHUP alone give 0.
    return (entry.revents & (forReading ? POLLIN : POLLOUT)) != 0 ? 1 : 0;
}

int UDPSocket::read(char* buffer, int maxBytes, std::string& senderIP, int& senderPort) {
    return receive(buffer, maxBytes, &senderIP, &senderPort);
}

int UDPSocket::read(char* buffer, int maxBytes) {
    return receive(buffer, maxBytes, nullptr, nullptr);
}

int UDPSocket::receive(char* buffer, int maxBytes, std::string* senderIP, int* senderPort) {
    const int h = handle.load();
    if (h < 0 || !bound)
        return -1;
    // A zero-byte buffer never reaches recvfrom, so no datagram is consumed.
    if (maxBytes < 1)
        return 0;
    std::unique_lock guard(lock, std::try_to_lock);
    // Unlike waitUntilReady, a busy lock here reads as no data.
    if (!guard.owns_lock())
        return 0;

    sockaddr_in sender{};
    socklen_t senderLength = sizeof(sender);
    const ssize_t received = recvfrom(h, buffer, static_cast<size_t>(maxBytes), 0,
                                      reinterpret_cast<sockaddr*>(&sender), &senderLength);
    // Nothing ready, an error or an empty datagram all give 0; a datagram longer than maxBytes is
    // cut short and its rest is lost.
    if (received <= 0)
        return 0;
    if (senderIP != nullptr) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, text, sizeof(text));
        *senderIP = text;
        *senderPort = ntohs(sender.sin_port);
    }
    return static_cast<int>(received);
}

int UDPSocket::readBatch(DatagramBatch& batch) {
    const int h = handle.load();
    if (h < 0 || !bound)
        return -1;
    std::unique_lock guard(lock, std::try_to_lock);
    if (!guard.owns_lock())
        return 0;
    const int received =
        recvmmsg(h, batch.prepare(), static_cast<unsigned>(batch.capacity()), MSG_DONTWAIT, nullptr);
    // A failure, including nothing being ready, records zero received.
    batch.setReceived(received < 0 ? 0 : received);
    return batch.size();
}

void UDPSocket::requestReceiveBuffer(int bytes) {
    const int h = handle.load();
    if (h < 0)
        return;
    // The request is stored even when the system grants less, so the gap can be reported.
    receiveBufferSize = bytes;
    // Only a process allowed to administer the network may pass the cap; others get what
    // the cap allows.
    if (setsockopt(h, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof(bytes)) != 0)
        setIntOption(h, SOL_SOCKET, SO_RCVBUF, bytes);
}

int UDPSocket::getReceiveBufferSize() const {
    const int h = handle.load();
    int granted = 0;
    socklen_t length = sizeof(granted);
    if (h < 0 || getsockopt(h, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0)
        return 0;
    // Example: a request of 786896 under a cap of 212992 reads back as 425984 and is returned as
    // 212992.
    return granted / 2; // Linux doubles the request to make room for its own bookkeeping
}

std::uint32_t UDPSocket::getDroppedDatagramCount() const {
    const int h = handle.load();
    std::uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof(memory);
    // A reply too short to reach the drop field gives 0.
    if (h < 0 || getsockopt(h, SOL_SOCKET, SO_MEMINFO, memory, &length) != 0 ||
        length <= SK_MEMINFO_DROPS * sizeof(std::uint32_t))
        return 0;
    return memory[SK_MEMINFO_DROPS];
}

int UDPSocket::write(const std::string& host, int port, const char* data, int size) {
    const int h = handle.load();
    if (h < 0)
        return -1;
    // A lookup is reused only for the same host text and port; another spelling of the same
    // address is looked up again.
    const bool cached = cachedAddress != nullptr && host == cachedHost && port == cachedPort;
    if (!cached && !lookUp(host, port))
        return -1;
    // cachedAddress is set here, either from the cache or by the lookUp just made; only its first
    // address is used.
    const ssize_t sent =
        sendto(h, data, static_cast<size_t>(size), 0, cachedAddress->ai_addr, cachedAddress->ai_addrlen);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

bool UDPSocket::lookUp(const std::string& host, int port) {
    // The old result is freed first, so after a failure nothing is cached and the next write tries
    // again or meets the failed record.
    forgetCachedAddress();
    const double now = currentTimeSeconds();
    // Example: a failure at 100.0 s for one host and port 9000 refuses that pair until 110.0 s
    // without asking the resolver; another host or port is looked up at once.
    if (host == failedHost && port == failedPort && now - failedAt < negativeCacheSeconds)
        return false;

    addrinfo hints{};
    hints.ai_family = AF_INET; // IPv4 only: a name whose first answer is IPv6 must still send
    hints.ai_socktype = SOCK_DGRAM;
    // AI_NUMERICSERV takes the port as digits and skips a service-name lookup.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // Counted only when the resolver is asked, not when the failed record answers.
    ++lookupCount;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
        failedHost = host;
        failedPort = port;
        failedAt = now;
        return false;
    }
    cachedAddress = found;
    cachedHost = host;
    cachedPort = port;
    // A success clears the failed record, so a later failure starts a fresh wait.
    failedHost.clear();
    failedPort = -1;
    return true;
}

void UDPSocket::forgetCachedAddress() {
    if (cachedAddress != nullptr)
        freeaddrinfo(cachedAddress);
    cachedAddress = nullptr;
}

bool UDPSocket::setMembership(int option, const std::string& group) {
    const int h = handle.load();
    if (h < 0 || !bound)
        return false;
    ip_mreq request{};
    if (inet_pton(AF_INET, group.c_str(), &request.imr_multiaddr) != 1)
        return false;
    // INADDR_ANY lets the system choose the interface for the group.
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return setsockopt(h, IPPROTO_IP, option, &request, sizeof(request)) == 0;
}

bool UDPSocket::joinMulticast(const std::string& group) {
    return setMembership(IP_ADD_MEMBERSHIP, group);
}

bool UDPSocket::leaveMulticast(const std::string& group) {
    return setMembership(IP_DROP_MEMBERSHIP, group);
}

bool UDPSocket::setMulticastLoopbackEnabled(bool enabled) {
    const int h = handle.load();
    if (h < 0 || !bound)
        return false;
    // IP_MULTICAST_LOOP is passed as a single byte.
    const unsigned char value = enabled ? 1 : 0;
    return setsockopt(h, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof(value)) == 0;
}

} // namespace quenlark::foundation::live
