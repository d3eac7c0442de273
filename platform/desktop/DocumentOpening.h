#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quenlark::platform::desktop {

// Starts a program found on the PATH with these arguments, the program's name first, with no
// shell in between: nothing in an argument is expanded or run. The child is reaped beside the
// caller. False when it could not be started.
bool startProgram(const std::vector<std::string>& arguments);

// Opens a file with the program the desktop associates with its type ("xdg-open <file>").
bool openDocument(const std::filesystem::path& document);

} // namespace quenlark::platform::desktop
