#pragma once

#include "platform/gl/GlContext.h"
#include "tests/platform/gl/RecordingErrorReporter.h"

namespace quenlark::platform::gl {

// The one headless GL context of a test program (EGL on Mesa's surfaceless platform),
// made on first use and kept to the end. `makeCurrent` leaves it current without a
// surface, so frame buffer 0 does not exist: a test that needs one makes a
// PbufferSurface. Texts reported while it was made are in `getReporter()`.
class GlTestContext {
  public:
    static GlTestContext& get();

    GlContext& getContext() { return *context; }
    RecordingErrorReporter& getReporter() { return *reporter; }
    // Makes the context current without a surface; false when the context failed.
    bool makeCurrent();

  private:
    GlTestContext();

    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::shared_ptr<GlContext> context;
};

} // namespace quenlark::platform::gl
