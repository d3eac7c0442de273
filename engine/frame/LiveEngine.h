#pragma once

#include "engine/blend/BlendMode.h"
#include "engine/blend/BlendPasses.h"
#include "engine/frame/RenderCache.h"
#include "engine/mixing/MixRules.h"
#include "engine/plugins/DoubleBuffer.h"
#include "engine/tracks/LiveTrackBase.h"
#include "foundation/live/LiveEngineBase.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/Chain.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/Track.h"
#include "foundation/live/model/TransportState.h"
#include "foundation/live/plugins/TrackOutputKey.h"
#include "render/Fbo.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

// Turns the mirrored Live set into a picture once per frame: renders every track that is
// heard or whose tap a plug-in reads (its clip, instrument or children, then its device
// chain), mixes tracks, groups and returns with their weights and blend modes into the
// master, and runs the master's own chain. Owns the plug-in registry and manager (through
// its base), the blend passes, the frame buffers and the per-track renderers.
//
// Message thread only, with the GL context current for everything that draws.
class LiveEngine : public quenlark::foundation::LiveEngineBase {
  public:
    using FboPointer = std::shared_ptr<quenlark::lumatrope::Fbo>;
    using Chain = quenlark::foundation::live::Chain;
    using Device = quenlark::foundation::live::AbletonDeviceRepresentation;
    using LiveState = quenlark::foundation::live::LiveState;
    using Track = quenlark::foundation::live::Track;
    using TrackPointer = std::shared_ptr<Track>;
    using TransportState = quenlark::foundation::live::TransportState;

    // With every registered plug-in class; the connection listens on the first free port
    // the configuration allows.
    explicit LiveEngine(const quenlark::foundation::ConnectionConfig& connectionConfig = {});
    ~LiveEngine() override;

    // Once a GL context is current: the pass of every blend mode.
    void createBlendShaders();
    // Before each frame: plug-ins made, dropped and handed this frame's parameters.
    void updatePlugins(const TransportState& transport, LiveState& state);
    // Drops every plug-in (the Live set was reset, or the program ends).
    void clearPlugins();

    // The smallest side, in pixels, of a frame the engine renders.
    static constexpr int minimumRenderSide = 20;

    // One frame at the render size. Renders nothing unless the set has a master track and
    // both sides of the size are at least minimumRenderSide.
    void render(glm::ivec2 size, LiveState& state, const TransportState& transport);

    void transportStarted(const TransportState& transport);
    void transportStopped(const TransportState& transport);
    void transportJumped(const TransportState& transport);
    void tempoChanged(const TransportState& transport);

    RenderCache& getRenderCache() { return renderCache; }
    int getFrameCounter() const { return frameCounter; }

    // The track's taps: "Pre FX", "Post FX", "Post Mixer", in that order.
    static std::array<quenlark::foundation::TrackOutputKey, 3> getTapKeys(const Track& track);

    // Track rendering. Each returns the track's picture, the current frame buffer of its
    // buffer pair; a track renders at most once per frame however often it is asked for,
    // except again within its own render when its monitored inputs lead back to it.
    FboPointer renderTrack(const TrackPointer& track, const TransportState& transport, LiveState& state,
                           int frame);
    FboPointer renderTrack(const TrackPointer& track, const TransportState& transport, LiveState& state);
    FboPointer renderReturnTrack(const TrackPointer& returnTrack, const TransportState& transport,
                                 LiveState& state, int frame);
    bool needsRender(std::uint64_t trackId, int frame) const;
    // The renderer that draws an audio track's clips or monitored input, made at its first
    // request (remade when the Live set replaced the track object under that id); null for
    // other kinds of track and when none can be made (no video back end). An audio track
    // without a renderer gives a transparent picture. A renderer goes at the first frame
    // after its track went or became another kind of track.
    LiveTrackBase* getOrCreateAudioTrack(const TrackPointer& track);

    // Mixing (see MixRules).
    TrackPointer getMixDestination(const Track& track, const LiveState& state,
                                   const TrackPointer& fallback) const;
    float getMixWeight(const Track& source, const Track* destination, const LiveState& state);

