/*
 * Renders every registered instrument that has a maker on a real GL context, for two frames with
 * three notes held. It checks for GL errors, for log text about uniforms that can't be found, and
 * for non-finite pixels.
 */
#include "engine/registry/PluginRegistrations.h"
#include "tests/plugins/instruments/support/InstrumentHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using instruments_testing::InstrumentHarness;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::LogCapture;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::readFloatPixels;

using InstrumentsOnMesa = GlTest;

} // namespace

TEST_F(InstrumentsOnMesa, EveryRegisteredInstrumentRendersWithoutErrorsOrUnusedUniforms) {
    for (const auto& registration : pluginRegistrations) {
        if (!registration.maker || registration.kind != PluginKind::Instrument)
            continue;
        // The device class and version name the failing instrument in any assertion message.
        SCOPED_TRACE(std::string(registration.deviceClass) + " " + std::to_string(registration.version));
        LogCapture log;
        InstrumentHarness rig(std::string(registration.deviceClass), registration.version);
        ASSERT_TRUE(rig.exists());
        // Read back as floats below, so a NaN or infinity written by a shader is caught by
        // isfinite.
        auto target = makeFbo({64, 36}, {0, 0, 0, 0}, true);
        rig.play({{60, 100}, {64, 80}, {72, 127}});
        // Two frames, so anything set up in the first frame and used in the next is exercised too.
        for (int frame = 0; frame < 2; ++frame)
            rig.renderFrame(target);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The captured log text is printed when the check fails.
        EXPECT_EQ(log.text().find("Can't find uniform"), std::string::npos) << log.text();
        for (const auto& pixel : readFloatPixels(target))
            ASSERT_TRUE(std::isfinite(pixel.r) && std::isfinite(pixel.g) && std::isfinite(pixel.b) &&
                        std::isfinite(pixel.a));
    }
}
