#pragma once

// The length in beats of a beat-division index: 0 a quarter beat up to 9, sixteen beats;
// 4 and every index outside 0..9 give one beat.
float beatMultiplierForIndex(int index);
