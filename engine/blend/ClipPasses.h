#pragma once

#include "engine/blend/StretchRect.h"
#include "render/BlendProcessor.h"
#include "render/Fbo.h"
#include "render/ShaderProcessor.h"
#include "render/Texture.h"

#include <memory>

// Draws a frame (an audio track's clip, a live input) into a picture: placed by its
// stretch mode through a plain copy, or through the rotating pass when it is turned. Needs
// the GL context current from construction on. Message thread only.
class ClipPasses {
  public:
    ClipPasses();

    ClipPasses(const ClipPasses&) = delete;
    ClipPasses& operator=(const ClipPasses&) = delete;

    // Replaces the target's content: cleared without a frame; the frame turned by
    // `quarterTurns` (any value but 0) fitted, filled, stretched or at native size by
    // `stretchMode`; the frame placed in its stretchRect when it is not turned.
    void draw(const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
              const std::shared_ptr<quenlark::lumatrope::Texture>& frame, int quarterTurns,
              StretchMode stretchMode);

  private:
    void drawTurned(const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                    const std::shared_ptr<quenlark::lumatrope::Texture>& frame, int quarterTurns,
                    StretchMode stretchMode);

    quenlark::lumatrope::BlendProcessor copyPass;
    quenlark::lumatrope::ShaderProcessor rotatePass;
};
