#pragma once

#include "engine/plugins/SidechainTextures.h"
#include "engine/plugins/VideoPlugin.h"
#include "foundation/live/model/TransportState.h"
#include "render/Fbo.h"

#include <memory>

// A plug-in of a device chain that turns the image coming down the chain into its own.
class Effect : public VideoPlugin {
  public:
    using VideoPlugin::VideoPlugin;

    // Reads `source` and leaves its complete output in `target`.
    virtual void render(const quenlark::foundation::live::TransportState& transport,
                        const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                        const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                        const SidechainTextures& sidechains) = 0;
};
