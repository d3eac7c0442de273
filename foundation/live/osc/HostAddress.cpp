/*
 * Turns host text into dotted IPv4 text through the system resolver, and tells dotted addresses
 * from names by whether inet_pton accepts them.
 */
#include "foundation/live/osc/HostAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quenlark::foundation::live {

std::string resolveIPv4Host(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0 || results == nullptr)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    // Only the first result is read; with AF_INET in the hints, its address is a sockaddr_in.
    const auto* address = reinterpret_cast<const sockaddr_in*>(results->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text));
    freeaddrinfo(results);
    return text;
}

bool isHostName(const std::string& text) {
    in_addr address{};
    return !text.empty() && inet_pton(AF_INET, text.c_str(), &address) != 1;
}

} // namespace quenlark::foundation::live
