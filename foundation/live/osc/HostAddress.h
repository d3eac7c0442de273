#pragma once

#include <string>

namespace quenlark::foundation::live {

// The host's IPv4 address as dotted text (a name is looked up now, a dotted address comes
// back as it is), or "" when it cannot be resolved.
std::string resolveIPv4Host(const std::string& host);

// Whether the text names a host to look up: neither empty nor an IPv4 address in dotted
// form ("192.168.1.20"), which needs no lookup.
bool isHostName(const std::string& text);

} // namespace quenlark::foundation::live
