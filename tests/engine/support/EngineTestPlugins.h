#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/Instrument.h"
#include "foundation/live/plugins/PluginManager.h"
#include "render/ShaderProcessor.h"

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine_testing {

// What the test plug-ins did, in order, for tests to read back. Process-wide; tests clear
// it first.
struct RenderLogEntry {
    std::uint64_t deviceId;
    // The colour at the middle of the "input" sidechain when the plug-in rendered; empty
    // when it named none or the tap did not exist.
    std::optional<glm::vec4> sidechain;
};
std::vector<RenderLogEntry>& renderLog();
// The ids of the devices that rendered, in order.
std::vector<std::uint64_t> renderedDevices();

// The transport events that reached test plug-ins and test track renderers, in order, as
// "<who> <id> <event>" ("device 11 started", "track 3 tempo"). Process-wide; tests clear it
// first.
std::vector<std::string>& transportLog();

// An instrument that fills its picture with its "colour" parameter (r, g, b, a; default
// opaque white). Class "solid", version 1.
class SolidColourInstrument : public Instrument {
  public:
    explicit SolidColourInstrument(const DevicePointer& device);
    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState&,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

  private:
    glm::vec4 colour{1.0f};
    quenlark::lumatrope::ShaderProcessor pass;
};

// An effect that adds its "add" parameter (r, g, b, a; default 0) to every pixel of its
// source. A "sidechain" parameter (track id, tap name) names the tap its "input" reads.
// Logs each render and each transport event. Class "addConstant", version 1.
class AddConstantEffect : public Effect {
  public:
    explicit AddConstantEffect(const DevicePointer& device);
    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void transportStarted(const quenlark::foundation::live::TransportState&) override;
    void transportStopped(const quenlark::foundation::live::TransportState&) override;
    void transportJumped(const quenlark::foundation::live::TransportState&) override;
    void render(const quenlark::foundation::live::TransportState&,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

  private:
    void logTransport(const char* event) const;

    glm::vec4 offset{0.0f};
    quenlark::lumatrope::ShaderProcessor pass;
};

// The add-constant effect with its always-active flag set, as a recorder has: its chain
// renders even when silent. Class "alwaysOn", version 1.
class AlwaysActiveEffect : public AddConstantEffect {
  public:
    explicit AlwaysActiveEffect(const DevicePointer& device);
};

// An effect that scribbles over its target and then throws. Class "throwing", version 1.
class ThrowingEffect : public Effect {
  public:
    using Effect::Effect;
    void render(const quenlark::foundation::live::TransportState&,
                const std::shared_ptr<quenlark::lumatrope::Fbo>&,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target, const SidechainTextures&) override;
};

// The stages of the solid colour instrument ("uColour") and the add-constant effect ("tex0",
// "uAdd"), for drawing the same passes without the plug-ins.
extern const char* const testVertexSource;
extern const char* const solidFragmentSource;
extern const char* const addFragmentSource;

// Registers the four classes above under their class texts, version 1.
void registerTestPlugins(quenlark::foundation::PluginManager& manager);

} // namespace engine_testing
