#include "tests/platform/gl/GlTestContext.h"

#include <dlfcn.h>
#include <link.h>

namespace quenlark::platform::gl {

namespace {

// Keeps every library EGL loaded (Mesa's "*_dri.so" and what it pulls in) in memory to the
// very end. EGL unloads them at exit; the leak checker could then no longer see what their
// globals point to and would report the driver's live state as leaked, and it trips over
// the thread-local storage of libraries that are gone.
void keepLibrariesLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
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
    keepLibrariesLoaded();
}

bool GlTestContext::makeCurrent() {
    return context->makeCurrentWithoutSurface();
}

} // namespace quenlark::platform::gl
