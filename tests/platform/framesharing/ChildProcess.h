#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quenlark::platform::framesharing::testing {

// A forked process running one function, with a line-based channel each way. The child
// never returns into the test: it ends with _exit after the function. It must not touch
// GL or anything else the parent set up with threads.
class ChildProcess {
  public:
    class Channel {
      public:
        Channel(int input, int output) : readFd(input), writeFd(output) {}
        void send(const std::string& line) const;
        // The next line, or nothing when the other side closed or the time ran out.
        std::optional<std::string> receive(std::chrono::milliseconds timeout = std::chrono::seconds(20));

      private:
        int readFd;
        int writeFd;
        std::string pending;
    };

    explicit ChildProcess(const std::function<void(Channel&)>& body);
    // Kills the child if it still runs and reaps it.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    Channel& channel() { return *parentSide; }
    pid_t pid() const { return child; }
    // Ends the child with SIGKILL and reaps it, as a crash would leave things.
    void kill();

  private:
    pid_t child = -1;
    std::optional<Channel> parentSide;
    int fds[2] = {-1, -1};
};

// A sender name no other test process uses at the same time.
std::string uniqueSenderName(const std::string& label);

} // namespace quenlark::platform::framesharing::testing
