#pragma once

#include "tests/foundation/support/MessageLoop.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <vector>

namespace isf_probe {

struct ProbeOptions {
    std::vector<std::string> files;
    // Where the pictures go; empty for no pictures.
    std::string renderFolder;
    juce::Point<int> size{320, 180};
};

// Reads the command line; the reason when it cannot, else empty.
std::string parseOptions(const std::vector<std::string>& arguments, ProbeOptions& options);
std::string usage();

// What loading one file as the effect does gave: the effect's own load line ("Loaded ISF
// ...") or its error texts, the console lines written meanwhile, the inputs, and the picture
// of a few frames when asked for.
struct ProbeResult {
    bool loaded = false;
    std::vector<std::string> loadLines;
    std::vector<std::string> errors;
    std::vector<std::string> console;
    std::vector<std::string> inputs;
    std::optional<juce::Image> picture;
};

// Loads the file through an "isf" device on the headless context, with every input at its
// DEFAULT (a transition's progress at 0.5), over the "bars" test pattern; image inputs other
// than the effect's own read "checker". The loop delivers the console lines.
ProbeResult probeFile(const std::string& path, juce::Point<int> size, bool render,
                      quenlark::foundation::testing::MessageLoop& loop);

} // namespace isf_probe
