#pragma once

#include "media/outputs/OutputServer.h"
#include "render/BlendProcessor.h"
#include "render/Fbo.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace quenlark::lumatrope {

// A device's handle on a published picture: the server of its name from the
// OutputManager, drawn at full size or, for previews, scaled down to at most 336 pixels
// on the longer side.
class SyphonOutput {
  public:
    static constexpr int previewLongerSide = 336;

    // Without an OutputManager the handle has no server and draws nothing.
    SyphonOutput(const std::string& name, bool fullSize);

    void draw(const std::shared_ptr<Fbo>& source, float opacity, bool keepAlpha);

    // The preview's size for a source: scaled to 336 pixels on the longer side when it is
    // longer, each side truncated and at least 1.
    static glm::ivec2 previewSize(glm::ivec2 sourceSize);
    // Where the source goes in a preview of `previewSize`: fitted keeping its aspect ratio
    // and centred, {x0, y0, x1, y1} from the lower left.
    static glm::vec4 fitRect(glm::ivec2 sourceSize, glm::ivec2 previewSize);

  private:
    std::shared_ptr<OutputServer> server;
    std::shared_ptr<Fbo> previewFbo;
    std::unique_ptr<BlendProcessor> previewBlend;
    bool fullSize;
};

} // namespace quenlark::lumatrope
