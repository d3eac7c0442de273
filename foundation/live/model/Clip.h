#pragma once

#include "foundation/live/model/WarpMarkers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quenlark::foundation::live {

// 0 not set, 1 stopped, 2 playing, 3 triggered.
enum ClipStatus {
    ClipStatusNotSet = 0,
    ClipStatusStopped = 1,
    ClipStatusPlaying = 2,
    ClipStatusTriggered = 3
};

// A Live clip (Session or Arrangement View) with its media file and its positions, both
// as Live sends them and as seconds in the file (through the warp markers while warping).
class Clip {
  public:
    uint64_t getId() const { return id; }
    void setId(uint64_t clipId) { id = clipId; }

    int32_t getStatus() const { return status; }
    float getStatusBeat() const { return statusBeat; }
    // Codes 1 to 3 as they are, anything else as not set; the beat is the song beat sent with it.
    void setStatus(int code, float beat);

    const std::string& getName() const { return name; }
    void setName(const std::string& clipName) { name = clipName; }
    bool getLooping() const { return looping; }
    void setLooping(bool on) { looping = on; }
    const std::string& getFilePath() const { return filePath; }
    void setFilePath(const std::string& path) { filePath = path; }
    bool getMuted() const { return muted; }
    void setMuted(bool on) { muted = on; }
    float getStartTime() const { return startTime; }
    void setStartTime(float beat) { startTime = beat; }
    bool getIsArrangementClip() const { return isArrangementClip; }
    void setIsArrangementClip(bool on) { isArrangementClip = on; }

    bool getWarping() const { return warping; }
    // Stores the flag; with markers, the start marker's file position follows it.
    void setWarping(bool on);
    // The markers while warping, else null.
    const WarpMarkers* getWarpMarkers() const { return warping ? warpMarkers.get() : nullptr; }
    // Replaces the markers from the flat (file seconds, beat) list and recomputes the file
    // positions of the start marker (as warping says) and of the loop (always).
    void setWarpMarkers(const std::vector<float>& values);

    float getStartMarker() const { return startMarker; }
    float getEndTime() const { return endTime; }
    float getLoopStart() const { return loopStart; }
    float getLoopEnd() const { return loopEnd; }
    void setStartMarker(float value);
    void setEndTime(float value);
    void setLoopStart(float value);
    void setLoopEnd(float value);

    // The start marker in the file while warping, the raw start marker otherwise.
    float getStartMarkerInFile() const { return warping ? startMarkerInFile : startMarker; }
    float getEndTimeInFile() const { return endTimeInFile; }
    float getLoopStartInFile() const { return loopStartInFile; }
    float getLoopEndInFile() const { return loopEndInFile; }

  private:
    // The file seconds of a position: through the markers while warping, else as it is.
    float toFile(float value) const;
    float throughMarkers(float value) const { return warpMarkers->beatToTime(value).seconds; }

    uint64_t id = 0;
    int32_t status = ClipStatusNotSet;
    float statusBeat = 0.0f;
    std::string name = "no name";
    bool looping = false;
    std::string filePath;
    bool muted = false;
    float startTime = 0.0f;
    bool isArrangementClip = false;
    bool warping = false;
    std::unique_ptr<WarpMarkers> warpMarkers;
    float startMarker = 0.0f, endTime = 0.0f, loopStart = 0.0f, loopEnd = 0.0f;
    float startMarkerInFile = 0.0f, endTimeInFile = 0.0f, loopStartInFile = 0.0f, loopEndInFile = 0.0f;
};

} // namespace quenlark::foundation::live
