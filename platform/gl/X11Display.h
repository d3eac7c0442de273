#pragma once

#include <cstddef>

struct _XDisplay;

namespace quenlark::platform::gl {

// Our own connection to the X server named by DISPLAY, apart from the toolkit's, so that
// the GL layer never needs the toolkit's lock. Closed when destroyed.
class X11Display {
  public:
    X11Display();
    ~X11Display();

    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    bool isOpen() const { return display != nullptr; }
    _XDisplay* get() const { return display; }
    int getDefaultScreen() const;
    void flush() const;

  private:
    _XDisplay* display = nullptr;
};

// Catches the X errors of one connection while it lives (Xlib's default handler would end
// the process). Errors of other connections go to the handler that was installed before.
// Traps nest: an error goes to the innermost trap of its connection, and the handler from
// before the outermost trap is back when it ends. Message thread only.
class X11ErrorTrap {
  public:
    explicit X11ErrorTrap(const X11Display& display);
    ~X11ErrorTrap();

    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to handle every request sent so far; true when none failed.
    bool syncWithoutErrors();

  private:
    const X11Display& display;
    std::size_t depth; // this trap's place among the traps in force
};

} // namespace quenlark::platform::gl
