#pragma once

#include "engine/plugins/Effect.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace effects_testing {

// The picture size of the effects' tests: small, and not square.
inline constexpr glm::ivec2 frameSize{64, 36};

using ParamSetting = std::pair<std::string, std::vector<quenlark::foundation::live::DeviceParamValue>>;

// One effect made by the registry's maker for a device of a class and version, driven as
// the plug-in manager drives it each frame. The current renderer must exist.
class EffectHarness {
  public:
    // `row` picks among registrations of the same key: 1 makes the one that never stands.
    EffectHarness(const std::string& deviceClass, int version, const std::vector<ParamSetting>& settings = {},
                  int row = 0);

    // Sets the parameter's values as a device message would (its observers run at once).
    void set(const std::string& name, std::vector<quenlark::foundation::live::DeviceParamValue> values);
    // The per-frame calls (sidechains emptied, every parameter, update), then render, all
    // with the transport snapshot given.
    void renderFrame(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                     const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                     const SidechainTextures& sidechains = {},
                     const quenlark::foundation::live::TransportState& state = {});

    Effect& effect() { return *plugin; }
    std::shared_ptr<quenlark::foundation::live::DeviceParam> param(const std::string& name);
    bool exists() const { return plugin != nullptr; }

  private:
    std::shared_ptr<quenlark::foundation::live::AbletonDeviceRepresentation> device;
    std::shared_ptr<Effect> plugin;
};

} // namespace effects_testing
