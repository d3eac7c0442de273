#pragma once

#include <string>

namespace quenlark::lumatrope {

// Opens a web address in the user's browser through xdg-open, started directly with the
// address as its one argument (no shell reads it). False when it could not be started.
bool openInBrowser(const std::string& url);

} // namespace quenlark::lumatrope
