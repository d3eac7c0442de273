#pragma once

#include "engine/plugins/SidechainTextures.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/live/plugins/TrackOutputKey.h"
#include "foundation/util/Symbol.h"
#include "render/Fbo.h"

#include <memory>

// The tap an effect reads when a device names only the track.
quenlark::foundation::Symbol postFxTap();

// The track tap a sidechain parameter names: the track id as its first value and the tap
// as its second (defaultTap when missing). A track id of 0 or less names no source.
quenlark::foundation::TrackOutputKey
sidechainKeyFromParam(const quenlark::foundation::live::DeviceParam& parameter,
                      quenlark::foundation::Symbol defaultTap);

// The input's image of this frame, or the fallback when the input was not registered or
// its tap was not rendered.
std::shared_ptr<quenlark::lumatrope::Fbo>
getSidechainTexture(const SidechainTextures& sidechains, quenlark::foundation::Symbol inputName,
                    const std::shared_ptr<quenlark::lumatrope::Fbo>& fallback);
