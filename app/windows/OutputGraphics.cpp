/*
 * Builds in member order: its own X display, then a windows GL context on that display, then a
 * renderer only when that context is valid; context's initializer reads display, so display must
 * stay declared before it.
 */
#include "app/windows/OutputGraphics.h"

#include "platform/gl/X11Display.h"
#include "render/OpenGLRenderer.h"

namespace quenlark::lumatrope {

OutputGraphics::OutputGraphics(std::shared_ptr<platform::gl::GlErrorReporter> reporter,
                               platform::gl::GlContextRequest request)
    : display(std::make_shared<platform::gl::X11Display>()),
      context(platform::gl::GlContext::createForWindows(display, std::move(reporter), request)) {
    if (context->isValid())
        renderer = std::make_unique<OpenGLRenderer>(*context);
}

OutputGraphics::~OutputGraphics() = default;

} // namespace quenlark::lumatrope
