#pragma once

#include "engine/registry/PluginRegistrations.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace effect_probe {

// What to render: one registered plug-in as the device of a Live set's track, with the
// device's parameters as text, sidechain parameters naming tracks that show a picture,
// the input picture, the render size and the number of frames.
struct ProbeOptions {
    std::string deviceClass;
    int version = -1;
    std::vector<std::pair<std::string, std::vector<std::string>>> params;
    std::vector<std::pair<std::string, std::string>> sidechains;
    // Note number and velocity of each note played to the device: before the first frame
    // once the plug-in has taken the device's parameters, or before the frame of index
    // noteFrame (for a plug-in that is ready only after some frames, as the sampler is once
    // its file is open).
    std::vector<std::pair<int, int>> notes;
    int noteFrame = 0;
    std::string input = "bars";
    juce::Point<int> size{320, 180};
    int frames = 1;
    std::string out;
    bool list = false;
};

// Reads the command line; the reason when it cannot, else empty.
std::string parseOptions(const std::vector<std::string>& arguments, ProbeOptions& options);
std::string usage();

// "class version Class" for every registration whose class is built, in table order; a
// row whose key an earlier row holds says that it is never made.
std::vector<std::string> registeredPlugins();

// The registration a device of that class and version gets (the first of its key); null
// with the reason when there is none or its class is not built.
const PluginRegistration* standingRegistration(const std::string& deviceClass, int version,
                                               std::string& error);

// Renders the frames through the engine (registry, plug-in manager and chain walk) on the
// headless context and returns the track's picture after its device chain; empty with
// the reason when something stands in the way. Each frame's milliseconds of clock time (the
// engine's update and render, as the program's frame spends them) go to `frameMilliseconds`
// where given.
std::optional<juce::Image> renderProbe(const ProbeOptions& options, std::string& error,
                                       std::vector<double>* frameMilliseconds = nullptr);

} // namespace effect_probe
