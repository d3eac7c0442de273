#pragma once

#include <string>

namespace quenlark::foundation::live {

// The host's IPv4 address as dotted text (a name is looked up now, a dotted address comes
// back as it is), or "" when it cannot be resolved.
std::string resolveIPv4Host(const std::string& host);

} // namespace quenlark::foundation::live
