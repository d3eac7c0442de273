// The link against an OSC implementation we did not write (liblo): what it sends, our
// receiver decodes; what our sender sends, it decodes.
#include "foundation/live/osc/OscReceiver.h"
#include "foundation/live/osc/OscSender.h"
#include "foundation/live/osc/OscText.h"

#include "tests/foundation/live/support/FreePort.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace quenlark::foundation::live;
using namespace std::chrono;

namespace {

// Starts a receiver on a free port at construction. Destroying it destroys the receiver, which is
// what the stop-time test measures.
struct StartedReceiver {
    OscReceiver receiver;
    // The receiver is declared before `port`, so it is constructed before bindFreePort calls start
    // on it.
    int port = bindFreePort([this](int candidate) { return receiver.start(candidate); });

    // Waits (a few seconds at most) until the receive thread has queued `count` elements.
    std::vector<std::string> collect(std::size_t count) {
        // The loop polls every 2 ms. On timeout it returns fewer texts than asked for, which the
        // callers catch with ASSERT_EQ on the size.
        std::vector<std::string> texts;
        const auto deadline = steady_clock::now() + seconds(5);
        while (texts.size() < count && steady_clock::now() < deadline) {
            receiver.dispatchAll([&](const OscElement& element) { texts.push_back(describe(element)); });
            std::this_thread::sleep_for(milliseconds(2));
        }
        return texts;
    }

    // Writes a bundle as "[", then each element followed by ";", then "]", recursively. A bundle
    // with /one -7 and an inner bundle gives "[/one -7;[/two deep 0.250000;];]".
    static std::string describe(const OscElement& element) {
        if (element.isMessage())
            return oscMessageToString(element.getMessage());
        std::string text = "[";
        for (const auto& item : element.getBundle().getElements())
            text += describe(item) + ";";
        return text + "]";
    }
};

// Sends the bytes unchanged over loopback, with no encoder that could repair them. Errors from
// socket and sendto are ignored.
void sendRaw(int port, const std::string& bytes) {
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    close(handle);
}

// A liblo UDP server on a port it chooses (the port argument is null). It is freed when this goes
// out of scope.
struct LibloServer {
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    ~LibloServer() { lo_server_free(server); }
    int port() const { return lo_server_get_port(server); }
};

} // namespace

TEST(OscLibloRoundTrip, ReceivesWhatLibloSends) {
    StartedReceiver peer;
    ASSERT_GT(peer.port, 0);
    lo_address target = lo_address_new("127.0.0.1", std::to_string(peer.port).c_str());

    lo_send(target, "/quenlark/song", "ffsiii", 0.0f, 8.5f, "tracks", 3, 0, 5);
    lo_blob blob = lo_blob_new(3, "abc");
    // The expected text stops at "name", so the blob adds nothing to the string form.
    lo_send(target, "/quenlark/clip", "ffisb", 0.0f, 1.0f, 42, "name", blob);
    lo_blob_free(blob);

    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message first = lo_message_new();
    lo_message_add_int32(first, -7);
    lo_bundle_add_message(bundle, "/one", first);
    lo_bundle inner = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message second = lo_message_new();
    lo_message_add_string(second, "deep");
    lo_message_add_double(second, 2.5);
    lo_message_add_float(second, 0.25f);
    lo_bundle_add_message(inner, "/two", second);
    lo_bundle_add_bundle(bundle, inner);
    lo_send_bundle(target, bundle);

    const auto texts = peer.collect(3);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "/quenlark/song 0.000000 8.500000 tracks 3 0 5");
    EXPECT_EQ(texts[1], "/quenlark/clip 0.000000 1.000000 42 name");
    EXPECT_EQ(texts[2], "[/one -7;[/two deep 0.250000;];]");

    // Frees the inner bundle and both messages together with the outer bundle. It comes only after
    // the checks.
    lo_bundle_free_recursive(bundle);
    lo_address_free(target);
}

