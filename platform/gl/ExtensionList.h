#pragma once

#include <string_view>

namespace quenlark::platform::gl {

// True when `name` is one of the blank-separated words of `extensionList`. A longer word
// that merely begins with `name` does not count, and an empty list has no words.
bool hasExtension(std::string_view extensionList, std::string_view name);

} // namespace quenlark::platform::gl
