#pragma once

#include "render/BlendProcessorImpl.h"

namespace quenlark::lumatrope {

// Draws a texture into a rectangle of a target with one of three fixed blend functions
// and an opacity. An empty texture or target draws nothing.
class BlendProcessor {
  public:
    // Made by the current renderer. Without one, writes the error to the console and draws nothing.
    explicit BlendProcessor(BlendProcessorMode mode);
    ~BlendProcessor();

    BlendProcessor(const BlendProcessor&) = delete;
    BlendProcessor& operator=(const BlendProcessor&) = delete;

    // rect is {x0, y0, x1, y1} in target pixels, origin at the lower left.
    void draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& texture, float opacity,
              glm::vec4 rect);

  private:
    std::unique_ptr<BlendProcessorImpl> impl;
};

} // namespace quenlark::lumatrope
