#pragma once

#include "foundation/livesetup/LiveApp.h"

namespace quenlark::foundation {

// Whether Live's "Preferences.cfg" names the control surface: two zero bytes followed by
// "Quenlark" in UTF-16 little-endian, found at any byte offset.
bool isControlSurfaceSelected(const LiveApp& app);

// Whether the bundled control surface's "version" text is exactly the version this
// application requires.
bool isResourceControlSurfaceCompatible();

// Whether the installed control surface has the required major version and is at least the
// required version.
bool isControlSurfaceUpToDate(const LiveApp& app);

bool isDemoProjectInstalled(const LiveApp& app);

// Whether the installed devices carry the bundled devices' ".version" number. Throws
// std::runtime_error when the bundled devices have no ".version" file.
bool arePluginsUpToDate(const LiveApp& app);

// Whether some step of the set-up is still needed: the devices, the demo project, the
// control surface's version and its selection are checked in this order, and the first
// failing check ends the evaluation.
bool isLiveSetupNeeded(const LiveApp& app);

} // namespace quenlark::foundation
