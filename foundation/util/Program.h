#pragma once

#include <filesystem>
#include <string>

namespace quenlark::foundation {

// The full path of the running program file (read from /proc/self/exe); empty when the
// system cannot tell.
std::filesystem::path getExecutablePath();

// The title of the settings window and the text of the command that opens it.
std::string getPreferencesName();

} // namespace quenlark::foundation
