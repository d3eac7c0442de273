#pragma once

#include "engine/plugins/SidechainTextures.h"
#include "engine/plugins/VideoPlugin.h"
#include "foundation/live/model/TransportState.h"
#include "render/Fbo.h"

#include <memory>

// A plug-in that draws a MIDI track's picture from the notes it receives.
class Instrument : public VideoPlugin {
  public:
    using VideoPlugin::VideoPlugin;

    // Leaves the complete picture in `target`.
    virtual void render(const quenlark::foundation::live::TransportState& transport,
                        const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                        const SidechainTextures& sidechains) = 0;
};
