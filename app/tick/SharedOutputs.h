#pragma once

#include "engine/frame/RenderCache.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/Track.h"
#include "foundation/util/Symbol.h"
#include "media/outputs/OutputManager.h"
#include "media/outputs/OutputServer.h"

#include <array>
#include <memory>
#include <vector>

namespace quenlark::lumatrope {

// The master picture and the return tracks' pictures published to other programs: the
// sender "Main", and one sender per return track, "Return A" to "Return L" (at most 12).
// Senders are made on the first frame that draws them and let go when their setting is
// off. Message thread only, with the GL context current.
class SharedOutputs {
  public:
    static constexpr std::size_t maxReturnOutputs = foundation::live::Track::sendCount;
    static const std::array<foundation::Symbol, maxReturnOutputs>& returnOutputNames();

    // Draws the master's picture into "Main" (a missing picture draws nothing).
    void drawMain(OutputManager& manager, const std::shared_ptr<Fbo>& picture, float opacity, bool keepAlpha);
    void dropMain() { mainOutput.reset(); }

    // One sender for each of the first 12 return tracks, each drawn with its own track's
    // opacity; a return track without a picture this frame is skipped.
    void drawReturns(OutputManager& manager, const foundation::live::LiveState& state,
                     const RenderCache& renderCache, bool keepAlpha);
    void dropReturns() { returnOutputs.clear(); }

    bool hasMain() const { return mainOutput != nullptr; }
    std::size_t getReturnCount() const { return returnOutputs.size(); }

  private:
    std::shared_ptr<OutputServer> mainOutput;
    std::vector<std::shared_ptr<OutputServer>> returnOutputs;
};

} // namespace quenlark::lumatrope
