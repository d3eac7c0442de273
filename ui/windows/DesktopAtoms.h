#pragma once

namespace quenlark::foundation {

// Makes sure the X server knows the window-manager atoms the toolkit reads from its
// windows. A window manager creates them; on a bare X server (a virtual display without
// one) they may not exist yet, the toolkit then asks for a property with atom 0, and the
// server's refusal ends the program. The toolkit looks the atoms up once, when it starts:
// call this before. Creates them once per process, on a connection of its own that stays
// open (a server that loses its last client forgets its atoms). Does nothing without an X
// server.
void ensureDesktopAtoms();

} // namespace quenlark::foundation