    // Device chains. A walk over a buffer pair takes its input from the pair's other
    // frame buffer; each effect reads the other and writes the current one, then the pair
    // swaps, and one more swap after the walk leaves the result in the current one. The
    // caller therefore swaps once before the walk. Devices that do not render cost no swap.
    //
    // `rackDepth` counts the racks around the walk (for a rack's own step, the rack too). A
    // rack nested deeper than the Live model's walk depth limit is not walked and gets no
    // buffers: an effect rack there passes its input, an instrument rack draws nothing.
    void renderChain(const Chain* chain, const TransportState& transport, DoubleBuffer& buffer,
                     int rackDepth = 0);
    // One step of a walk for an effect rack: every audible chain renders the rack's input
    // on its own and the results are mixed over transparent black in chain order.
    void renderRackChains(const Device& rack, const TransportState& transport, DoubleBuffer& buffer,
                          int rackDepth = 0);
    // Draws the chain's first instrument device, if active, into the cleared target.
    void renderInstrument(const Chain* chain, const TransportState& transport, const FboPointer& target,
                          int rackDepth = 0);
    // Draws each audible chain of an instrument rack (instrument, then the chain's effects)
    // and mixes them into the target in chain order.
    void renderInstrumentRack(const Device& rack, const TransportState& transport, const FboPointer& target,
                              int rackDepth = 0);
    // Whether some device of the chain has a plug-in whose always-active flag is `value`.
    bool hasAlwaysActivePlugin(const Chain* chain, int value) const;

    // The source mixed into the destination (see BlendPasses::blend).
    void blend(const FboPointer& source, const FboPointer& destination, float weight,
               quenlark::lumatrope::BlendMode mode);

  protected:
    // A new renderer for the audio track; null when it cannot be made.
    virtual std::unique_ptr<LiveTrackBase> makeAudioTrack(const TrackPointer& track);

  private:
    using SidechainSources = std::unordered_set<quenlark::foundation::TrackOutputKey>;

    // Renders each track whose tap a plug-in reads, its taps made first.
    void requestTrackTaps(const std::vector<TrackPointer>& tracks, const SidechainSources& sources,
                          const TransportState& transport, LiveState& state, bool returns);
    void mixTracksIntoMaster(const TrackPointer& master, const TransportState& transport, LiveState& state);
    void mixReturns(const TransportState& transport, LiveState& state);
    void renderMaster(const TrackPointer& master, const SidechainSources& sources,
                      const TransportState& transport);
    void advanceFrameCounter();

    // Whether a track is mixed at that weight: above 0, or kept rendering by a plug-in.
    bool contributes(const Track& track, float weight) const;
    // Renders the track, when it contributes, and mixes it into the destination's picture.
    void mixTrack(const TrackPointer& track, const Track& destination, float weight,
                  const TransportState& transport, LiveState& state, int frame);
    void renderGroupChildren(const TrackPointer& group, DoubleBuffer& buffer, const TransportState& transport,
                             LiveState& state, int frame);
    void mixSendsIntoReturn(const TrackPointer& returnTrack, DoubleBuffer& buffer,
                            const TransportState& transport, LiveState& state, int frame);
    // An audio track's picture: its renderer's clip or, while it monitors, its inputs, each
    // rendered and its tap handed to the renderer; cleared without a renderer.
    void renderAudioTrack(const TrackPointer& track, const FboPointer& target,
                          const TransportState& transport, LiveState& state, int frame);
    // False when the track has no inputs to show, so that its clip is drawn instead.
    bool drawMonitoredInputs(const Track& track, LiveTrackBase& renderer, const FboPointer& target,
                             const TransportState& transport, LiveState& state, int frame);
    // The stages every track and the master end with: the taps around the chain, then
    // the frame memo.
    FboPointer finishTrack(const Track& track, DoubleBuffer& buffer, const TransportState& transport,
                           int frame);
    void writePostMixerTap(const Track& track, const FboPointer& picture);

    bool renderEffect(const Device& device, const TransportState& transport, DoubleBuffer& buffer);
    bool poolIsFloat(const std::vector<std::shared_ptr<Chain>>& chains, bool inputIsFloat) const;

    int frameCounter = 0;
    quenlark::lumatrope::BlendPasses blendPasses;
    std::unordered_map<std::uint64_t, int> frameMemo;
    std::map<std::uint64_t, std::unique_ptr<LiveTrackBase>> audioTracks;
    bool reportedMissingRenderer = false;
    RenderCache renderCache;
    MixRules mixRules;
};

// Copies the whole source over the whole destination, scaling with nearest sampling.
void copyFbo(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
             const std::shared_ptr<quenlark::lumatrope::Fbo>& destination);
