#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "render/PolygonProcessor.h"

#include <array>
#include <glm/vec2.hpp>
#include <memory>

// Crops the picture to a quadrilateral of four corners. In mask mode the picture inside
// stays in place and the outside turns transparent, through a mask drawn at twice the
// frame's resolution for smooth edges and rebuilt only when a corner or the frame size
// changes; in fill mode the quadrilateral is stretched over the whole frame.
class Crop : public Effect {
  public:
    explicit Crop(const DevicePointer& device);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

    // Corners as fractions of the frame, y from the top.
    enum Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    glm::vec2 getCorner(Corner corner) const { return corners[corner]; }
    bool isFillMode() const { return fillMode; }

  private:
    void setCoordinate(float& stored, float value);
    void renderMask(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                    const std::shared_ptr<quenlark::lumatrope::Fbo>& target);
    void renderFill(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                    const std::shared_ptr<quenlark::lumatrope::Fbo>& target);
    void redrawMask();

    VideoPluginShaderProcessor maskPass;
    VideoPluginShaderProcessor fillPass;
    quenlark::lumatrope::PolygonProcessor polygonPass;
    std::array<glm::vec2, 4> corners{glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(1, 1)};
    std::shared_ptr<quenlark::lumatrope::Fbo> mask;
    bool cornersChanged = false;
    bool fillMode = false;
};
