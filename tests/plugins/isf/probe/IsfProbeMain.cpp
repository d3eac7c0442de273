// Loads ISF files as the "isf" effect does, prints what each gave, and renders pictures.

#include "foundation/files/Watchdog.h"
#include "tests/plugins/effects/probe/ProbeImages.h"
#include "tests/plugins/isf/probe/IsfProbe.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Prints nothing for an empty list, so a file without errors shows no error lines.
void print(const char* prefix, const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        std::printf("%s%s\n", prefix, line.c_str());
}

} // namespace

int main(int argc, char** argv) {
    isf_probe::ProbeOptions options;
    // argv + 1 skips the program name. A bad command line exits with 2; a missing GL context or
    // any file that failed to load exits with 1.
    if (const auto problem = isf_probe::parseOptions({argv + 1, argv + argc}, options); !problem.empty()) {
        std::fprintf(stderr, "%s\n%s\n", problem.c_str(), isf_probe::usage().c_str());
        return 2;
    }
    quenlark::foundation::testing::MessageLoop loop;
    // This has to come before any probe, since effects and frame buffers use the renderer.
    if (!quenlark::lumatrope::testing::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "isf_probe: no headless GL context\n");
        return 1;
    }
    int failures = 0;
    for (const auto& file : options.files) {
        std::printf("%s\n", file.c_str());
        const auto result = isf_probe::probeFile(file, options.size, !options.renderFolder.empty(), loop);
        print("  ", result.loadLines);
        print("  error: ", result.errors);
        // Console lines that exactly match an error text were already printed as errors and are
        // skipped.
        for (const auto& line : result.console)
            if (std::find(result.errors.begin(), result.errors.end(), line) == result.errors.end())
                std::printf("  console: %s\n", line.c_str());
        print("  input: ", result.inputs);
        // Only files that failed to load count; a PNG that fails to write is printed but does not
        // change the exit code.
        failures += result.loaded ? 0 : 1;
        if (!result.picture)
            continue;
        // The name comes from the stem, so "shaders/Glow.fs" becomes OUT_DIR/Glow.png, and two
        // files with the same stem write the same PNG.
        const auto out = std::filesystem::path(options.renderFolder) /
                         (std::filesystem::path(file).stem().string() + ".png");
        std::string error;
        std::filesystem::create_directories(options.renderFolder);
        if (effect_probe::writePng(*result.picture, out.string(), error))
            std::printf("  wrote %s\n", out.c_str());
        else
            std::printf("  error: %s\n", error.c_str());
    }
    // The watchdog is shut down before main returns.
    quenlark::foundation::Watchdog::shutdown();
    return failures == 0 ? 0 : 1;
}
