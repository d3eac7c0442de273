#pragma once

#include "engine/plugins/SidechainTextures.h"
#include "foundation/live/plugins/Plugin.h"
#include "render/Fbo.h"

#include <glm/vec2.hpp>
#include <memory>

// The base of every plug-in that draws. While at least one exists, the process holds two
// shared frame buffers at the render size for inputs that are missing: a placeholder that
// stays opaque black and a black one that is transparent.
class VideoPlugin : public quenlark::foundation::Plugin {
  public:
    // Makes the shared buffers (10 x 10) when this is the only plug-in; the renderer and
    // its context must exist.
    explicit VideoPlugin(const DevicePointer& pluginDevice);
    // Releases the shared buffers with the last plug-in; holders of a copy keep theirs.
    ~VideoPlugin() override;

    // Empty while no plug-in exists.
    static std::shared_ptr<quenlark::lumatrope::Fbo> getPlaceholderTexture();
    static std::shared_ptr<quenlark::lumatrope::Fbo> getBlackTexture();
    // Once per frame, before any track renders: remakes the shared buffers at a new size.
    static void updatePlaceholderTextures(glm::ivec2 renderSize);

    // The tap read by each sidechain input, looked up in this frame's taps; creates nothing.
    SidechainTextures getSidechainTextures(const TapBuffers& taps) const;
};
