/*
 * Keeps one server for the master and a vector of return servers whose index matches the return
 * track's index. Each server is made through the manager on first need and reused on later frames.
 * drawReturns resizes the vector to the current number of return tracks, capped at
 * maxReturnOutputs, so servers of tracks that went away are released.
 */
#include "app/tick/SharedOutputs.h"

#include "engine/mixing/Opacity.h"

#include <algorithm>

namespace quenlark::lumatrope {

// Index i names the server of return track i.
const std::array<foundation::Symbol, SharedOutputs::maxReturnOutputs>& SharedOutputs::returnOutputNames() {
    static const std::array<foundation::Symbol, maxReturnOutputs> names{
        foundation::Symbol("Return A"), foundation::Symbol("Return B"), foundation::Symbol("Return C"),
        foundation::Symbol("Return D"), foundation::Symbol("Return E"), foundation::Symbol("Return F"),
        foundation::Symbol("Return G"), foundation::Symbol("Return H"), foundation::Symbol("Return I"),
        foundation::Symbol("Return J"), foundation::Symbol("Return K"), foundation::Symbol("Return L")};
    return names;
}

void SharedOutputs::drawMain(OutputManager& manager, const std::shared_ptr<Fbo>& picture, float opacity,
                             bool keepAlpha) {
    static const foundation::Symbol mainName("Main");
    // The server is made even when the picture is null, so the sender exists from the first frame
    // the setting is on.
    if (mainOutput == nullptr)
        mainOutput = manager.getOrCreateServer(mainName);
    if (picture != nullptr)
        mainOutput->draw(picture, opacity, keepAlpha);
}

void SharedOutputs::drawReturns(OutputManager& manager, const foundation::live::LiveState& state,
                                const RenderCache& renderCache, bool keepAlpha) {
    const auto& returnTracks = state.getReturnTracks();
    const std::size_t count = std::min(returnTracks.size(), maxReturnOutputs);
    // Shrinking drops the servers past the new count, and growing adds empty slots that the loop
    // fills.
    returnOutputs.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        auto& output = returnOutputs[index];
        if (output == nullptr)
            output = manager.getOrCreateServer(returnOutputNames()[index]);
        const auto& track = returnTracks[index];
        if (track == nullptr)
            continue;
        // A track with no buffer in the render cache this frame keeps its server but draws nothing
        // into it.
        if (const auto buffer = renderCache.getTrackBuffer(track->getId()))
            output->draw(buffer->getCurrent(), getTrackOpacity(*track), keepAlpha);
    }
}

} // namespace quenlark::lumatrope
