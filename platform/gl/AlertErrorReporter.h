#pragma once

#include "platform/gl/GlErrorReporter.h"

namespace quenlark::platform::gl {

// Shows each report as a non-modal warning box captioned "Error", from any thread.
class AlertErrorReporter : public GlErrorReporter {
  public:
    void report(const std::string& text) override;
};

} // namespace quenlark::platform::gl
