#pragma once

#include "render/Texture.h"

#include <memory>

namespace quenlark::lumatrope::testing {

// A texture that stands for a decoded frame where no GL is needed.
class FakeTexture : public Texture {
  public:
    FakeTexture() : Texture(TextureFormat{}) {}
    int getWidth() const override { return 1; }
    int getHeight() const override { return 1; }
    glm::ivec2 getSize() const override { return {1, 1}; }
    glm::ivec4 getBounds() const override { return {0, 0, 1, 1}; }
    TexCoordRect getTexCoords() const override { return {}; }
};

inline std::shared_ptr<Texture> makeFakeTexture() {
    return std::make_shared<FakeTexture>();
}

} // namespace quenlark::lumatrope::testing
