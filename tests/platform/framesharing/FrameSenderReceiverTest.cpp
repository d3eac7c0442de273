/*
 * Checks the GL-facing FrameSender and FrameReceiver against frames that another process started
 * with ChildProcess reads or writes. Before each test the fixture makes the shared test GL context
 * current, and TearDown deletes every texture that makeTexture created. makeTexture takes rows
 * bottom first and readTexture returns them in the same order, through a temporary framebuffer, so
 * expected pixels are written in GL row order. The cross-process tests move in steps, exchanging
 * one text line over the child's channel at each step.
 */
#include "platform/framesharing/FrameReader.h"
#include "platform/framesharing/FrameReceiver.h"
#include "platform/framesharing/FrameSender.h"
#include "platform/framesharing/FrameWriter.h"
#include "platform/framesharing/SenderDirectory.h"
#include "tests/platform/framesharing/ChildProcess.h"
#include "tests/platform/gl/GlTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quenlark::platform::framesharing {
namespace {

using testing::ChildProcess;
using testing::uniqueSenderName;
using Pixel = std::array<std::uint8_t, 4>;

class FrameSenderReceiverTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(gl::GlTestContext::get().makeCurrent()); }
    void TearDown() override {
        for (GLuint texture : textures)
            glDeleteTextures(1, &texture);
    }

    // An RGBA8 texture from pixels given bottom row first, as GL keeps them.
    GLuint makeTexture(int width, int height, const std::vector<Pixel>& pixels) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.empty() ? nullptr : pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        textures.push_back(texture);
        return texture;
    }

    // The texture's pixels in the order GL stores its rows.
    std::vector<Pixel> readTexture(GLuint texture, int width, int height) {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // A 3 x 2 texture gives 6 pixels, with GL's first row first.
        std::vector<Pixel> pixels(static_cast<std::size_t>(width * height));
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    std::vector<GLuint> textures;
};

constexpr Pixel redPixel{255, 0, 0, 255};
constexpr Pixel bluePixel{0, 0, 255, 255};

// In another process: the top row of the sender's first frame, as "r g b a".
std::string topRowSeenByAnotherProcess(const std::string& name) {
    // The child opens its own FrameReader, so the frame can only reach it through shared memory.
    // If read hands out no frame, the child sends "nothing".
    ChildProcess child([&](ChildProcess::Channel& channel) {
        FrameReader reader(name);
        std::string seen = "nothing";
        reader.read([&](const std::byte* rows, const FrameLayout&) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(rows);
            seen = std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " +
                   std::to_string(p[3]);
        });
        channel.send(seen);
    });
    // Waits up to receive's default of 20 seconds. A child that ends without answering closes its
    // pipe, and the result is "no answer". The ChildProcess destructor then kills and reaps the
    // child.
    return child.channel().receive().value_or("no answer");
}

TEST_F(FrameSenderReceiverTest, InvertedSendReachesAnotherProcessTopRowFirst) {
    std::string name = uniqueSenderName("gl orientation");
    // Bottom row blue, top row red.
    GLuint texture = makeTexture(2, 2, {bluePixel, bluePixel, redPixel, redPixel});
    FrameSender sender;
    ASSERT_TRUE(sender.setSenderName(name.c_str()));
    // With the invert flag set, the other process is expected to see red (the texture's last GL
    // row) as its top row. The send after it, without the flag, puts blue (GL's first row) on top.
    ASSERT_TRUE(sender.sendTexture(texture, GL_TEXTURE_2D, 2, 2, true, 0));
    EXPECT_EQ(topRowSeenByAnotherProcess(name), "255 0 0 255");
    ASSERT_TRUE(sender.sendTexture(texture, GL_TEXTURE_2D, 2, 2, false, 0));
    EXPECT_EQ(topRowSeenByAnotherProcess(name), "0 0 255 255");

    // After releaseSender the name is expected to be gone from the live-sender list.
    sender.releaseSender();
    auto senders = listLiveSenders();
    EXPECT_EQ(std::find(senders.begin(), senders.end(), name), senders.end());
}

TEST_F(FrameSenderReceiverTest, SenderWithoutAUsableNameSendsNothing) {
    GLuint texture = makeTexture(1, 1, {redPixel});
    FrameSender sender;
    // A 300-character name is expected to be refused, and a send then has no name to go out under.
    EXPECT_FALSE(sender.setSenderName(std::string(300, 's').c_str()));
    EXPECT_FALSE(sender.sendTexture(texture, GL_TEXTURE_2D, 1, 1, true, 0));
    EXPECT_TRUE(sender.setSenderName(uniqueSenderName("sizes").c_str()));
    // Even with a usable name, a zero width and a texture name of 0 must each still be refused.
    EXPECT_FALSE(sender.sendTexture(texture, GL_TEXTURE_2D, 0, 1, true, 0));
    EXPECT_FALSE(sender.sendTexture(0, GL_TEXTURE_2D, 1, 1, true, 0));
}

