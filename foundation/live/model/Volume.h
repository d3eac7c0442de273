#pragma once

namespace quenlark::foundation::live {

// The mixer volume of unity gain: a track's or chain's fader at 0 dB.
inline constexpr float unityVolume = 0.85f;

} // namespace quenlark::foundation::live
