/*
 * Tests for OutputManager, which holds named servers from getOrCreateServer and publishes whatever
 * was drawn into them when sendFrames is called, and for SyphonOutput handles that attach to the
 * live manager's servers. Each test draws into an output, calls sendFrames, and reads the result
 * back through a FrameReader, either in this process or in a ChildProcess. It then checks the
 * pixels, the frame size, or whether the sender is listed. Senders are looked up as "Lumatrope "
 * plus the output name, and uniqueSenderName keeps the names of separate tests apart. Each GL test
 * owns one manager, which getInstance returns while it lives.
 */
#include "media/outputs/OutputManager.h"
#include "media/outputs/SyphonOutput.h"
#include "platform/framesharing/FrameReader.h"
#include "platform/framesharing/SenderDirectory.h"
#include "render/OpenGLFbo.h"
#include "tests/platform/framesharing/ChildProcess.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace quenlark::lumatrope {
namespace {

using platform::framesharing::FrameLayout;
using platform::framesharing::FrameReader;
using platform::framesharing::testing::ChildProcess;
using platform::framesharing::testing::uniqueSenderName;
using testing::Rgba8;

// A sent frame: its size and pixels, top row first.
struct SentFrame {
    int width = 0;
    int height = 0;
    // Row-major with width entries per row, so at(x, y) reads index y * width + x; for example,
    // (0, 1) in an 8-wide frame is index 8.
    std::vector<Rgba8> pixels;
    Rgba8 at(int x, int yFromTop) const { return pixels[static_cast<std::size_t>(yFromTop * width + x)]; }
};

// Repacks the reader's rows into a tight buffer, because layout.stride can be larger than width *
// 4. Any result other than NewFrame yields nullopt, so ASSERT_TRUE(frame) also checks that
// something was published since the last read.
std::optional<SentFrame> readSent(FrameReader& reader) {
    SentFrame frame;
    auto result = reader.read([&](const std::byte* rows, const FrameLayout& layout) {
        frame.width = layout.width;
        frame.height = layout.height;
        frame.pixels.resize(static_cast<std::size_t>(layout.width * layout.height));
        // Copies width * 4 bytes per row (4 bytes per Rgba8) and advances the source by stride.
        // For example, with width 8 and a stride of 64, it copies 32 bytes out of each 64-byte
        // row.
        for (int y = 0; y < layout.height; ++y)
            std::memcpy(&frame.pixels[static_cast<std::size_t>(y * layout.width)],
                        rows + layout.stride * static_cast<std::size_t>(y),
                        static_cast<std::size_t>(layout.width) * 4);
    });
    if (result != FrameReader::ReadResult::NewFrame)
        return std::nullopt;
    return frame;
}

// Exact match against the live sender directory: a sender counts as published only while it is
// listed there.
bool listed(const std::string& sender) {
    auto senders = platform::framesharing::listLiveSenders();
    return std::find(senders.begin(), senders.end(), sender) != senders.end();
}

// A frame buffer whose top row is one colour and whose other rows are another.
std::shared_ptr<Fbo> topRowFbo(glm::ivec2 size, Rgba8 top, Rgba8 rest) {
    // Texture data is given bottom row first, so the top row is the last size.x entries; for an
    // 8x4 buffer, entries 24 to 31 get the top colour.
    std::vector<Rgba8> pixels(static_cast<std::size_t>(size.x * size.y), rest);
    std::fill(pixels.end() - size.x, pixels.end(), top); // bottom row first: the last row is the top
    auto fbo = testing::makeFbo(size);
    auto texture = testing::makeTexture(size, pixels);
    // Replace copies the texture over the whole buffer at full opacity. The rect holds corners (0,
    // 0) to (width, height), the same form that fitRect returns.
    BlendProcessor(BlendProcessorMode::Replace).draw(fbo, texture, 1.0f, glm::vec4(0, 0, size.x, size.y));
    return fbo;
}

// Each test gets a GL context and a fresh OutputManager, which is destroyed with the fixture.
class OutputTest : public testing::GlTest {
  protected:
    OutputManager manager;
};

// 1920x1080 scales by 336/1920 to 336x189, and sources already within 336 stay as they are. 1000x1
// would give a height of 0.336, which is kept at 1.
TEST(SyphonOutputPreviewTest, ScalesTheLongerSideTo336AndKeepsEverySideAtLeastOne) {
    struct Case {
        glm::ivec2 source;
        glm::ivec2 preview;
    };
    for (auto [source, preview] : std::vector<Case>{{{1920, 1080}, {336, 189}},
                                                    {{200, 100}, {200, 100}},
                                                    {{336, 336}, {336, 336}},
                                                    {{1000, 1}, {336, 1}},
                                                    {{1, 100000}, {1, 336}},
                                                    {{1080, 1920}, {189, 336}}})
        EXPECT_EQ(SyphonOutput::previewSize(source), preview) << source.x << " x " << source.y;
}

// The result is the corners (x0, y0, x1, y1). A 200x100 source fits a 100x100 square at 100x50,
// and centring it leaves 25 above and below, which gives (0, 25, 100, 75).
TEST(SyphonOutputPreviewTest, FitsTheSourceCentredKeepingItsAspect) {
    EXPECT_EQ(SyphonOutput::fitRect({1920, 1080}, {336, 189}), glm::vec4(0, 0, 336, 189));
    // A 2:1 source in a square: full width, centred vertically.
    EXPECT_EQ(SyphonOutput::fitRect({200, 100}, {100, 100}), glm::vec4(0, 25, 100, 75));
    // A 1:2 source in a square: full height, centred horizontally.
    EXPECT_EQ(SyphonOutput::fitRect({100, 200}, {100, 100}), glm::vec4(25, 0, 75, 100));
}

// The main output's name is only checked: a running program may publish under it.
TEST_F(OutputTest, TheMainOutputIsNamedLumatropeMain) {
    EXPECT_EQ(manager.getOrCreateServer("Main"_sym)->getSenderName(), "Lumatrope Main");
}

TEST_F(OutputTest, AnOutputReachesAnotherProcessUprightUnderItsName) {
    const std::string name = uniqueSenderName("Main");
    auto output = manager.getOrCreateServer(foundation::Symbol(name));
    const std::string senderName = "Lumatrope " + name;
    ASSERT_EQ(output->getSenderName(), senderName);
    // The top row is red and the other rows are blue; the child reports red and blue of the first
    // and second rows.
    output->draw(topRowFbo({8, 4}, {255, 0, 0, 255}, {0, 0, 255, 255}), 1.0f, true);
    // Published before the child starts, so the frame is already there when the child connects.
    manager.sendFrames();

    // Runs in the child process; its messages arrive in the order they are sent, and the two
    // receive calls below match them.
    ChildProcess child([&senderName](ChildProcess::Channel& channel) {
        channel.send(listed(senderName) ? "listed" : "missing");
        FrameReader reader(senderName);
        auto frame = readSent(reader);
        if (!frame) {
            channel.send("no frame");
            return;
        }
        Rgba8 top = frame->at(0, 0);
        Rgba8 second = frame->at(0, 1);
        channel.send(std::to_string(top.r) + " " + std::to_string(top.b) + " / " + std::to_string(second.r) +
                     " " + std::to_string(second.b));
    });
    EXPECT_EQ(child.channel().receive(), "listed");
    // Red on top and blue below it means the frame arrives top row first, although the texture was
    // built bottom row first.
    EXPECT_EQ(child.channel().receive(), "255 0 / 0 255");
}

TEST_F(OutputTest, OneNameSharesOneServerWithdrawnWhenTheLastHolderLetsGo) {
    std::string name = uniqueSenderName("shared");
    std::string sender = "Lumatrope " + name;
    auto source = testing::makeFbo({4, 4}, {0, 255, 0, 255});
    // Both handles are made while the fixture's manager exists, so they share its single entry for
    // this name.
    auto first = std::make_unique<SyphonOutput>(name, true);
    auto second = std::make_unique<SyphonOutput>(name, true);
    first->draw(source, 1.0f, true);
    manager.sendFrames();
    EXPECT_TRUE(listed(sender));
    EXPECT_EQ(manager.getEntryCount(), 1u);

    // With one holder left, the sender stays published after the next sendFrames.
    first.reset();
    manager.sendFrames();
    EXPECT_TRUE(listed(sender));
    second.reset();
    // The sender is withdrawn as soon as the last holder is released, before any sendFrames.
    EXPECT_FALSE(listed(sender));
    manager.sendFrames();
    // The manager's entry itself goes only at the following sendFrames.
    EXPECT_EQ(manager.getEntryCount(), 0u);
}

TEST_F(OutputTest, OpaquePassPremultipliesAndScalesByOpacity) {
    struct Case {
        float opacity;
        Rgba8 expected;
    };
    auto halfRed = testing::makeFbo({4, 4}, {255, 0, 0, 128});
    std::string name = uniqueSenderName("opaque");
    auto server = manager.getOrCreateServer(foundation::Symbol(name));
    FrameReader reader("Lumatrope " + name);
    // Drawn with false, the source is premultiplied and sent with alpha 255: red 255 * 128/255 =
    // 128. At opacity 0.5 this gives 64.
    for (auto [opacity, expected] : {Case{1.0f, {128, 0, 0, 255}}, Case{0.5f, {64, 0, 0, 255}}}) {
        server->draw(halfRed, opacity, false);
        manager.sendFrames();
        auto frame = readSent(reader);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(testing::nearColor(frame->at(2, 2), expected)) << opacity;
    }
}

TEST_F(OutputTest, FirstDrawOfAFrameClearsAndLaterDrawsComposite) {
    std::string name = uniqueSenderName("composite");
    auto server = manager.getOrCreateServer(foundation::Symbol(name));
    FrameReader reader("Lumatrope " + name);
    auto red = testing::makeFbo({4, 4}, {255, 0, 0, 255});
    auto transparent = testing::makeFbo({4, 4}, {0, 0, 0, 0});
    auto halfBlue = testing::makeFbo({4, 4}, {0, 0, 255, 128});

    // After a sendFrames, the next draw clears the frame, and further draws composite over it: red
    // followed by transparent stays red.
    server->draw(red, 1.0f, true);
    server->draw(transparent, 1.0f, true);
    manager.sendFrames();
    auto frame = readSent(reader);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(testing::nearColor(frame->at(1, 1), {255, 0, 0, 255}));

    server->draw(red, 1.0f, true);
    server->draw(halfBlue, 1.0f, true);
    manager.sendFrames();
    frame = readSent(reader);
    ASSERT_TRUE(frame);
    // Half blue over red: red 255 * (1 - 128/255) = 127 and blue 128, within a tolerance of 2.
    EXPECT_TRUE(testing::nearColor(frame->at(1, 1), {127, 0, 128, 255}, 2));

    // A new frame starts empty.
    server->draw(transparent, 1.0f, true);
    manager.sendFrames();
    frame = readSent(reader);
    ASSERT_TRUE(frame);
    // The red from the previous frames does not carry over, because the first draw cleared the
    // frame.
    EXPECT_TRUE(testing::nearColor(frame->at(1, 1), {0, 0, 0, 0}));
}

TEST_F(OutputTest, HeldServerNotDrawnSendsItsLastPictureAgain) {
    std::string name = uniqueSenderName("held");
    auto server = manager.getOrCreateServer(foundation::Symbol(name));
    FrameReader reader("Lumatrope " + name);
    // No reader can connect before the first publish.
    manager.sendFrames(); // nothing drawn yet: nothing sent
    EXPECT_FALSE(reader.connect());

    server->draw(testing::makeFbo({4, 2}, {10, 20, 30, 255}), 1.0f, true);
    manager.sendFrames();
    auto first = readSent(reader);
    ASSERT_TRUE(first);
    // Nothing is drawn in between, yet the same picture is published again and read as a new
    // frame.
    manager.sendFrames();
    auto again = readSent(reader);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixels, first->pixels);
}

