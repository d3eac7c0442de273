#pragma once

#include <glm/vec4.hpp>

#include <memory>

namespace quenlark::lumatrope {

class Fbo;
class Texture;

// How a BlendProcessor combines its texture with the target.
enum class BlendProcessorMode : int {
    Replace = 0, // clears the target, then draws the texture
    Add = 1,     // adds the texture
    Over = 2,    // composites premultiplied: source + (1 - source alpha) * target
};

// What a renderer makes for a BlendProcessor.
class BlendProcessorImpl {
  public:
    virtual ~BlendProcessorImpl() = default;

    // rect is {x0, y0, x1, y1} in target pixels, origin at the lower left.
    virtual void draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& texture,
                      float opacity, glm::vec4 rect) = 0;
};

} // namespace quenlark::lumatrope