TEST_F(FrameSenderReceiverTest, ReceiverIsUpdatedOnFirstConnectAndOnEverySizeChange) {
    std::string name = uniqueSenderName("receiver");
    // Asked for before its sender exists: nothing to report yet.
    FrameReceiver receiver;
    receiver.setActiveSender(name.c_str());
    EXPECT_FALSE(receiver.isUpdated());
    // The child writes the frames itself and waits on the channel between them, so the parent
    // decides when the size changes.
    ChildProcess child([&](ChildProcess::Channel& channel) {
        FrameWriter writer(name);
        // Top row red, then blue, at 3 x 2; then all blue at 5 x 4.
        std::vector<Pixel> small = {redPixel, redPixel, redPixel, bluePixel, bluePixel, bluePixel};
        writer.publish(small[0].data(), 3, 2, 12, false);
        channel.send("small");
        channel.receive();
        std::vector<Pixel> large(20, bluePixel);
        writer.publish(large[0].data(), 5, 4, 20, false);
        channel.send("large");
        // The long wait keeps the writer alive, and its frame published, until the parent kills
        // it.
        channel.receive(std::chrono::seconds(60));
    });
    ASSERT_EQ(child.channel().receive(), "small");

    ASSERT_TRUE(receiver.connect());
    // connect made after the sender exists reports one update. The isUpdated right after it is
    // expected to be false, so the flag counts as seen once read.
    EXPECT_TRUE(receiver.isUpdated());
    EXPECT_FALSE(receiver.isUpdated());
    EXPECT_EQ(receiver.getSenderWidth(), 3u);
    EXPECT_EQ(receiver.getSenderHeight(), 2u);
    GLuint small = makeTexture(3, 2, {});
    ASSERT_TRUE(receiver.receiveTexture(small, GL_TEXTURE_2D, false, 0));
    // Rows arrive top row first: GL's first row is the sender's top row.
    EXPECT_EQ(readTexture(small, 3, 2),
              (std::vector<Pixel>{redPixel, redPixel, redPixel, bluePixel, bluePixel, bluePixel}));
    // Receiving with the invert flag is also accepted while the size still matches.
    ASSERT_TRUE(receiver.receiveTexture(small, GL_TEXTURE_2D, true, 0));

    child.channel().send("grow");
    ASSERT_EQ(child.channel().receive(), "large");
    EXPECT_TRUE(receiver.isUpdated());
    EXPECT_EQ(receiver.getSenderWidth(), 5u);
    EXPECT_EQ(receiver.getSenderHeight(), 4u);
    // The 3 x 2 texture no longer matches the 5 x 4 frame, so receiving into it is expected to
    // fail.
    EXPECT_FALSE(receiver.receiveTexture(small, GL_TEXTURE_2D, false, 0));
    GLuint large = makeTexture(5, 4, {});
    ASSERT_TRUE(receiver.receiveTexture(large, GL_TEXTURE_2D, false, 0));
    EXPECT_EQ(readTexture(large, 5, 4), std::vector<Pixel>(20, bluePixel));

    child.kill();
    // The writer's death is noticed within its half-second liveness check.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Receives every 20 ms until a receive fails or 5 seconds pass. The receiver is then expected
    // to have dropped the connection.
    while (receiver.receiveTexture(large, GL_TEXTURE_2D, false, 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(receiver.isConnected());
}

TEST_F(FrameSenderReceiverTest, ReceiverOfAMissingOrUnnamedSenderNeverConnects) {
    GLuint texture = makeTexture(1, 1, {redPixel});
    // One name that no writer uses and one 300 characters long. Each must leave the receiver
    // unconnected, with a width of 0 and no update.
    for (const std::string& name : {uniqueSenderName("absent"), std::string(300, 'r')}) {
        FrameReceiver receiver;
        receiver.setActiveSender(name.c_str());
        EXPECT_FALSE(receiver.connect());
        EXPECT_FALSE(receiver.isConnected());
        EXPECT_FALSE(receiver.isUpdated());
        EXPECT_EQ(receiver.getSenderWidth(), 0u);
        EXPECT_FALSE(receiver.receiveTexture(texture, GL_TEXTURE_2D, false, 0));
    }
}

} // namespace
} // namespace quenlark::platform::framesharing
