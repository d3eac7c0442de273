#pragma once

#include "foundation/livesetup/LiveApp.h"

#include <filesystem>
#include <string>

namespace quenlark::foundation {

// Copies a folder's whole tree into `destination`, making folders as needed and replacing
// files of the same name; nothing already there is deleted. Throws std::runtime_error with
// `failureText` when the copy fails.
void copyFolderTree(const std::filesystem::path& source, const std::filesystem::path& destination,
                    const std::string& failureText);

// Copy the bundled control surface, demo project and devices into Live's User Library.
void installControlSurface(const LiveApp& app);
void installDemoProject(const LiveApp& app);
void installPlugins(const LiveApp& app);

} // namespace quenlark::foundation
