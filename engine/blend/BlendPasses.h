#pragma once

#include "engine/blend/BlendMode.h"
#include "render/Fbo.h"
#include "render/ShaderProcessor.h"

#include <memory>
#include <unordered_map>

namespace quenlark::lumatrope {

// The engine's mixing step: one pass per blend mode and the 8-bit scratch frame buffer
// every blend draws into. Every mix of the engine (a track into the master, a child into
// its group, a send into a return, a rack chain into its rack) is one call of `blend`.
// Message thread only, with the GL context current.
class BlendPasses {
  public:
    // Makes the pass of every mode, in order, from "pass.vert" and the mode's fragment
    // stage. A mode that has a pass keeps it, so calling this again changes nothing. A
    // stage that cannot be built (the console says why) leaves its mode without a pass.
    void createBlendShaders();

    // Takes the pass for the mode unless the mode already has one or the pass cannot
    // draw; true when taken.
    bool addPass(BlendMode mode, std::unique_ptr<ShaderProcessor> pass);

    // The mode's pass, or null.
    ShaderProcessor* findPass(BlendMode mode) const;

    // Replaces the destination's picture by the source mixed into it with the mode and
    // the weight (as usableWeight makes it: clamped to [0, 1], 0 when not finite). The pass
    // draws into the scratch, which is then copied over the destination, so the result has
    // 8 bits per channel in [0, 1] whatever the destination's depth. A mode without a pass
    // copies the source over the destination, weight ignored.
    void blend(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& destination, float weight,
               BlendMode mode);

  private:
    std::unordered_map<BlendMode, std::unique_ptr<ShaderProcessor>> passes;
    std::shared_ptr<Fbo> scratch;
};

} // namespace quenlark::lumatrope
