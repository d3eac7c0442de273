#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/crop/CropMapGeometry.h"

#include <cmath>
#include <memory>

// The corner pin: a quadrilateral of four corners and an offset, and three mappings by
// "type": 0 crops to it and continues its content outside by the wrap mode, 1 squeezes
// the picture into it bilinearly (or stretches it over the frame), 2 places the picture
// into it in perspective (or the inverse) with a fade towards the horizon.
class CropMap : public Effect {
  public:
    explicit CropMap(const DevicePointer& device);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

    const CropMapQuad& getQuad() const { return quad; }
    const Homography& getHomography() const { return homography; }
    // How many of the quadrilateral's corners turn clockwise: 0 for a convex one in its
    // natural orientation, 4 mirrored, 1 or 3 concave, 2 crossed.
    int clockwiseCornerCount() const;

  private:
    bool readCornerParameter(const quenlark::foundation::Symbol& name,
                             const quenlark::foundation::live::DeviceParam& parameter, int version);
    void solve();
    void renderCrop(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                    const std::shared_ptr<quenlark::lumatrope::Fbo>& target);
    void renderBilinear(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                        const std::shared_ptr<quenlark::lumatrope::Fbo>& target);
    void renderPerspective(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                           const std::shared_ptr<quenlark::lumatrope::Fbo>& target);
    // One bilinear draw; the frame factor's uniforms of the pass.
    struct BilinearDraw {
        float feather;
        int fill;
        int wrap;
        int warp;
        int invert;
    };
    void drawBilinear(VideoPluginShaderProcessor& pass, const BilinearDraw& draw,
                      const std::shared_ptr<quenlark::lumatrope::Fbo>& input,
                      const std::shared_ptr<quenlark::lumatrope::Fbo>& target);
    float shaderFeather() const { return feather * std::abs(feather); }

    VideoPluginShaderProcessor perspectivePass;
    VideoPluginShaderProcessor bilinearPass;
    VideoPluginShaderProcessor secondBilinearPass;
    std::shared_ptr<quenlark::lumatrope::Fbo> intermediate;
    float feather = 0.0f;
    int wrap = 0;
    int invert = 0;
    int type = 0;
    CropMapQuad quad;
    Homography homography;
};