TEST_F(OutputTest, PreviewIsSentAtItsScaledSizeAndFollowsSizeChanges) {
    std::string name = uniqueSenderName("Monitor 7");
    // Constructed with false, the output publishes at previewSize of each source, so the sent size
    // follows every change of source size.
    SyphonOutput preview(name, false);
    FrameReader reader("Lumatrope " + name);
    struct Case {
        glm::ivec2 source;
        glm::ivec2 sent;
    };
    for (auto [source, sent] :
         {Case{{1920, 1080}, {336, 189}}, Case{{200, 100}, {200, 100}}, Case{{1000, 1}, {336, 1}}}) {
        preview.draw(testing::makeFbo(source, {255, 255, 255, 255}), 1.0f, true);
        manager.sendFrames();
        auto frame = readSent(reader);
        ASSERT_TRUE(frame) << source.x;
        EXPECT_EQ(glm::ivec2(frame->width, frame->height), sent);
        // Checks the centre pixel, which the fitted source covers in every case.
        EXPECT_TRUE(testing::nearColor(frame->at(sent.x / 2, sent.y / 2), {255, 255, 255, 255}));
    }
}

TEST_F(OutputTest, NothingToDrawDrawsNothing) {
    std::string name = uniqueSenderName("empty");
    SyphonOutput output(name, true);
    // A null buffer publishes nothing, so the sender never appears in the list.
    output.draw(nullptr, 1.0f, true);
    manager.sendFrames();
    EXPECT_FALSE(listed("Lumatrope " + name));

    OutputManager* current = OutputManager::getInstance();
    EXPECT_EQ(current, &manager);
}

using OutputWithoutManagerTest = testing::GlTest;

// A handle made while no manager exists stays without a server: a picture drawn through it
// reaches no manager made later.
TEST_F(OutputWithoutManagerTest, AHandleMadeWithoutAManagerPublishesNothing) {
    // Precondition: no manager is alive, so the handle below is made without one.
    ASSERT_EQ(OutputManager::getInstance(), nullptr);
    const std::string name = uniqueSenderName("no manager");
    SyphonOutput output(name, true);
    OutputManager manager;
    output.draw(testing::makeFbo({8, 4}, {255, 255, 255, 255}), 1.0f, true);
    manager.sendFrames();
    // The manager made later has no entry for the handle and publishes nothing for it.
    EXPECT_EQ(manager.getEntryCount(), 0u);
    EXPECT_FALSE(listed("Lumatrope " + name));
}

} // namespace
} // namespace quenlark::lumatrope
