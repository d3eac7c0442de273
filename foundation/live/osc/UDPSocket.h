#pragma once

#include "foundation/live/osc/AbstractSocket.h"
#include "foundation/live/osc/DatagramBatch.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct addrinfo;

namespace quenlark::foundation::live {

// A non-blocking IPv4 UDP socket. Waiting is explicit (waitUntilReady); reads and the
// wait only try their lock, so they never block on it. write() remembers the last
// address lookup (and, for a short while, the last failed one).
class UDPSocket : public AbstractSocket {
  public:
    UDPSocket(bool broadcast, bool reuseAddress);
    ~UDPSocket() override;

    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    bool bindToPort(int port) override;
    int waitUntilReady(bool forReading, int timeoutMs) override;
    int read(char* buffer, int maxBytes, std::string& senderIP, int& senderPort) override;
    int read(char* buffer, int maxBytes) override;
    int write(const std::string& host, int port, const char* data, int size) override;
    bool joinMulticast(const std::string& group) override;
    bool leaveMulticast(const std::string& group) override;
    bool setMulticastLoopbackEnabled(bool enabled) override;

    // Receives every datagram that is ready, up to the batch's capacity, without waiting.
    // The number received (0 when none is ready or the lock is busy), or -1 without a
    // handle or when unbound.
    int readBatch(DatagramBatch& batch);

    // Asks for a receive buffer of `bytes`, beyond the system's cap (net.core.rmem_max)
    // where the process may. Every socket asks for receiveBufferRequest when it is made.
    void requestReceiveBuffer(int bytes);
    // The receive buffer the system granted, in the same measure as the request; 0 without
    // a handle.
    int getReceiveBufferSize() const;
    int getReceiveBufferRequest() const { return receiveBufferSize; }
    // The datagrams the system dropped for this socket so far (above all for want of
    // receive buffer), counting on from 0 and wrapping; 0 without a handle.
    std::uint32_t getDroppedDatagramCount() const;

    bool isOpen() const { return handle.load() >= 0; }
    bool isBound() const { return bound; }
    // The number of host lookups write() has made so far.
    int getLookupCount() const { return lookupCount; }

    // A failed lookup is not repeated for the same host and port within this time.
    static constexpr double negativeCacheSeconds = 10.0;
    static constexpr int receiveBufferRequest = 786896;

  private:
    int receive(char* buffer, int maxBytes, std::string* senderIP, int* senderPort);
    bool lookUp(const std::string& host, int port);
    void forgetCachedAddress();
    bool setMembership(int option, const std::string& group);

    std::atomic<int> handle{-1};
    bool bound = false;
    std::string cachedHost;
    int cachedPort = -1;
    addrinfo* cachedAddress = nullptr;
    std::mutex lock;
    int receiveBufferSize = receiveBufferRequest;
    int sendBufferSize = 65536;

    std::string failedHost;
    int failedPort = -1;
    double failedAt = 0.0;
    int lookupCount = 0;
};

} // namespace quenlark::foundation::live
