#pragma once

namespace quenlark::foundation {

// The state of the link with Live as the application shows it.
enum class ConnectionStatus : int {
    NotConnected = 0,
    Connecting = 1,
    Connected = 2,
    ControlSurfaceLost = 3,
    ControlSurfaceMismatch = 4,
};

} // namespace quenlark::foundation
