#pragma once

#include "platform/media/VideoDecoder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <memory>

namespace quenlark::foundation {

// A video shown without controls, played from the start again whenever it ends. Frames are
// decoded on the message thread at the file's frame rate, which suits short, small clips.
class LoopingVideoComponent : public juce::Component, public juce::Timer {
  public:
    // Opens the file and starts playing; a file that cannot be played leaves the component
    // empty with a console error.
    void play(const std::filesystem::path& file);
    // Stops and lets the file go.
    void release();
    bool isPlaying() const { return decoder != nullptr; }
    const juce::Image& getCurrentFrame() const { return frame; }

    // Shows the next frame, or the first one again after the last.
    void timerCallback() override;
    void paint(juce::Graphics& g) override;

  private:
    std::unique_ptr<platform::media::VideoDecoder> decoder;
    juce::Image frame;
};

// An NV12 picture (video-range BT.601) as an RGB image.
juce::Image convertToImage(const platform::media::Nv12Frame& picture);

} // namespace quenlark::foundation
