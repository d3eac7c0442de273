#include "tests/platform/gl/GlTestContext.h"

#include <dlfcn.h>
#include <link.h>

#include <string_view>

namespace quenlark::platform::gl {

namespace {

// Keeps the GL drivers EGL loaded (Mesa's "*_dri.so") in memory to the very end. EGL
// unloads them at exit, and the leak checker, which then can no longer see what their
// globals point to, would report the driver's live state as leaked.
void keepDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            std::string_view name = info->dlpi_name;
            if (name.ends_with("_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace

GlTestContext& GlTestContext::get() {
    static GlTestContext instance;
    return instance;
}

GlTestContext::GlTestContext() : context(GlContext::createHeadless(reporter)) {
    keepDriversLoaded();
}

bool GlTestContext::makeCurrent() {
    return context->makeCurrentWithoutSurface();
}

} // namespace quenlark::platform::gl