TEST(OscLibloRoundTrip, KeepsReceivingAfterMalformedDatagrams) {
    StartedReceiver peer;
    // The three datagrams are broken in different ways. The first is an address with no
    // terminator. The second has a ",i" tag with only 2 of the int32's 4 bytes. The third is a
    // bundle whose element claims 0x7f = 127 bytes after the 16-byte header and timetag, with none
    // present.
    sendRaw(peer.port, "/ab");
    sendRaw(peer.port, std::string("/a\0\0,i\0\0\0\0", 10));
    sendRaw(peer.port, std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x7f", 20));
    lo_address target = lo_address_new("127.0.0.1", std::to_string(peer.port).c_str());
    lo_send(target, "/still/here", "i", 1);
    lo_address_free(target);

    // The valid message after the broken ones must still arrive, showing that the thread survived
    // them.
    const auto texts = peer.collect(1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "/still/here 1");
    EXPECT_TRUE(peer.receiver.isRunning());
}

TEST(OscLibloRoundTrip, LibloReceivesWhatWeSend) {
    LibloServer server;
    struct Received {
        std::string path, types, text;
        int count = 0;
    } received;
    // A catch-all method (null path and types) that records each message into `received` through
    // the user-data pointer.
    lo_server_add_method(
        server.server, nullptr, nullptr,
        [](const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* data) {
            auto& r = *static_cast<Received*>(data);
            r.path = path;
            r.types = types;
            r.text.clear();
            for (int i = 0; i < argc; ++i) {
                // liblo's argument unions may sit unaligned: copy the bytes out.
                const auto* bytes = reinterpret_cast<const char*>(argv[i]);
                int32_t integer;
                float real;
                // Both readings are copied every time; only the one matching the type tag is used.
                // Strings are read in place as NUL-terminated text.
                std::memcpy(&integer, bytes, 4);
                std::memcpy(&real, bytes, 4);
                if (types[i] == 'i')
                    r.text += std::to_string(integer) + " ";
                else if (types[i] == 'f')
                    r.text += std::to_string(real) + " ";
                else if (types[i] == 's')
                    r.text += std::string(bytes) + " ";
            }
            ++r.count;
            return 0;
        },
        &received);

    OscSender sender(std::make_unique<UDPSocket>(false, false));
    // Sending must fail while no target is set.
    EXPECT_FALSE(sender.send(OscOutMessage("/early"))) << "no target yet";
    ASSERT_TRUE(sender.setTarget("127.0.0.1", server.port()));
    // The trailing empty string is why the expected text ends in two spaces: "0.500000 " followed
    // by "" and " ".
    ASSERT_TRUE(sender.send(OscOutMessage("/quenlark/response").add(77).add("used").add(0.5f).add("")));
    // Waits up to 5000 ms; a positive result is the size of the datagram received.
    ASSERT_GT(lo_server_recv_noblock(server.server, 5000), 0);
    EXPECT_EQ(received.path, "/quenlark/response");
    EXPECT_EQ(received.types, "isfs");
    EXPECT_EQ(received.text, "77 used 0.500000  ");

    // A message with no arguments must arrive with an empty type string. A count of 2 shows that
    // each message was handled once.
    ASSERT_TRUE(sender.send(OscOutMessage("/quenlark/dummy")));
    ASSERT_GT(lo_server_recv_noblock(server.server, 5000), 0);
    EXPECT_EQ(received.path, "/quenlark/dummy");
    EXPECT_EQ(received.types, "");
    EXPECT_EQ(received.count, 2);
}

// The thread wakes from its wait at least every 100 ms to look at the stop flag. A loaded
// machine may hold a wake-up back once, so one stop out of three tries must be in time.
TEST(OscReceiverThread, StopsWithin200Milliseconds) {
    // Runs at most 3 attempts and goes on only while the fastest stop is still 200 ms or more;
    // `fastest` keeps the minimum.
    long fastest = 0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || fastest >= 200); ++attempt) {
        auto peer = std::make_unique<StartedReceiver>();
        ASSERT_GT(peer->port, 0);
        ASSERT_TRUE(peer->receiver.isRunning());
        std::this_thread::sleep_for(milliseconds(30)); // let the thread enter its wait
        const auto start = steady_clock::now();
        // The time taken to destroy the started receiver is what the test bounds.
        peer.reset();
        const long took = static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - start).count());
        fastest = attempt == 0 ? took : std::min(fastest, took);
    }
    EXPECT_LT(fastest, 200);
}

TEST(OscReceiverThread, StartsOnlyOnce) {
    StartedReceiver peer;
    // A running receiver refuses a second start, even on another port. A second receiver can't
    // start on the port the first one holds.
    EXPECT_FALSE(peer.receiver.start(peer.port + 1));
    OscReceiver second;
    EXPECT_FALSE(second.start(peer.port)) << "the port is taken";
}
