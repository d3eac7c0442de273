#pragma once

#include "render/Fbo.h"
#include "render/ShaderProcessor.h"

#include <memory>

namespace quenlark::lumatrope {

// Draws a picture into an output window's frame buffer: fitted to the window with its
// aspect ratio kept and centred, opaque black around it; inside, either the colour times
// its alpha times the opacity, made opaque, or the picture (its alpha times the opacity)
// over a checkerboard of 4-pixel squares of brightness 1 and 0.75. Needs the GL context.
class OutputPasses {
  public:
    OutputPasses();

    void draw(const std::shared_ptr<Fbo>& picture, const std::shared_ptr<Fbo>& target, float opacity,
              bool overCheckerboard);

  private:
    ShaderProcessor alphaToOnePass{"pass2.vert", "alphaToOne.frag"};
    ShaderProcessor checkerboardPass{"pass2.vert", "checkerboard.frag"};
};

} // namespace quenlark::lumatrope
