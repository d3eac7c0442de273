/*
 * Checks the OSC codec and receive path. Encoded messages are compared with golden bytes through
 * hex. Datagrams built with OscBytes are either decoded directly with decodeOscPacket or pushed
 * through OscReceiver, whose receiveDatagram queues elements and whose dispatchAll hands them out
 * in order. The tests cover which argument kinds are kept, nested bundles and their depth cap, how
 * much argument room the decoder reserves, and malformed datagrams that yield nothing. They also
 * cover the sender filter with its counters and rate-limited logging, and the text form of
 * messages and arguments.
 */
#include "foundation/live/osc/OscDecoder.h"
#include "foundation/live/osc/OscOutMessage.h"
#include "foundation/live/osc/OscReceiver.h"
#include "foundation/live/osc/OscText.h"

#include "tests/foundation/live/osc/OscBytes.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

using namespace quenlark::foundation::live;

namespace {

// Fails the calling test if encoding is refused, and returns the packet bytes as a string.
std::string encode(const OscOutMessage& message) {
    std::vector<char> packet;
    EXPECT_TRUE(encodeOscMessage(message, packet));
    return std::string(packet.begin(), packet.end());
}

// Two uppercase hex digits per byte, separated by spaces; the buffer holds "XX " plus its
// terminating zero, and the final trailing space is dropped.
std::string hex(const std::string& bytes) {
    std::string text;
    char byte[4];
    for (unsigned char c : bytes) {
        std::snprintf(byte, sizeof(byte), "%02X ", c);
        text += byte;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

// Everything a datagram yields through the receive path, as the message thread sees it.
std::vector<std::string> receive(const std::string& datagram) {
    // A malformed datagram gives an empty list because the receiver delivers nothing for it; a
    // bundle shows as the single word bundle.
    OscReceiver receiver;
    receiver.receiveDatagram(datagram.data(), datagram.size(), "127.0.0.1");
    std::vector<std::string> texts;
    receiver.dispatchAll([&](const OscElement& element) {
        texts.push_back(element.isMessage() ? oscMessageToString(element.getMessage()) : "bundle");
    });
    return texts;
}

// Decodes without the receiver, so a format error surfaces as an OscFormatError exception rather
// than an empty result.
OscMessage decodeMessage(const OscBytes& bytes) {
    return decodeOscPacket(bytes.data(), bytes.size(), false).getMessage();
}

} // namespace

TEST(OscEncoder, MatchesTheGoldenBytes) {
    struct Case {
        OscOutMessage message;
        std::string bytes;
    };
    // Strings, the address and type tags included, end in at least one zero byte and pad to a
    // multiple of four, so "abc" takes four bytes and "abcd" eight.
    const Case cases[] = {
        {OscOutMessage("/x").add(1), "2F 78 00 00 2C 69 00 00 00 00 00 01"},
        {OscOutMessage("/abc"), "2F 61 62 63 00 00 00 00 2C 00 00 00"},
        {OscOutMessage("/x").add(120.5f), "2F 78 00 00 2C 66 00 00 42 F1 00 00"},
        {OscOutMessage("/x").add(-2), "2F 78 00 00 2C 69 00 00 FF FF FF FE"},
        {OscOutMessage("/x").add(""), "2F 78 00 00 2C 73 00 00 00 00 00 00"},
        {OscOutMessage("/x").add("a"), "2F 78 00 00 2C 73 00 00 61 00 00 00"},
        {OscOutMessage("/x").add("ab"), "2F 78 00 00 2C 73 00 00 61 62 00 00"},
        {OscOutMessage("/x").add("abc"), "2F 78 00 00 2C 73 00 00 61 62 63 00"},
        {OscOutMessage("/x").add(std::string("abcd")), "2F 78 00 00 2C 73 00 00 61 62 63 64 00 00 00 00"},
        {OscOutMessage("/xyz").add(1).add(2).add(3), "2F 78 79 7A 00 00 00 00 2C 69 69 69 00 00 00 00 "
                                                     "00 00 00 01 00 00 00 02 00 00 00 03"},
        {OscOutMessage("/r").add(OscOutValue(7)).add("s").add(0.0f),
         "2F 72 00 00 2C 69 73 66 00 00 00 00 00 00 00 07 73 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(encode(c.message)), c.bytes) << c.message.getAddress();
}

TEST(OscEncoder, RefusesAMessageLargerThanOnePacket) {
    std::vector<char> packet;
    // A 70000-byte string argument is refused, and the output vector is left empty, not partly
    // filled.
    EXPECT_FALSE(encodeOscMessage(OscOutMessage("/big").add(std::string(70000, 'x')), packet));
    EXPECT_TRUE(packet.empty());
}

TEST(OscDecoder, DecodesEveryArgumentKindItKeeps) {
    struct Case {
        const char* name;
        OscBytes bytes;
        std::string text;
        std::string types;
    };
    const Case cases[] = {
        {"i f s", OscBytes().str("/a/b").str(",ifs").i32(7).f32(1.5f).str("hi"), "/a/b 7 1.500000 hi", "ifs"},
        {"array skipped", OscBytes().str("/a").str(",i[if]s").i32(1).i32(2).f32(3).str("x"), "/a 1 x", "is"},
        {"nested arrays",
         OscBytes().str("/a").str(",[i[sb]]i").i32(1).str("q").i32(2).raw(std::string("zz\0\0", 4)).i32(9),
         "/a 9", "i"},
        {"blob", OscBytes().str("/a").str(",bi").i32(5).raw(std::string("hello\0\0\0", 8)).i32(3), "/a 3",
         "bi"},
        {"colour", OscBytes().str("/a").str(",r").i32(0x11223344), "/a", "r"},
        {"64-bit and symbol data consumed",
         OscBytes().str("/a").str(",hdSi").i32(0).i32(1).i32(0).i32(2).str("sym").i32(4), "/a 4", "i"},
        {"char, midi and time tag consumed",
         OscBytes().str("/a").str(",cmti").i32('c').i32(0).i32(0).i32(0).i32(5), "/a 5", "i"},
        {"tags without data", OscBytes().str("/a").str(",TFNIi").i32(6), "/a 6", "i"},
        {"no arguments", OscBytes().str("/quenlark/song").str(","), "/quenlark/song", ""},
    };
    for (const auto& c : cases) {
        const OscMessage message = decodeMessage(c.bytes);
        EXPECT_EQ(oscMessageToString(message), c.text) << c.name;
        std::string types;
        for (const auto& argument : message.getArguments())
            types += argument.getType();
        EXPECT_EQ(types, c.types) << c.name;
    }
}

TEST(OscDecoder, KeepsBlobAndColourContents) {
    // The blob size 5 is followed by bytes padded to eight, of which only the five counted bytes
    // are kept; the colour's four bytes come out in the order they were written.
    const auto blob = decodeMessage(OscBytes().str("/a").str(",b").i32(5).raw(std::string("hello\0\0\0", 8)));
    EXPECT_EQ(std::string(blob[0].getBlob().begin(), blob[0].getBlob().end()), "hello");
    const auto colour = decodeMessage(OscBytes().str("/a").str(",r").i32(0x11223344));
    EXPECT_EQ(colour[0].getColour(), (OscColour{0x11, 0x22, 0x33, 0x44}));
}

TEST(OscDecoder, DecodesNestedBundlesInOrder) {
    const auto first = OscBytes().str("/one").str(",i").i32(1);
    const auto second = OscBytes().str("/two").str(",s").str("x");
    // The outer bundle holds message /one, then a bundle holding /two.
    const auto inner = OscBytes::bundle().element(second);
    const auto outer = OscBytes::bundle().element(first).element(inner);

    OscReceiver receiver;
    receiver.receiveDatagram(outer.data(), outer.size(), "127.0.0.1");
    int elements = 0;
    // The receiver hands out the outer bundle as a single element with its nesting intact, not its
    // messages one by one.
    receiver.dispatchAll([&](const OscElement& element) {
        ++elements;
        ASSERT_TRUE(element.isBundle());
        const auto& items = element.getBundle().getElements();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(oscMessageToString(items[0].getMessage()), "/one 1");
        ASSERT_TRUE(items[1].isBundle());
        EXPECT_EQ(oscMessageToString(items[1].getBundle().getElements().at(0).getMessage()), "/two x");
    });
    EXPECT_EQ(elements, 1);
}

TEST(OscDecoder, AcceptsBundlesUpToTheDepthCap) {
    auto nested = [](int depth) {
        // nested(1) is a bundle around one message; each further level wraps the previous bytes in
        // another bundle.
        OscBytes bytes = OscBytes::bundle().element(OscBytes().str("/m").str(","));
        for (int level = 1; level < depth; ++level)
            bytes = OscBytes::bundle().element(bytes);
        return bytes.bytes;
    };
    // Exactly maxBundleDepth levels still deliver the outer bundle; one level more drops the whole
    // datagram.
    EXPECT_EQ(receive(nested(maxBundleDepth)).size(), 1u);
    EXPECT_TRUE(receive(nested(maxBundleDepth + 1)).empty());
}

// Every kept argument reads at least 4 bytes, so a datagram of type tags alone must not
// make the decoder hold room for thousands of arguments.
TEST(OscDecoder, HoldsNoMoreArgumentRoomThanTheDataCanFill) {
    // No data allows room for 0 arguments, four bytes for 1, and the four-byte string "x" for 1,
    // however many tags come before it.
    struct Case {
        const char* name;
        std::string tags;
        std::string data;
    };
    const Case cases[] = {
        {"tags without data", "," + std::string(60000, 'T'), ""},
        {"one int among flags", ",i" + std::string(30000, 'F'), std::string(4, '\0')},
        {"an empty array of many tags", ",[" + std::string(30000, 'N') + "]s", OscBytes().str("x").bytes},
    };
    for (const auto& c : cases) {
        const auto bytes = OscBytes().str("/a").str(c.tags).raw(c.data);
        const auto element = decodeOscPacket(bytes.data(), bytes.size(), false);
        EXPECT_LE(element.getMessage().getArguments().capacity(), c.data.size() / 4) << c.name;
    }
}

TEST(OscDecoder, MalformedDatagramsYieldNoElement) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const auto message = OscBytes().str("/a").str(",i").i32(1);
    // A bundle header takes 16 bytes ("#bundle" padded to 8, then an 8-byte time tag), so a
    // 15-byte one is refused. An element size that reaches past the datagram, a size cut off after
    // two bytes, or one bad message inside refuses the whole bundle.
    const Case cases[] = {
        {"three bytes", "/ab"},
        {"address only", OscBytes().str("/ab").bytes},
        {"tags without comma", OscBytes().str("/a").str("i").i32(1).bytes},
        {"truncated int", OscBytes().str("/a").str(",i").raw("\0\0").bytes},
        {"truncated float", OscBytes().str("/a").str(",f").bytes},
        {"string without zero", OscBytes().str("/a").str(",s").raw("abcd").bytes},
        {"address without zero", "/abcdefg"},
        {"negative blob size", OscBytes().str("/a").str(",b").i32(0xFFFFFFFF).bytes},
        {"blob past the end", OscBytes().str("/a").str(",b").i32(64).raw("abcd").bytes},
        {"array item past the end", OscBytes().str("/a").str(",[d]").i32(0).bytes},
        {"address without slash", OscBytes().str("abc").str(",").bytes},
        {"address with a space", OscBytes().str("/a b").str(",").bytes},
        {"empty address", OscBytes().str("").str(",").bytes},
        {"15-byte bundle", std::string("#bundle\0\0\0\0\0\0\0\1", 15)},
        {"bundle element too large", OscBytes::bundle().i32(100).raw(message.bytes).bytes},
        {"negative element size", OscBytes::bundle().i32(0xFFFFFFF0).raw(message.bytes).bytes},
        {"element size cut off", OscBytes::bundle().element(message).raw(std::string(2, '\0')).bytes},
        {"bad message in bundle", OscBytes::bundle().element(message).element(OscBytes().str("/x")).bytes},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(receive(c.bytes).empty()) << c.name;
}

TEST(OscReceiver, CountsMalformedDatagramsAndKeepsReceiving) {
    OscReceiver receiver;
    // Type tags without their leading comma make this datagram malformed.
    const std::string bad = OscBytes().str("/a").str("i").bytes;
    const auto good = OscBytes().str("/ok").str(",");
    receiver.receiveDatagram(bad.data(), bad.size(), "127.0.0.1");
    receiver.receiveDatagram(good.data(), good.size(), "127.0.0.1");
    int messages = 0;
    receiver.dispatchAll([&](const OscElement&) { ++messages; });
    // The good datagram after the bad one is still delivered, and the bad one is counted.
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(receiver.getMalformedPacketCount(), 1u);
}

TEST(OscReceiver, QueuesAnyBurstInOrder) {
    OscReceiver receiver;
    constexpr int count = 3000; // several blocks, past the 512-slot size
    // Each message carries its index, so the dispatch below can check the order.
    for (int i = 0; i < count; ++i) {
        const auto bytes = OscBytes().str("/n").str(",i").i32(uint32_t(i));
        receiver.receiveDatagram(bytes.data(), bytes.size(), "127.0.0.1");
    }
    int expected = 0;
    receiver.dispatchAll(
        [&](const OscElement& element) { EXPECT_EQ(element.getMessage()[0].getInt32(), expected++); });
    EXPECT_EQ(expected, count);
}

TEST(OscReceiver, AcceptsLoopbackAndTheConfiguredRemoteHostOnly) {
    OscReceiver receiver;
    const auto bytes = OscBytes().str("/a").str(",");
    // Sends one datagram from the given sender and reports whether dispatchAll delivered it.
    auto accepted = [&](const std::string& sender) {
        receiver.receiveDatagram(bytes.data(), bytes.size(), sender);
        int count = 0;
        receiver.dispatchAll([&](const OscElement&) { ++count; });
        return count == 1;
    };
    EXPECT_TRUE(accepted("127.0.0.1"));
    EXPECT_TRUE(accepted("127.9.9.9"));
    EXPECT_FALSE(accepted("192.0.2.7"));
    EXPECT_EQ(receiver.getRejectedSenderCount(), 1u);
    receiver.setAcceptedRemoteAddress("192.0.2.7");
    EXPECT_TRUE(accepted("192.0.2.7"));
    EXPECT_FALSE(accepted("192.0.2.8"));
    EXPECT_EQ(receiver.getRejectedSenderCount(), 2u);
}

TEST(OscReceiver, LogsARefusedSenderOnceAMinuteAndForgetsFloodsOfThem) {
    // A ring buffer of 1024 lines catches the log, more than the 1002 lines that logging each
    // refused sender here would write.
    auto log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1024);
    const auto previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("refused senders", log));
    OscReceiver receiver;
    const auto bytes = OscBytes().str("/a").str(",");
    const auto ignore = [](const OscElement&) {};
    // Three datagrams from .7 and one from .8, all within the same minute, give one line per host:
    // two lines.
    for (const char* sender : {"192.0.2.7", "192.0.2.7", "192.0.2.8", "192.0.2.7"})
        receiver.receiveDatagram(bytes.data(), bytes.size(), sender);
    receiver.dispatchAll(ignore);
    EXPECT_EQ(log->last_formatted().size(), 2u);
    for (int host = 0; host < 1000; ++host)
        receiver.receiveDatagram(bytes.data(), bytes.size(),
                                 "198.51." + std::to_string(host / 250) + "." + std::to_string(host % 250));
    receiver.dispatchAll(ignore);
    // The default logger is put back before the checks, so later tests log as before.
    spdlog::set_default_logger(previous);
    // The 4 earlier refusals plus the 1000 new ones.
    EXPECT_EQ(receiver.getRejectedSenderCount(), 1004u);
    EXPECT_LT(log->last_formatted().size(), 1002u) << "a flood is counted, not logged sender by sender";
}

TEST(OscText, FormatsMessagesAndArguments) {
    OscMessage message("/a/b");
    message.emplaceArgument(std::string("x"));
    // The float prints with six decimals, and the blob is left out of the text.
    message.emplaceArgument(120.5f);
    message.emplaceArgument(OscBlob{1, 2});
    message.emplaceArgument(int32_t(-3));
    EXPECT_EQ(oscMessageToString(message), "/a/b x 120.500000 -3");
    EXPECT_EQ(oscArgumentToString(message[0]), "x");
    // Only string arguments convert to text; the float gives an empty string.
    EXPECT_EQ(oscArgumentToString(message[1]), "");
    EXPECT_EQ(oscArgumentToSymbol(message[0]), "x"_sym);
    EXPECT_EQ(message[9].getInt32(), 0) << "past the end reads as empty";
    EXPECT_EQ(message[9].getType(), 0);
}

TEST(OscDecoder, ShowsABadAddressPrintablyInItsError) {
    // The address holds the control byte 0x01 and a newline.
    const auto bytes = OscBytes().str(std::string("/a\x01\n")).str(",");
    try {
        decodeOscPacket(bytes.data(), bytes.size(), false);
        FAIL() << "the address is refused";
    } catch (const OscFormatError& error) {
        // Bytes outside printable text appear as \xNN escapes with uppercase hex digits.
        EXPECT_STREQ(error.what(), "OSC address \"/a\\x01\\x0A\" holds a character not allowed in it");
    }
}
