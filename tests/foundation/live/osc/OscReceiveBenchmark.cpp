// Speed of the OSC receive path under a flood: the receiver's thread (waiting, reading in
// batches, checking the sender, decoding, queueing) against a bare loop that only reads
// the same datagrams with recvmmsg, on the same port with the same socket options.
// Several senders blast the datagrams of a refresh (encoded by liblo) at once, faster
// than one thread can take them in, so what each side takes in per second is its limit.
#include "foundation/live/osc/OscReceiver.h"
#include "foundation/live/osc/UDPSocket.h"
#include "tests/foundation/live/support/FreePort.h"
#include "tests/foundation/live/support/RefreshBurst.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int senderCount = 3;
constexpr auto floodTime = std::chrono::milliseconds(700);

// Floods the port from several threads until the window ends.
class Flood {
  public:
    Flood(int port, const std::vector<std::vector<char>>& datagrams) {
        for (int index = 0; index < senderCount; ++index)
            senders.emplace_back([this, port, &datagrams] { send(port, datagrams); });
    }
    ~Flood() {
        stop = true;
        for (auto& sender : senders)
            sender.join();
    }

  private:
    void send(int port, const std::vector<std::vector<char>>& datagrams) {
        const int handle = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(port));
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (std::size_t next = 0; !stop; next = (next + 1) % datagrams.size())
            sendto(handle, datagrams[next].data(), datagrams[next].size(), 0,
                   reinterpret_cast<const sockaddr*>(&target), sizeof(target));
        close(handle);
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
};

// Datagrams per second the receiving side took in while the flood lasted.
double measure(int port, const std::vector<std::vector<char>>& datagrams,
               const std::function<uint64_t(const std::atomic<bool>& stop)>& receive) {
    std::atomic<bool> stop{false};
    uint64_t received = 0;
    std::thread receiver([&] { received = receive(stop); });
    const auto start = Clock::now();
    {
        Flood flood(port, datagrams);
        std::this_thread::sleep_for(floodTime);
        stop = true;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    receiver.join();
    return static_cast<double>(received) / seconds;
}

// Only reads: poll, then recvmmsg until nothing is left.
double bareRecvmmsg(const std::vector<std::vector<char>>& datagrams) {
    UDPSocket socket(false, false);
    const int port = bindFreePort([&](int candidate) { return socket.bindToPort(candidate); });
    return measure(port, datagrams, [&](const std::atomic<bool>& stop) {
        DatagramBatch batch(OscReceiver::batchCapacity);
        uint64_t received = 0;
        while (!stop) {
            if (socket.waitUntilReady(true, 100) <= 0)
                continue;
            int count = 0;
            do {
                count = socket.readBatch(batch);
                received += static_cast<uint64_t>(count);
            } while (count == batch.capacity());
        }
        return received;
    });
}

// The receiver's own thread; the measuring thread drains the queue as the message
// thread would.
double receivePath(const std::vector<std::vector<char>>& datagrams) {
    OscReceiver receiver;
    const int port = bindFreePort([&](int candidate) { return receiver.start(candidate); });
    return measure(port, datagrams, [&](const std::atomic<bool>& stop) {
        uint64_t received = 0;
        const auto count = [&](const OscElement&) { ++received; };
        while (!stop) {
            receiver.dispatchAll(count);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        receiver.dispatchAll(count);
        return received;
    });
}

} // namespace

int main() {
    const testing::RefreshBurst refresh(50);
    // Alternating runs, the best of each: other load on the machine hits both alike.
    double bare = 0.0, path = 0.0;
    for (int run = 0; run < 5; ++run) {
        bare = std::max(bare, bareRecvmmsg(refresh.datagrams()));
        path = std::max(path, receivePath(refresh.datagrams()));
    }
    std::printf("receive, %d senders flooding refresh messages for %lld ms, best of 5:\n", senderCount,
                static_cast<long long>(floodTime.count()));
    std::printf("  bare recvmmsg loop: %12.0f datagrams/s\n", bare);
    std::printf("  receive path:       %12.0f datagrams/s\n", path);
    std::printf("  receive path / bare: %.2f (goal >= 0.80)\n", path / bare);
    return 0;
}
