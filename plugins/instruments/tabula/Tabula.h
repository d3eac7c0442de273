#pragma once

#include "engine/plugins/Instrument.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/GaussianBlurPass.h"
#include "plugins/effects/common/ParamListeners.h"
#include "plugins/instruments/tabula/TabulaEnvelopeTimes.h"
#include "plugins/instruments/tabula/TabulaTable.h"
#include "plugins/instruments/voices/VoiceBank.h"

// The Tabula instrument ("Tabula" 2 and 3): paints every sounding note as a band into a
// colour table, placed by pitch between a start and an end note, and shows the table as
// vertical stripes, or uses it to colour a (blurred) sidechain picture by luminance.
class Tabula : public Instrument {
  public:
    explicit Tabula(const DevicePointer& pluginDevice);
    ~Tabula() override;

    void update(const quenlark::foundation::live::TransportState& state) override;
    void processNotes(const quenlark::foundation::live::TransportState& state,
                      const NoteList& notes) override;
    void transportStarted(const quenlark::foundation::live::TransportState& state) override;
    void transportJumped(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

    const TabulaTable& getTable() const { return table; }

  private:
    void bindParameters(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel);
    void bindEnvelopeLevels(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel);
    void updateOpacityTimes();
    void updateNoteWidthTimes();
    bool fillTable();

    ParamListeners listeners;
    VoiceBank voices;
    GaussianBlurPass sidechainBlur;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> sidechainParam;
    bool useSidechain = false;
    float sidechainBrightness = 1.0f;
    float sidechainSaturation = 1.0f;
    float contour = 0.0f;
    VideoPluginShaderProcessor pass;
    bool useMilliseconds = false;
    TabulaTable table;
    TabulaBandLayout layout;
    float noteWidth = 1.0f;
    TabulaEnvelopeTimes opacityTimes;
    TabulaEnvelopeTimes noteWidthTimes;
    float brightnessMix = 0.0f;
    float colourMix = 0.0f;
    float timeMultiplier = 1.0f;
};
