#pragma once

#include <string>

namespace quenlark::foundation::live {

// A datagram socket as the OSC link uses it: bind, a timed wait, reads and writes.
class AbstractSocket {
  public:
    virtual ~AbstractSocket() = 0;

    virtual bool bindToPort(int port) = 0;
    // 1 when ready (readable or writable), 0 on time-out, -1 on error. A negative
    // time-out waits without limit.
    virtual int waitUntilReady(bool forReading, int timeoutMs) = 0;
    virtual int read(char* buffer, int maxBytes, std::string& senderIP, int& senderPort) = 0;
    virtual int read(char* buffer, int maxBytes) = 0;
    // Bytes sent, or -1.
    virtual int write(const std::string& host, int port, const char* data, int size) = 0;
    virtual bool joinMulticast(const std::string& group) = 0;
    virtual bool leaveMulticast(const std::string& group) = 0;
    virtual bool setMulticastLoopbackEnabled(bool enabled) = 0;
};

inline AbstractSocket::~AbstractSocket() = default;

} // namespace quenlark::foundation::live
