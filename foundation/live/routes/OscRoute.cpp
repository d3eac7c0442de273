/*
 * Stores a route's OSC address and checks incoming addresses against it.
 */
#include "foundation/live/routes/OscRoute.h"

namespace quenlark::foundation::live {

OscRoute::OscRoute(std::string routeAddress) : address(std::move(routeAddress)) {}

bool OscRoute::matches(const std::string& messageAddress) const {
    // For example, "/quenlark/song/" matches "/quenlark/song". A lone "/" is compared as a whole.
    if (messageAddress.size() > 1 && messageAddress.back() == '/')
        return messageAddress.compare(0, messageAddress.size() - 1, address) == 0;
    return messageAddress == address;
}

} // namespace quenlark::foundation::live
