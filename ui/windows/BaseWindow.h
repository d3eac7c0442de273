#pragma once

#include <string>

namespace quenlark::foundation {

// A window of the program with a title of its own.
class BaseWindow {
  public:
    virtual ~BaseWindow() = default;

    virtual std::string getTitle() const { return {}; }
    // Shows getTitle() as the window's title.
    virtual void updateTitle() = 0;
};

} // namespace quenlark::foundation
