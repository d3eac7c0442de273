/*
 * Runs a test function in a forked child and links the two processes with a pair of pipes that
 * carry newline-terminated text. In the child, the constructor closes the pipe ends the child does
 * not use, runs the function on its own Channel and leaves with _exit(0). The parent keeps the
 * other two ends in fds and a Channel built over them. Channel::receive buffers bytes in pending
 * until a whole line is there, so one read that brings several lines hands them out over several
 * calls. kill and the destructor end the child with SIGKILL and reap it.
 */
#include "tests/platform/framesharing/ChildProcess.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quenlark::platform::framesharing::testing {

void ChildProcess::Channel::send(const std::string& line) const {
    std::string text = line + "\n";
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A short write leaves the rest for the next pass. A failed or zero-byte write drops the
        // remainder of the line without reporting it.
        ssize_t written = ::write(writeFd, data, left);
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

std::optional<std::string> ChildProcess::Channel::receive(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Lines already buffered are served before any new read, so no timeout applies to them.
        auto newline = pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd waiting{readFd, POLLIN, 0};
        // poll waits only for the time left before the single deadline, so repeated waits never
        // run past it. A zero or negative result loops back to the deadline check.
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        ssize_t got = ::read(readFd, buffer, sizeof buffer);
        // End of file (the other side closed) or a read error ends the wait with nothing, even
        // before the deadline.
        if (got <= 0)
            return std::nullopt;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

ChildProcess::ChildProcess(const std::function<void(Channel&)>& body) {
    int toChild[2];
    int toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0)
        return;
    child = fork();
    if (child == 0) {
        close(toChild[1]);
        close(toParent[0]);
        Channel childSide(toChild[0], toParent[1]);
        body(childSide);
        // _exit, unlike exit, keeps the child from running destructors and exit handlers it
        // inherited from the parent.
        _exit(0);
    }
    // Closing the parent's copies of the child's ends lets each side see end of file once the
    // other side closes.
    close(toChild[0]);
    close(toParent[1]);
    fds[0] = toParent[0];
    fds[1] = toChild[1];
    parentSide.emplace(fds[0], fds[1]);
}

ChildProcess::~ChildProcess() {
    kill();
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}

void ChildProcess::kill() {
    if (child <= 0)
        return;
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Setting child to -1 makes later calls do nothing, including the one the destructor makes.
    child = -1;
}

std::string uniqueSenderName(const std::string& label) {
    return "test " + std::to_string(getpid()) + " " + label;
}

} // namespace quenlark::platform::framesharing::testing
