#include "ui/windows/X11ErrorLog.h"

#include <gtest/gtest.h>

namespace quenlark::foundation::testing {
namespace {

// Linked into every test program that makes windows. As in the program: an X error about a
// window that is already gone (JUCE asks the server about the focused window, which may be
// one it has just replaced, and the tests share one X server) is logged, not the end of the
// process, as Xlib's own handler would make it.
class XErrorsLogged : public ::testing::Environment {
  public:
    void SetUp() override { logXErrorsInsteadOfExiting(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new XErrorsLogged);

} // namespace
} // namespace quenlark::foundation::testing
