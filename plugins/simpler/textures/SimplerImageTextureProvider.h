#pragma once

#include "plugins/simpler/assets/SimplerAsset.h"
#include "plugins/simpler/textures/SimplerTextureProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::lumatrope {

// A still image: a JPEG or PNG loaded once into a texture, or an SVG document drawn at the
// size each voice asks for. Message thread, with the GL context current.
class SimplerImageTextureProviderFactory : public SimplerTextureProviderFactory {
  public:
    // A file that does not load leaves the factory without picture; nothing is reported.
    explicit SimplerImageTextureProviderFactory(const std::shared_ptr<SimplerAsset>& asset);

    std::shared_ptr<SimplerTextureProvider> createProvider() override;
    // 100 when an image texture was made, else 0 (always 0 for an SVG document).
    int getPercentageLoaded() override { return texture ? 100 : 0; }

  private:
    std::shared_ptr<Texture> texture;
    std::shared_ptr<juce::Drawable> drawable;
};

// One voice's picture of a still image; an SVG document is drawn again whenever the size
// asked for changes.
class SimplerImageTextureProvider : public SimplerTextureProvider {
  public:
    SimplerImageTextureProvider(std::shared_ptr<Texture> imageTexture, std::shared_ptr<juce::Drawable> svg)
        : texture(std::move(imageTexture)), drawable(std::move(svg)) {}

    void reset() override {}
    std::shared_ptr<Texture> getTexture(double time, int frameIndex, double rate, glm::ivec2 targetSize,
                                        const TransportState& transport) override;

  private:
    std::shared_ptr<Texture> texture;
    std::shared_ptr<juce::Drawable> drawable;
};

} // namespace quenlark::lumatrope
