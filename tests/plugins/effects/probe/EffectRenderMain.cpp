// Renders one registered plug-in headless, as a Live device with the given parameters
// would render on a track, writes the picture and prints the longest frame's time beside the
// first's; or lists the registered plug-ins.

#include "tests/plugins/effects/probe/EffectProbe.h"
#include "tests/plugins/effects/probe/ProbeImages.h"

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    effect_probe::ProbeOptions options;
    if (const auto problem = effect_probe::parseOptions(arguments, options); !problem.empty()) {
        std::fprintf(stderr, "%s\n%s\n", problem.c_str(), effect_probe::usage().c_str());
        return 2;
    }
    if (options.list) {
        for (const auto& line : effect_probe::registeredPlugins())
            std::printf("%s\n", line.c_str());
        return 0;
    }
    std::string error;
    std::vector<double> frameMilliseconds;
    const auto picture = effect_probe::renderProbe(options, error, &frameMilliseconds);
    if (!picture || !effect_probe::writePng(*picture, options.out, error)) {
        std::fprintf(stderr, "effect_render: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", options.out.c_str(), picture->getWidth(), picture->getHeight());
    const auto longest = std::max_element(frameMilliseconds.begin(), frameMilliseconds.end());
    if (longest != frameMilliseconds.end())
        std::printf("longest frame: %.1f ms (frame %d of %d); the first, which makes the plug-in: %.1f ms\n",
                    *longest, int(longest - frameMilliseconds.begin()), int(frameMilliseconds.size()),
                    frameMilliseconds.front());
    return 0;
}
