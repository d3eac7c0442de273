#pragma once

#include "render/ShaderProcessor.h"

#include <glm/vec2.hpp>

namespace quenlark::lumatrope {

// Blends a texture, shown at a drawing size and centred, over what a target holds: by
// alpha-plus for mode 1, by add-plus for any other mode. Draws through an intermediate
// frame buffer of the target's size and depth, then copies the result over the target.
// An empty texture or target, or a shader that could not be built, draws nothing.
class BlendAndResizeProcessor {
  public:
    explicit BlendAndResizeProcessor(int mode);

    // At the texture's own size, the base at full strength.
    void draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& texture, float blendAmount);
    // The base at full strength.
    void draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& texture, float blendAmount,
              glm::vec2 drawSize);
    void draw(const std::shared_ptr<Fbo>& target, float baseAmount, const std::shared_ptr<Texture>& texture,
              float blendAmount, glm::vec2 drawSize);

  private:
    ShaderProcessor pass;
    std::shared_ptr<Fbo> intermediate;
};

} // namespace quenlark::lumatrope
