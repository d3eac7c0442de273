/*
 * Runs the per-frame work. update() serves the link timer, the sticky pointers, incoming OSC and
 * the console expiry, and publishes frame statistics every half second at most. render() counts
 * every frame, clamps the render size to what the graphics can hold, renders the live set through
 * the engine and feeds the shared outputs. draw() copies the master track's buffer into a window's
 * target through the output passes. Without a renderer, live state or master track, the render
 * steps are skipped.
 */
#include "app/application/Lumatrope.h"

#include "app/tick/StatusReport.h"
#include "engine/mixing/Opacity.h"
#include "foundation/diagnostics/Console.h"
#include "foundation/util/StickyWeakPointerBase.h"
#include "foundation/util/TimeSource.h"
#include "plugins/simpler/textures/SimplerTextureBuffer.h"
#include "render/OpenGLFbo.h"
#include "render/Renderer.h"

#include <fmt/format.h>

namespace quenlark::lumatrope {

namespace {

constexpr double statisticsInterval = 0.5;

} // namespace

void Lumatrope::update() {
    const double now = foundation::currentTimeSeconds();
    if (linkService)
        linkService->served(now);
    foundation::StickyWeakPointerBase::update(now);
    getConnection().processIncomingOsc(this);
    foundation::Console::removeExpiredMessages();
    // The comparison is strict, so the statistics are published only once more than 0.5 s has
    // passed. Because lastStatisticsTime starts at 0, the first call always publishes.
    if (now - lastStatisticsTime > statisticsInterval)
        publishStatistics(now);
}

void Lumatrope::publishStatistics(double now) {
    const float average = frameStatistics.getAverageFps();
    // The range comes back longest first: minimumFrameTime gets the shortest frame and
    // maximumFrameTime the longest.
    const auto [longest, shortest] = frameStatistics.getFrameTimeRange();
    settings.averageFps.value = average;
    settings.averageFps.notify();
    settings.minimumFrameTime.value = shortest;
    settings.minimumFrameTime.notify();
    settings.maximumFrameTime.value = longest;
    settings.maximumFrameTime.notify();
    auto& connection = getConnection();
    if (const auto state = connection.getLiveState())
        sendFrameStatus(*state, connection, average, longest, static_cast<int>(connection.getStatus()));
    lastStatisticsTime = now;
}

void Lumatrope::render(glm::ivec2 windowSize) {
    auto* renderer = Renderer::getInstance();
    if (renderer != nullptr)
        renderer->beginFrame();
    // Frames are recorded even without a renderer, so the statistics still count them.
    frameStatistics.recordFrame();
    if (renderer == nullptr)
        return;
    const glm::ivec2 renderSize = limitRenderSize(getRenderSize(*this, windowSize));
    // Frames smaller than the engine renders are counted but not rendered.
    if (renderSize.x < LiveEngine::minimumRenderSide || renderSize.y < LiveEngine::minimumRenderSide)
        return;
    const auto state = getConnection().getLiveState();
    if (state != nullptr && state->getMasterTrack() != nullptr)
        renderLiveSet(renderSize, *state);
    outputManager.sendFrames();
}

// A hand-edited size beyond what the graphics can hold would give incomplete frame
// buffers, or exhaust the memory; each new such size is reported once.
glm::ivec2 Lumatrope::limitRenderSize(glm::ivec2 asked) {
    const int largestSide = largestFrameBufferSide();
    const glm::ivec2 fitted = fitRenderSize(asked, largestSide);
    // A size is reported only when it was clamped and differs from the last size reported. Going
    // back and forth between two oversized sizes reports each change again.
    if (fitted != asked && asked != reportedOversize) {
        reportedOversize = asked;
        foundation::Console::write(foundation::ConsoleMessage(
            1,
            fmt::format("The render size {} x {} is larger than the graphics allow ({} on a side): rendering "
                        "at {} x {}",
                        asked.x, asked.y, largestSide, fitted.x, fitted.y)));
    }
    return fitted;
}

void Lumatrope::renderLiveSet(glm::ivec2 renderSize, foundation::live::LiveState& state) {
    const auto transport = state.getTransport().getTransportState();
    // These run in order before the master buffer is read: texture buffers, then plugins, then the
    // engine render.
    SimplerTextureBuffer::updateAll();
    engine.updatePlugins(transport, state);
    engine.render(renderSize, state, transport);

    const auto& master = *state.getMasterTrack();
    if (settings.masterSyphonOut.value) {
        const auto buffer = engine.getRenderCache().getTrackBuffer(master.getId());
        // A missing track buffer is passed on as null.
        sharedOutputs.drawMain(outputManager, buffer ? buffer->getCurrent() : nullptr, outputOpacity(master),
                               settings.syphonAlphaOut.value);
    } else {
        // With the output off, the main picture is dropped from the shared outputs.
        sharedOutputs.dropMain();
    }
    if (settings.returnTracksSyphonOut.value)
        sharedOutputs.drawReturns(outputManager, state, engine.getRenderCache(),
                                  settings.syphonAlphaOut.value);
    else
        sharedOutputs.dropReturns();
}

void Lumatrope::draw(std::shared_ptr<Fbo> target) {
    if (target == nullptr)
        return;
    const auto state = getConnection().getLiveState();
    if (state == nullptr || state->getMasterTrack() == nullptr) {
        // With no set to show, the target is cleared rather than left holding an old frame.
        target->clear();
        return;
    }
    const auto& master = *state->getMasterTrack();
    const auto buffer = engine.getRenderCache().getTrackBuffer(master.getId());
    // With no buffer or no passes, the target is left as it was.
    if (buffer == nullptr || outputPasses == nullptr)
        return;
    outputPasses->draw(buffer->getCurrent(), target, outputOpacity(master),
                       settings.checkerboardBackground.value);
}

float Lumatrope::outputOpacity(const foundation::live::Track& master) const {
    return firstWindowLinksFader() ? getTrackOpacity(master) : 1.0f;
}

} // namespace quenlark::lumatrope
