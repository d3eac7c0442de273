#pragma once

#include "engine/plugins/Instrument.h"
#include "foundation/live/model/AdsrDeprecated.h"
#include "render/PolygonProcessor.h"

#include <map>
#include <memory>

// The rectangle of one note number in the older squares instrument, with the settings
// and cell size of its note-on.
struct DeprecatedSquare {
    std::shared_ptr<quenlark::foundation::live::Note> note;
    bool opacityEnabled = false;
    bool scaleEnabled = false;
    int scaleDirection = 0;
    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    std::shared_ptr<quenlark::foundation::AdsrDeprecated> opacityEnvelope;
    std::shared_ptr<quenlark::foundation::AdsrDeprecated> scaleEnvelope;
};

// The older squares instrument ("squares" 2): one white rectangle per note number in a
// grid counted from a note offset, without wrapping or aspect correction. A note-on
// replaces the square its number had.
class DeprecatedSquares : public Instrument {
  public:
    using Instrument::Instrument;

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void processNotes(const quenlark::foundation::live::TransportState& state,
                      const NoteList& notes) override;
    void transportStarted(const quenlark::foundation::live::TransportState& state) override;
    void transportJumped(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

  private:
    struct EnvelopeSettings {
        float attack = 0.0f, decay = 0.0f, sustain = 1.0f, release = 0.0f;
    };

    void startSquare(const std::shared_ptr<quenlark::foundation::live::Note>& note);
    void drawSquare(const std::shared_ptr<quenlark::lumatrope::Fbo>& target, int note,
                    DeprecatedSquare& square, const quenlark::foundation::live::TransportState& transport);
    static bool isDone(DeprecatedSquare& square, const quenlark::foundation::live::TransportState& transport);

    quenlark::lumatrope::PolygonProcessor rectangles;
    int rows = 1;
    int columns = 1;
    float height = 1.0f;
    float width = 1.0f;
    std::map<int, std::shared_ptr<DeprecatedSquare>> squares;
    int noteOffset = 60;
    EnvelopeSettings opacitySettings;
    bool opacityEnabled = false;
    int scaleDirection = 2;
    EnvelopeSettings scaleSettings;
    bool scaleEnabled = false;
};
