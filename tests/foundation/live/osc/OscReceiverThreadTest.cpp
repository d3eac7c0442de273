/*
 * Checks that the receiver thread logs every refused sender while the log is being set up and shut
 * down, and that it warns once when the receive buffer it gets is smaller than it asked for. The
 * first test floods the receiver from many loopback sources that count as foreign. It pauses after
 * each source until the refusal count catches up. Meanwhile the main thread keeps opening the log,
 * dispatching and closing the log. The second test compares the recorded console warnings against
 * the system's receive buffer cap.
 */
#include "foundation/diagnostics/Logging.h"
#include "foundation/live/osc/OscReceiver.h"

#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/FreePort.h"
#include "tests/foundation/support/WaitUntil.h"
#include "tests/foundation/live/support/NetworkAdministration.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace quenlark;
using namespace quenlark::foundation::live;
using quenlark::foundation::testing::waitUntil;
namespace support = quenlark::foundation::testing;

namespace {

sockaddr_in loopbackAddress(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The host is always a dotted 127.0.0.N string here, so the text converts straight into the
    // address field.
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    return address;
}

// Sends `count` copies of a small valid message from the loopback address `host`.
void sendFrom(const std::string& host, int port, int count) {
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    // Port 0 lets the system pick the source port; only the source address matters to the
    // receiver.
    const auto source = loopbackAddress(host, 0);
    const auto target = loopbackAddress("127.0.0.1", port);
    static const char datagram[] = {'/', 'a', 0, 0, ',', 0, 0, 0};
    // If the source address cannot be bound, nothing is sent and the refusal count never reaches
    // its target, so the wait below is what fails.
    if (bind(handle, reinterpret_cast<const sockaddr*>(&source), sizeof(source)) == 0)
        for (int copy = 0; copy < count; ++copy)
            sendto(handle, datagram, sizeof(datagram), 0, reinterpret_cast<const sockaddr*>(&target),
                   sizeof(target));
    close(handle);
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

} // namespace

// The log is set up after the receiver starts and shut down before it stops: refused
// senders arriving meanwhile must neither touch a logger being replaced nor be lost.
TEST(OscReceiverThread, RefusedSendersDuringLogSetUpAndShutDownAreAllLogged) {
    support::TemporaryFolder folder;
    OscReceiver receiver;
    receiver.setLocalNetwork("127.0.0.1", 32); // other loopback addresses play foreign senders
    // bindFreePort tries candidate ports through the callback and returns the one that started, or
    // a value of 0 or less on failure.
    const int port = bindFreePort([&](int candidate) { return receiver.start(candidate); });
    ASSERT_GT(port, 0);

    // That is 199 hosts of 20 copies each, so 3,980 refusals in all.
    constexpr int firstHost = 2, lastHost = 200, copies = 20;
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        for (int host = firstHost; host <= lastHost; ++host) {
            sendFrom("127.0.0." + std::to_string(host), port, copies);
            // Paced by what the receive thread has taken in, so that none is dropped from the
            // socket's buffer while a busy machine keeps that thread waiting.
            const uint64_t sent = uint64_t(host - firstHost + 1) * copies;
            // For example, after host 5 the wait needs at least (5 - 2 + 1) * 20 = 80 refusals.
            waitUntil([&] { return receiver.getRejectedSenderCount() >= sent; });
        }
        flooding = false;
    });
    const auto log = folder / "Log.txt";
    const auto ignore = [](const OscElement&) {};
    // Each pass replaces the logger while refusals keep arriving from the flood thread.
    while (flooding) {
        logging::initialize(log);
        receiver.dispatchAll(ignore);
        logging::shutdown();
    }
    flood.join();
    constexpr uint64_t refused = (lastHost - firstHost + 1) * copies;
    ASSERT_TRUE(waitUntil([&] { return receiver.getRejectedSenderCount() >= refused; }));

    // A last log session after the flood has ended picks up any refusals still waiting to be
    // written.
    logging::initialize(log);
    receiver.dispatchAll(ignore);
    logging::shutdown();
    const auto text = contentsOf(log);
    for (int host = firstHost; host <= lastHost; ++host)
        EXPECT_NE(text.find("from 127.0.0." + std::to_string(host) + ":"), std::string::npos) << host;
}

TEST(OscReceiverThread, SaysOnceWhenTheSystemGrantsLessReceiveBufferThanAsked) {
    const int cap = support::systemReceiveBufferCap();
    // The request of half the cap should be granted without a word, and the request of 64 KiB past
    // the cap should be cut down and warned about.
    for (const int request : {cap / 2, cap + 65536}) {
        support::ConsoleRecorder console;
        // The warning has to name the command that would raise the cap to exactly this request.
        const auto command = "sudo sysctl -w net.core.rmem_max=" + std::to_string(request);
        {
            // The rights to pass the cap are dropped only inside this block, and the receiver is
            // destroyed at its end, before the recorded messages are delivered.
            support::WithoutNetworkAdministration ordinaryUser;
            OscReceiver receiver;
            receiver.setReceiveBufferRequest(request);
            ASSERT_GT(bindFreePort([&](int candidate) { return receiver.start(candidate); }), 0);
        }
        console.deliverPending();
        const auto warnings =
            std::count_if(console.messages.begin(), console.messages.end(), [&](const auto& m) {
                return m.level == 1 && m.text.find(command) != std::string::npos;
            });
        // Exactly one warning, not one per attempt, when the request exceeds the cap.
        EXPECT_EQ(warnings, request > cap ? 1 : 0) << request;
    }
}
