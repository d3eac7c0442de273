#pragma once

#include <nlohmann/json.hpp>

namespace quenlark::foundation::live {
class LiveState;
}

namespace quenlark::foundation::testing {

// The mirrored set as JSON, for looking at: the transport, the tracks with their chains,
// the clips, and the devices with their parameters.
nlohmann::json liveStateToJson(const live::LiveState& state);

} // namespace quenlark::foundation::testing
