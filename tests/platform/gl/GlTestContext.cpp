#include "tests/platform/gl/GlTestContext.h"

namespace quenlark::platform::gl {

GlTestContext& GlTestContext::get() {
    static GlTestContext instance;
    return instance;
}

GlTestContext::GlTestContext() : context(GlContext::createHeadless(reporter)) {}

bool GlTestContext::makeCurrent() {
    return context->makeCurrentWithoutSurface();
}

} // namespace quenlark::platform::gl
