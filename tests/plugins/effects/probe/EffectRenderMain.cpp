// Renders one registered plug-in headless, as a Live device with the given parameters
// would render on a track, and writes the picture; or lists the registered plug-ins.

#include "tests/plugins/effects/probe/EffectProbe.h"
#include "tests/plugins/effects/probe/ProbeImages.h"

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
    const auto picture = effect_probe::renderProbe(options, error);
    if (!picture || !effect_probe::writePng(*picture, options.out, error)) {
        std::fprintf(stderr, "effect_render: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", options.out.c_str(), picture->getWidth(), picture->getHeight());
    return 0;
}
