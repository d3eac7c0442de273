#pragma once

#include "engine/plugins/Instrument.h"
#include "plugins/effects/common/ParamListeners.h"
#include "plugins/instruments/squares/SquareCell.h"
#include "plugins/instruments/voices/VoiceBank.h"
#include "render/PolygonProcessor.h"

// The squares instrument ("squares" 3 and 4): a white rectangle in a grid cell for every
// sounding note, its opacity following the voice's opacity envelope and its size the size
// envelope. Voices survive a transport start.
class Squares : public Instrument {
  public:
    explicit Squares(const DevicePointer& pluginDevice);
    ~Squares() override;

    void processNotes(const quenlark::foundation::live::TransportState& state,
                      const NoteList& notes) override;
    void transportJumped(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

  private:
    void bindParameters(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel, int version);
    void updateOpacityTimes();
    void updateSizeTimes();
    void setUseMilliseconds(bool milliseconds);
    void drawCell(const std::shared_ptr<quenlark::lumatrope::Fbo>& target, int note, float opacity,
                  float size, glm::vec2 cellSize);

    ParamListeners listeners;
    quenlark::lumatrope::PolygonProcessor rectangles;
    bool useMilliseconds = false;
    float opacityAttackBeats = 0.0f, opacityReleaseBeats = 0.0f;
    float opacityAttackMs = 0.0f, opacityReleaseMs = 0.0f;
    float sizeAttackBeats = 0.0f, sizeReleaseBeats = 0.0f;
    float sizeAttackMs = 0.0f, sizeReleaseMs = 0.0f;
    float height = 1.0f;
    float width = 1.0f;
    VoiceBank voices;
    SquareGrid grid;
    int sizeDirection = 0;
    bool stretchMode = false;
};
