#pragma once

#include "app/application/Lumatrope.h"
#include "tests/foundation/live/support/FakeLivePeer.h"

#include <functional>

namespace quenlark::lumatrope::testing {

// Ticks the application (its `update`, as a window's timer does) until the condition holds;
// false after twenty seconds, a bound only a failing test reaches.
bool updateUntil(Lumatrope& application, const std::function<bool()>& condition);

// Brings the application's Live link up with the peer as Live does: waits for the
// registration, introduces the control surface, waits for the request for the set, lets
// `describeSet` send the set to the given port, ends the refresh, and ticks until the set
// with its master track is mirrored. False when a step did not come.
bool linkWithSet(Lumatrope& application, foundation::testing::FakeLivePeer& peer,
                 const std::function<void(int port)>& describeSet);

} // namespace quenlark::lumatrope::testing
