#pragma once

#include "foundation/live/model/Volume.h"
#include "foundation/util/Symbol.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenlark::foundation::live {

class Chain;
class Clip;
class ClipSlot;
class LiveState;

// 1 audio, 2 MIDI, 3 group as Live reports them; 4 return and 5 master set by the LiveState.
enum TrackType {
    TrackTypeNotSet = 0,
    TrackTypeAudio = 1,
    TrackTypeMidi = 2,
    TrackTypeGroup = 3,
    TrackTypeReturn = 4,
    TrackTypeMaster = 5
};

// A Live track (groups, returns and the master included) with its mixer, routing and clips.
class Track {
  public:
    // Sends, one per return track a set can have ("A" to "L").
    static constexpr std::size_t sendCount = 12;
    // The output routing kind of a track that feeds its enclosing group.
    static constexpr int32_t feedsGroupRoutingType = 5;

    uint64_t getId() const { return id; }
    void setId(uint64_t trackId) { id = trackId; }

    const std::vector<std::shared_ptr<ClipSlot>>& getClipSlots() const { return clipSlots; }
    void setClipSlots(LiveState& state, const std::vector<uint64_t>& ids);
    const std::vector<std::shared_ptr<Clip>>& getArrangementClips() const { return arrangementClips; }
    void setArrangementClips(LiveState& state, const std::vector<uint64_t>& ids);
    int32_t getPlayingSlotIndex() const { return playingSlotIndex; }
    void setPlayingSlotIndex(int32_t index) { playingSlotIndex = index; }

    const juce::String& getName() const { return name; }
    void setName(const juce::String& trackName) { name = trackName; }

    int64_t getInputRoutingTrack() const { return inputRoutingTrack; }
    int32_t getInputRoutingType() const { return inputRoutingType; }
    void setInputRouting(int64_t track, int32_t kind) {
        inputRoutingTrack = track;
        inputRoutingType = kind;
    }
    Symbol getInputRoutingChannel() const { return inputRoutingChannel; }
    void setInputRoutingChannel(Symbol channel) { inputRoutingChannel = channel; }
    int64_t getOutputRoutingTrack() const { return outputRoutingTrack; }
    int32_t getOutputRoutingType() const { return outputRoutingType; }
    void setOutputRouting(int64_t track, int32_t kind) {
        outputRoutingTrack = track;
        outputRoutingType = kind;
    }
    Symbol getOutputRoutingChannel() const { return outputRoutingChannel; }
    void setOutputRoutingChannel(Symbol channel) { outputRoutingChannel = channel; }

    bool getArm() const { return arm; }
    void setArm(bool on) { arm = on; }
    int32_t getMonitoringState() const { return monitoringState; }
    void setMonitoringState(int32_t state) { monitoringState = state; }
    int32_t getType() const { return type; }
    void setType(int32_t trackType) { type = trackType; }
    const std::shared_ptr<Chain>& getChain() const { return chain; }
    void setChain(std::shared_ptr<Chain> trackChain) { chain = std::move(trackChain); }

    bool getMute() const { return mute; }
    void setMute(bool on) { mute = on; }
    bool getSolo() const { return solo; }
    void setSolo(bool on) { solo = on; }
    bool getMutedViaSolo() const { return mutedViaSolo; }
    void setMutedViaSolo(bool on) { mutedViaSolo = on; }
    bool getIsGrouped() const { return isGrouped; }
    void setIsGrouped(bool on) { isGrouped = on; }
    int64_t getGroupTrack() const { return groupTrack; }
    void setGroupTrack(int64_t trackId) { groupTrack = trackId; }

    int32_t getCrossfadeAssign() const { return crossfadeAssign; }
    void setCrossfadeAssign(int32_t assign) { crossfadeAssign = assign; }
    float getCrossfader() const { return crossfader; }
    void setCrossfader(float position) { crossfader = position; }
    const std::array<float, sendCount>& getSends() const { return sends; }
    // A send level to return track A (0) to L (11); another index is ignored.
    void setSend(int index, float level);

    // The fader value; unityVolume is unity gain.
    float getVolume() const { return volume; }
    float getNormalizedVolume() const { return volume / unityVolume; }
    void setVolume(float value) { volume = value; }

    // The child tracks of a group track (empty for another type).
    std::vector<std::shared_ptr<Track>> getGroupChildren(const LiveState& state) const;

    // The crossfade gain of a side: curve mode 0 (A: 1 - x, B: x + 1) or 1 (A: (1 - x) / 2,
    // B: (x + 1) / 2), x the crossfader; unassigned tracks and other modes give 1. Clamped to 0..1.
    static float crossfadeGain(int curveMode, int assign, float position);
    // This track's crossfade gain, times that of the groups its output goes to.
    float getCrossfadeGain(int curveMode, const LiveState& state) const;
    // The volume times the effective volume of the group the output goes to.
    float getEffectiveVolume(const LiveState& state) const;
    // Whether the enclosing group silences this track when it is mixed into `destination`
    // (null: the master).
    bool isMutedByGroup(const Track* destination, const LiveState& state) const;

  private:
    // The group track this track's output goes to, or null.
    std::shared_ptr<Track> getOutputGroup(const LiveState& state) const;
    // getCrossfadeGain and getEffectiveVolume for a track `depth` groups down the walk.
    float crossfadeGainThroughGroups(int curveMode, const LiveState& state, int depth) const;
    float effectiveVolumeThroughGroups(const LiveState& state, int depth) const;

    std::vector<std::shared_ptr<ClipSlot>> clipSlots;
    std::vector<std::shared_ptr<Clip>> arrangementClips;
    int32_t playingSlotIndex = 0;
    uint64_t id = 0;
    juce::String name = "not set";
    int64_t inputRoutingTrack = 0;
    int32_t inputRoutingType = 6;
    Symbol inputRoutingChannel = "Post Mixer"_sym;
    int64_t outputRoutingTrack = 0;
    int32_t outputRoutingType = 6;
    Symbol outputRoutingChannel;
    bool arm = false;
    int32_t monitoringState = 2;
    int32_t type = TrackTypeNotSet;
    std::shared_ptr<Chain> chain;
    bool mute = false;
    bool solo = false;
    bool mutedViaSolo = false;
    bool isGrouped = false;
    int64_t groupTrack = 0;
    int32_t crossfadeAssign = 1;
    float crossfader = 0.0f;
    std::array<float, sendCount> sends{};
    float volume = 1.0f;
};

} // namespace quenlark::foundation::live
