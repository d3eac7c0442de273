// Random and mutated datagrams through the decoder: each one either decodes or is
// refused with OscFormatError, never anything worse (run under the sanitizers).
#include "foundation/live/osc/OscDecoder.h"
#include "foundation/live/osc/OscOutMessage.h"
#include "foundation/live/osc/OscReceiver.h"

#include "tests/foundation/live/osc/OscBytes.h"

#include <gtest/gtest.h>

#include <random>

using namespace quenlark::foundation::live;

namespace {

// Builds the valid packets that mutate() starts from: three messages encoded by encodeOscMessage,
// one hand-built message with a blob and nested arrays in its type tags, and a bundle that nests a
// second bundle.
std::vector<std::string> seedPackets() {
    std::vector<std::string> seeds;
    const OscOutMessage messages[] = {
        OscOutMessage("/quenlark/song").add(0.0f).add(4.0f).add("tracks").add(1).add(2).add(0),
        OscOutMessage("/quenlark/device").add(0.0f).add(1.0f).add(9).add("params").add("amount").add(0.5f),
        OscOutMessage("/quenlark/clip").add(0.0f).add(1.0f).add(3).add("name").add("a clip name"),
    };
    for (const auto& message : messages) {
        std::vector<char> packet;
        encodeOscMessage(message, packet);
        seeds.emplace_back(packet.begin(), packet.end());
    }
    // The blob's size of 3 is followed by "xyz" and one pad byte, so the next argument starts on a
    // 4-byte boundary as OSC requires.
    seeds.push_back(OscBytes()
                        .str("/a")
                        .str(",b[i[s]]rhdS")
                        .i32(3)
                        .raw("xyz\0")
                        .i32(1)
                        .str("in")
                        .i32(0x01020304)
                        .i32(0)
                        .i32(1)
                        .i32(2)
                        .i32(3)
                        .str("sym")
                        .bytes);
    const auto inner = OscBytes::bundle().element(OscBytes().str("/b").str(",f").f32(1.0f));
    // Wrapping the first seed as a raw element puts bundle element sizes and nesting within reach
    // of the mutations.
    seeds.push_back(OscBytes::bundle().element(OscBytes().raw(seeds[0])).element(inner).bytes);
    return seeds;
}

// Makes 1 to 4 edits: overwrite a byte, flip one bit, truncate, insert a run of 1 to 8 equal
// bytes, or write a byte that OSC parsing treats specially. The loop stops once a truncation
// leaves the string empty, because `random() % bytes.size()` would then divide by zero.
std::string mutate(std::string bytes, std::mt19937& random) {
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 5) {
        case 0:
            bytes[at] = char(random());
            break;
        case 1:
            bytes[at] ^= char(1u << (random() % 8));
            break;
        case 2:
            bytes.resize(at);
            break;
        case 3:
            bytes.insert(at, std::string(1 + random() % 8, char(random())));
            break;
        default:
            // The literal holds 14 characters counting the leading NUL, so the index 0..13 stays
            // inside it.
            bytes[at] = "\0,[]ifsbrhS#/\xff"[random() % 14];
            break;
        }
    }
    return bytes;
}

// Fully random datagrams of 0 to 95 bytes. One time in three, if there are at least 16 bytes, they
// start with "#bundle\0" so that they reach the bundle path.
std::string randomBytes(std::mt19937& random) {
    std::string bytes(random() % 96, '\0');
    for (auto& byte : bytes)
        byte = char(random());
    if (random() % 3 == 0 && bytes.size() >= 16)
        bytes.replace(0, 8, std::string("#bundle\0", 8));
    return bytes;
}

} // namespace

TEST(OscFuzz, HundredThousandDatagramsDecodeOrAreRefused) {
    // A fixed seed makes every failure reproducible with the same datagrams.
    std::mt19937 random(20261213);
    const auto seeds = seedPackets();
    OscReceiver receiver; // never started: the receive path is fed directly
    std::size_t decoded = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string datagram =
            i % 4 == 0 ? randomBytes(random) : mutate(seeds[random() % seeds.size()], random);
        receiver.receiveDatagram(datagram.data(), datagram.size(), "127.0.0.1");
        // Drains the queue every 256 datagrams, as a message thread would.
        if (i % 256 == 0)
            receiver.dispatchAll([&](const OscElement&) { ++decoded; });
    }
    receiver.dispatchAll([&](const OscElement&) { ++decoded; });
    EXPECT_GT(decoded, 0u);
    EXPECT_GT(receiver.getMalformedPacketCount(), 0u);
    // Each datagram may give at most one dispatched element or one malformed count, so the sum
    // can't exceed the 100000 datagrams fed.
    EXPECT_EQ(decoded + receiver.getMalformedPacketCount() <= 100000u, true);
}
