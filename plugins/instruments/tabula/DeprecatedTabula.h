/*
 * Declares the older Tabula instrument. Its parameter changes arrive through parameterChanged and
 * a static name-to-handler table, rather than through listeners bound at construction. Its voices
 * feed a TabulaTable each frame, which render uploads and draws through the shader pass.
 */
#pragma once

#include "engine/plugins/Instrument.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/GaussianBlurPass.h"
#include "plugins/instruments/tabula/TabulaEnvelopeTimes.h"
#include "plugins/instruments/tabula/TabulaTable.h"
#include "plugins/instruments/voices/VoiceBank.h"

// The first Tabula instrument ("Tabula" 1): the colour table of the newer one with its
// parameters read every frame, stronger unsquared weights, and a shader that always draws
// (opaque over a sidechain picture).
class DeprecatedTabula : public Instrument {
  public:
    explicit DeprecatedTabula(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void processNotes(const quenlark::foundation::live::TransportState& state,
                      const NoteList& notes) override;
    void transportStarted(const quenlark::foundation::live::TransportState& state) override;
    void transportJumped(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

    // Read access to the table as filled by the latest render.
    const TabulaTable& getTable() const { return table; }

  private:
    using Handler = void (*)(DeprecatedTabula&, quenlark::foundation::live::DeviceParam&);

    // The shared table of parameter names and handlers, built on the first call.
    static const std::vector<std::pair<quenlark::foundation::Symbol, Handler>>& handlers();
    void updateOpacityTimes();
    void updateNoteWidthTimes();
    void setSidechainParameter(const quenlark::foundation::live::DeviceParam& parameter);
    void fillTable();

    VoiceBank voices;
    GaussianBlurPass sidechainBlur;
    // Chooses render's black fallback for a missing sidechain picture and is also sent to the
    // shader.
    bool useSidechain = false;
    float sidechainBrightness = 1.0f;
    float sidechainSaturation = 1.0f;
    // Cubed and scaled in render to give the blur size.
    float sidechainBlurAmount = 0.0f;
    VideoPluginShaderProcessor pass;
    bool useMilliseconds = false;
    TabulaTable table;
    TabulaBandLayout layout;
    // Multiplies every voice's width envelope value when the table is filled.
    float noteWidth = 1.0f;
    TabulaEnvelopeTimes opacityTimes;
    TabulaEnvelopeTimes noteWidthTimes;
    float brightnessMix = 0.0f;
    float colourMix = 0.0f;
    // Passed to TabulaEnvelopeTimes::applyTo along with both envelopes' times.
    float timeMultiplier = 1.0f;
};
