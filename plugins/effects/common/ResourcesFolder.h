#pragma once

#include <filesystem>

// The folder of the files that ship with the program: "Resources" beside the program file
// (the program file's path joined with "../Resources"). A development build that has no
// such folder reads the source tree's "resources" folder. Tests and tools may point it
// elsewhere.
std::filesystem::path getResourcesFolder();
// Replaces the folder for the rest of the process; an empty path restores the default.
void setResourcesFolder(const std::filesystem::path& folder);
