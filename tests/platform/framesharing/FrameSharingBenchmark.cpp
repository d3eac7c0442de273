// Publishing and receiving one 1920 x 1080 RGBA frame, per frame, beside a plain memcpy of
// the same bytes: through GL (read-back, copy in, upload) and through memory alone.
#include "platform/framesharing/FrameReader.h"
#include "platform/framesharing/FrameReceiver.h"
#include "platform/framesharing/FrameSender.h"
#include "platform/framesharing/FrameWriter.h"
#include "tests/platform/framesharing/ChildProcess.h"
#include "tests/platform/gl/GlTestContext.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace quenlark::platform;
using Clock = std::chrono::steady_clock;

constexpr int width = 1920;
constexpr int height = 1080;
// 1920 * 1080 * 4 = 8,294,400 bytes per frame.
constexpr std::size_t frameBytes = std::size_t{width} * height * 4;

// Median milliseconds of one call over rounds that alternate between the two, so that load
// from elsewhere weighs on both alike.
std::pair<double, double> timeAlternating(const std::function<void()>& first,
                                          const std::function<void()>& second) {
    // 15 rounds of 10 calls each. With an odd count, the median is element 7 of the sorted times.
    constexpr int rounds = 15;
    constexpr int callsPerRound = 10;
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    auto timeRound = [](const std::function<void()>& work) {
        auto start = Clock::now();
        for (int i = 0; i < callsPerRound; ++i)
            work();
        // Each round gives the mean milliseconds of one call.
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / callsPerRound;
    };
    // One untimed round of each comes first, so setup and first-touch costs stay out of the
    // figures.
    timeRound(first);
    timeRound(second);
    for (int round = 0; round < rounds; ++round) {
        firstTimes.push_back(timeRound(first));
        secondTimes.push_back(timeRound(second));
    }
    std::sort(firstTimes.begin(), firstTimes.end());
    std::sort(secondTimes.begin(), secondTimes.end());
    return {firstTimes[rounds / 2], secondTimes[rounds / 2]};
}

void report(const char* label, double shared, double baseline) {
    std::printf("%-34s %8.3f ms/frame (%6.1f fps)   memcpy %6.3f ms (%6.1f fps)   ratio %.2fx\n", label,
                shared, 1000.0 / shared, baseline, 1000.0 / baseline, shared / baseline);
}

} // namespace

int main() {
    std::vector<std::uint8_t> source(frameBytes);
    std::vector<std::uint8_t> destination(frameBytes);
    for (std::size_t i = 0; i < frameBytes; ++i)
        source[i] = static_cast<std::uint8_t>(i * 7);
    auto memcpyFrame = [&] { std::memcpy(destination.data(), source.data(), frameBytes); };

    std::string name = framesharing::testing::uniqueSenderName("benchmark");
    {
        // The memory writer and reader end with this scope, before the GL sender takes the same
        // name. A second live writer of one name sends nothing.
        framesharing::FrameWriter writer(name);
        framesharing::FrameReader reader(name);
        int value = 0;
        auto publishAndRead = [&] {
            // Changing the first byte on each call gives every publish different contents.
            source[0] = static_cast<std::uint8_t>(++value);
            writer.publish(source.data(), width, height, width * 4, false);
            reader.read([&](const std::byte* rows, const framesharing::FrameLayout&) {
                std::memcpy(destination.data(), rows, frameBytes);
            });
        };
        auto [shared, baseline] = timeAlternating(publishAndRead, memcpyFrame);
        report("memory: copy in + copy out", shared, baseline);
    }

    if (!gl::GlTestContext::get().makeCurrent()) {
        std::printf("no GL context: the GL figures are left out\n");
        return 0;
    }
    GLuint texture = 0;
    GLuint received = 0;
    for (GLuint* name_ : {&texture, &received}) {
        glGenTextures(1, name_);
        glBindTexture(GL_TEXTURE_2D, *name_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, source.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    framesharing::FrameSender sender;
    sender.setSenderName(name.c_str());
    framesharing::FrameReceiver receiver;
    receiver.setActiveSender(name.c_str());
    auto sendAndReceive = [&] {
        sender.sendTexture(texture, GL_TEXTURE_2D, width, height, true, 0);
        receiver.receiveTexture(received, GL_TEXTURE_2D, false, 0);
        // glFinish waits until the GL work is done, so the time covers that work and not just
        // queuing it.
        glFinish();
    };
    // One untimed call first keeps any first-call setup out of the measured rounds.
    sendAndReceive();
    auto [shared, baseline] = timeAlternating(sendAndReceive, memcpyFrame);
    report("GL: read-back + copy in + upload", shared, baseline);
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &received);
    return 0;
}
