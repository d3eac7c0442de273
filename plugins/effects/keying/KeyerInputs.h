#pragma once

#include "engine/plugins/SidechainTextures.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/live/plugins/Plugin.h"
#include "foundation/util/Symbol.h"
#include "render/Fbo.h"
#include "render/ShaderProcessor.h"

#include <memory>

// The inputs the keyers share: a background track (transparent black without one) and a
// fill track (the picture itself without one).
namespace keyer_inputs {

quenlark::foundation::Symbol background();
quenlark::foundation::Symbol fill();

// Registers the tracks a keyer parameter names: "sidechains" (background id, fill id, each
// registered when above 0, or when not 0 with `negativeIdsCount`), or "fillSidechain" and
// "backSidechain" (track and tap). True when the name was one of them.
bool registerFromParameter(quenlark::foundation::Plugin& plugin, const quenlark::foundation::Symbol& name,
                           const quenlark::foundation::live::DeviceParam& parameter, bool negativeIdsCount);

// Binds the matte ("tex0"), this frame's background ("tex1") and fill ("tex2") to a key
// pass and draws it into the target.
void drawKey(quenlark::lumatrope::ShaderProcessor& pass,
             const std::shared_ptr<quenlark::lumatrope::Fbo>& matte,
             const std::shared_ptr<quenlark::lumatrope::Fbo>& source, const SidechainTextures& sidechains,
             const std::shared_ptr<quenlark::lumatrope::Fbo>& target);

} // namespace keyer_inputs
