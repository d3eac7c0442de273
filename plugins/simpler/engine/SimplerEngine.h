#pragma once

#include "plugins/simpler/assets/SimplerAsset.h"
#include "plugins/simpler/settings/SimplerEngineProperties.h"
#include "plugins/simpler/voices/SimplerClassicVoice.h"
#include "plugins/simpler/voices/SimplerFadingVoice.h"

#include "render/BlendAndResizeProcessor.h"
#include "render/Fbo.h"
#include "render/ShaderProcessor.h"

#include <memory>
#include <vector>

namespace quenlark::lumatrope {

// The most classic voices a sampler makes, whatever its device asks for.
inline constexpr std::int64_t maxSimplerVoices = 128;

// The texture provider factory for an asset: still images load once, videos are decoded
// into memory for the region {start, end}; none for an asset that provides no frames.
std::shared_ptr<SimplerTextureProviderFactory>
createTextureProviderFactory(const std::shared_ptr<SimplerAsset>& asset, std::pair<int, int> region);

// The playing part of a sampler: routes the frame's notes to the voices of the current
// playback mode and blends their pictures over a target. Render thread only, with the GL
// context current.
class SimplerEngine {
  public:
    SimplerEngine(const std::shared_ptr<SimplerAsset>& asset,
                  std::shared_ptr<SimplerEngineProperties> properties);

    // Once per frame, after the frames were decoded: lets the factory keep within its
    // memory budget, and cuts the played region, of the properties and of every voice, to
    // the frames the factory keeps. True when the region was cut.
    bool update();
    // Remakes the classic voices when their number changed (0 to 128).
    void updateVoiceCount();
    void updateVoiceEnvelopes();
    // The notes of one frame, in arrival order.
    void processNotes(const std::vector<std::shared_ptr<Note>>& notes);
    // The voices the current playback mode draws, first drawn first.
    std::vector<std::shared_ptr<SimplerVoice>> voicesToDraw() const;
    // Blends the voices over what the target holds, at opacity amount squared.
    void render(const TransportState& transport, const std::shared_ptr<Fbo>& target);
    void stopAllVoices();
    void stopVoicesStartedDuringPlayback();

    // A note-on at the velocity opacity by velocity gives it; note-offs as they are.
    std::shared_ptr<Note> applyVelocityOpacity(const std::shared_ptr<Note>& note) const;
    // The classic voice for a note-on, over the sorted list; none without voices.
    std::shared_ptr<SimplerClassicVoice> findClassicVoice(const Note& note) const;

    const std::shared_ptr<SimplerTextureProviderFactory>& getFactory() const { return factory; }
    const std::vector<std::shared_ptr<SimplerClassicVoice>>& getClassicVoices() const {
        return classicVoices;
    }
    const std::shared_ptr<SimplerOneShotVoice>& getOneShotVoice() const { return oneShotVoice; }
    const std::shared_ptr<SimplerSliceVoice>& getSliceVoice() const { return sliceVoice; }

  private:
    bool cutRegionToKeptFrames();
    void sortClassicVoices();
    void routeToFadingVoice(SimplerFadingVoice& voice, const std::shared_ptr<Note>& note);
    void routeToClassicVoices(const std::shared_ptr<Note>& note);
    template <typename Predicate>
    void stopVoices(Predicate shouldStop);
    void drawVoice(SimplerVoice& voice, const TransportState& transport, const std::shared_ptr<Fbo>& target);
    void drawRotated(const std::shared_ptr<Texture>& texture, float opacity,
                     const std::shared_ptr<Fbo>& target);

    std::shared_ptr<SimplerTextureProviderFactory> factory;
    BlendAndResizeProcessor alphaResizeBlend{1};
    BlendAndResizeProcessor addPlusResizeBlend{0};
    ShaderProcessor alphaRotatePass{"pass2.vert", "rotateResizeAlphaBlend.frag"};
    ShaderProcessor addPlusRotatePass{"pass2.vert", "rotateResizeAddPlusBlend.frag"};
    std::shared_ptr<Fbo> scratch;
    std::shared_ptr<SimplerEngineProperties> properties;
    std::shared_ptr<SimplerSliceVoice> sliceVoice;
    std::shared_ptr<SimplerOneShotVoice> oneShotVoice;
    std::vector<std::shared_ptr<SimplerClassicVoice>> classicVoices;
};

} // namespace quenlark::lumatrope
