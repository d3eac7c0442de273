#pragma once

#include "platform/gl/GlContext.h"

#include <memory>

namespace quenlark::lumatrope {

class Renderer;

// The one GL context every output window draws with, on the program's own X connection,
// and the renderer on it, made once at start whether or not any window opens: the engine
// and the output passes need them either way. A failed set-up has shown its error box;
// then there is no renderer and the windows never draw. Message thread only.
class OutputGraphics {
  public:
    // `request` is the version asked of the driver (tests ask for one it cannot give).
    explicit OutputGraphics(std::shared_ptr<platform::gl::GlErrorReporter> reporter,
                            platform::gl::GlContextRequest request = {});
    ~OutputGraphics();

    OutputGraphics(const OutputGraphics&) = delete;
    OutputGraphics& operator=(const OutputGraphics&) = delete;

    bool isValid() const { return renderer != nullptr; }
    platform::gl::GlContext& getContext() const { return *context; }
    // Null when the context could not be made.
    Renderer* getRenderer() const { return renderer.get(); }

  private:
    std::shared_ptr<platform::gl::X11Display> display;
    std::shared_ptr<platform::gl::GlContext> context;
    std::unique_ptr<Renderer> renderer;
};

} // namespace quenlark::lumatrope
