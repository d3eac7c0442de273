/*
 * Starts external programs with posix_spawnp and reaps each child on a detached thread, so the
 * caller never waits for the child.
 */
#include "platform/desktop/DocumentOpening.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace quenlark::platform::desktop {

bool startProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return false;
    // posix_spawnp takes non-const char pointers, so the arguments are copied into strings this
    // function owns for the length of the call.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argumentVector;
    for (auto& argument : copies)
        argumentVector.push_back(argument.data());
    argumentVector.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argumentVector.front(), nullptr, nullptr, argumentVector.data(), environ) != 0)
        return false;
    // The detached thread blocks in waitpid until the child exits, then ends.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

bool openDocument(const std::filesystem::path& document) {
    return startProgram({"xdg-open", document.string()});
}

} // namespace quenlark::platform::desktop
