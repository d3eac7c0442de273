#pragma once

#include <atomic>
#include <string>

namespace quenlark::foundation {

// Fetches a small text document over HTTP or HTTPS (redirects followed, certificates
// checked, at most 4 MiB, 15 s to connect and 60 s in all). Blocks the calling thread;
// setting `cancelled` makes it give up promptly. Throws std::runtime_error with a
// readable reason on any failure, an HTTP error status included.
std::string fetchText(const std::string& url, const std::atomic<bool>& cancelled);

} // namespace quenlark::foundation
