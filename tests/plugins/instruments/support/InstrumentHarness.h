#pragma once

#include "engine/plugins/Instrument.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/Note.h"

#include <memory>
#include <string>
#include <vector>

namespace instruments_testing {

// One instrument made by the registry's maker for a device of a class and version, driven
// as the plug-in manager drives it each frame. The current renderer must exist.
class InstrumentHarness {
  public:
    InstrumentHarness(const std::string& deviceClass, int version);

    // Sets the parameter's values as a device message would (its observers run at once).
    void set(const std::string& name, std::vector<quenlark::foundation::live::DeviceParamValue> values);
    // Note-ons (velocity > 0) and note-offs, all at `state`, as one frame's notes.
    void play(const std::vector<std::pair<int, int>>& notesAndVelocities,
              const quenlark::foundation::live::TransportState& state = {});
    // The per-frame calls (the samplers' decoding, every parameter, update), then render
    // into `target`.
    void renderFrame(const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                     const quenlark::foundation::live::TransportState& state = {},
                     const SidechainTextures& sidechains = {});

    Instrument& instrument() { return *plugin; }
    bool exists() const { return plugin != nullptr; }

  private:
    std::shared_ptr<quenlark::foundation::live::AbletonDeviceRepresentation> device;
    std::shared_ptr<Instrument> plugin;
};

} // namespace instruments_testing
