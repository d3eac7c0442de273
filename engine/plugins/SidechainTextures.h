#pragma once

#include "foundation/live/plugins/TrackOutputKey.h"
#include "foundation/util/Symbol.h"
#include "render/Fbo.h"

#include <memory>
#include <unordered_map>

// The frame buffers of the track taps rendered this frame, by track and tap.
using TapBuffers =
    std::unordered_map<quenlark::foundation::TrackOutputKey, std::shared_ptr<quenlark::lumatrope::Fbo>>;

// A plug-in's sidechain inputs by input name, each with the tap it reads this frame; the
// frame buffer is empty when that tap was not rendered.
using SidechainTextures =
    std::unordered_map<quenlark::foundation::Symbol, std::shared_ptr<quenlark::lumatrope::Fbo>>;
