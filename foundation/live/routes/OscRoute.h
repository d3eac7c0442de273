#pragma once

#include "foundation/live/osc/OscElement.h"

#include <memory>
#include <string>

namespace quenlark::foundation {
class LiveStateChangedListener;
}

namespace quenlark::foundation::live {

class LiveState;

// Applies the messages of one OSC address to the mirrored Live set.
class OscRoute {
  public:
    explicit OscRoute(std::string address);
    virtual ~OscRoute() = default;

    const std::string& getAddress() const { return address; }
    // Exact, case-sensitive equality; a trailing "/" on the message's address is ignored.
    // Pattern characters have no special meaning.
    bool matches(const std::string& messageAddress) const;

    virtual void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                        const OscMessage& message) = 0;

  private:
    std::string address;
};

} // namespace quenlark::foundation::live
