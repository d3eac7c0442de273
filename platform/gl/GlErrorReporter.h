#pragma once

#include <string>

namespace quenlark::platform::gl {

// The texts the GL layer reports when setting up a context or a window surface fails.
namespace GlMessages {
inline constexpr const char* pixelFormatFailed = "Failed to set the OpenGL pixel format.";
inline constexpr const char* contextCreationFailed = "Failed to create OpenGL context.";
inline constexpr const char* activationFailed = "Failed to activate OpenGL rendering context.";
inline constexpr const char* extensionMissing = "Required extension not available.";
} // namespace GlMessages

// Where GL set-up failures go. Reporting never blocks and never stops the set-up: the
// program shows an asynchronous alert, tests record the texts.
class GlErrorReporter {
  public:
    virtual ~GlErrorReporter() = default;
    virtual void report(const std::string& text) = 0;
};

} // namespace quenlark::platform::gl
