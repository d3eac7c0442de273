#pragma once

#include "platform/gl/GlErrorReporter.h"

#include <string>
#include <vector>

namespace quenlark::platform::gl {

// Keeps every reported text, in order, for a test to look at.
class RecordingErrorReporter : public GlErrorReporter {
  public:
    void report(const std::string& text) override { reports.push_back(text); }

    std::vector<std::string> reports;
};

} // namespace quenlark::platform::gl
