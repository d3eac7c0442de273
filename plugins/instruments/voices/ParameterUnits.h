#pragma once

// Units the instruments' devices send some parameters in, as factors to the engine's own.
constexpr float percent = 0.01f;
constexpr float secondsPerMillisecond = 0.001f;
