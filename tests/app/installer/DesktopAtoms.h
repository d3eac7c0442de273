#pragma once

namespace quenlark::lumatrope::testing {

// The window-manager atoms JUCE reads from its windows exist only once something made them:
// on a bare virtual display the toolkit would ask for atom 0 and the server's refusal ends
// the program. Makes them once, before JUCE starts, on a connection that stays open so that
// the server keeps them. False without a display.
bool makeDesktopAtoms();

} // namespace quenlark::lumatrope::testing
