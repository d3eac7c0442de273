// How much of a big refresh an ordinary user's receiver loses on a stock kernel: a liblo
// peer in a process of its own (not pinned to a processor) sends a refresh of 20,000
// messages at about 54,000 a second to a receiver whose socket gets the buffer a stock
// kernel's cap allows (net.core.rmem_max = 212,992, whatever this machine's cap) and whose
// thread has no real-time priority. The receive thread's loop as it was (waiting on the
// socket again straight after each wake-up) runs against the current one (reading on for
// a moment), alternating, ten runs each. Meant to run without privileges:
//   setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --bounding-set=-all
//     osc_refresh_loss_benchmark
// Run as root it drops the rights that matter (passing the cap, real-time priority) itself.
#include "foundation/live/osc/OscReceiver.h"
#include "tests/foundation/live/support/FreePort.h"
#include "tests/foundation/live/support/NetworkAdministration.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

constexpr int stockReceiveBufferCap = 212992;
constexpr int messages = 20000;
constexpr int messagesPerSecond = 54000;
constexpr auto frame = std::chrono::milliseconds(16);
constexpr auto quietEnd = std::chrono::milliseconds(300);

struct Run {
    long sent = 0;
    long received = 0;
    double senderRate = 0.0;
    double lossPercent() const {
        return sent > 0 ? 100.0 * static_cast<double>(sent - received) / sent : 100.0;
    }
};

// Starts the peer with its output on a pipe; the process id, or -1.
pid_t startPeer(int port, int& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::vector<std::string> arguments{"/usr/bin/python3", REFRESH_PEER_SCRIPT, std::to_string(port),
                                             std::to_string(messages), std::to_string(messagesPerSecond)};
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t peer = -1;
    if (posix_spawn(&peer, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        peer = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output = pipeEnds[0];
    return peer;
}

// One refresh into a fresh receiver, drained once a frame as the message thread drains it.
Run measure(std::chrono::microseconds linger) {
    OscReceiver receiver;
    receiver.setReceiveBufferRequest(stockReceiveBufferCap);
    receiver.setDrainLinger(linger);
    const int port = bindFreePort([&](int candidate) { return receiver.start(candidate); });
    Run run;
    const auto count = [&](const OscElement&) { ++run.received; };
    int output = -1;
    const pid_t peer = startPeer(port, output);
    if (peer < 0)
        return run;
    int status = 0;
    while (waitpid(peer, &status, WNOHANG) == 0) {
        receiver.dispatchAll(count);
        std::this_thread::sleep_for(frame);
    }
    char text[64] = {};
    const auto length = read(output, text, sizeof(text) - 1);
    close(output);
    if (length <= 0 || std::sscanf(text, "%ld %lf", &run.sent, &run.senderRate) != 2)
        return run;
    for (auto quietSince = Clock::now(); Clock::now() - quietSince < quietEnd;) {
        const long before = run.received;
        receiver.dispatchAll(count);
        if (run.received != before)
            quietSince = Clock::now();
        std::this_thread::sleep_for(frame);
    }
    return run;
}

void printRow(const char* name, const std::vector<Run>& results) {
    long sent = 0, received = 0;
    double worst = 0.0;
    std::printf("  %-26s", name);
    for (const auto& run : results) {
        std::printf(" %5.1f", run.lossPercent());
        sent += run.sent;
        received += run.received;
        worst = std::max(worst, run.lossPercent());
    }
    const double total = sent > 0 ? 100.0 * static_cast<double>(sent - received) / sent : 100.0;
    std::printf(" | all %5.2f %% (%ld of %ld lost), worst %.1f %%\n", total, sent - received, sent, worst);
}

} // namespace

// Arguments: [--runs N] (10 unless given), then lingers in microseconds to compare besides
// the loop as it was (0) and the current default.
int main(int argc, char** argv) {
    int runs = 10;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--runs") {
        runs = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    const testing::AsOrdinaryUser ordinaryUser;
    if (testing::AsOrdinaryUser::held()) {
        std::fprintf(stderr,
                     "could not give up the rights to pass the buffer cap and to real-time priority\n");
        return 1;
    }
    std::vector<std::chrono::microseconds> lingers{std::chrono::microseconds(0),
                                                   OscReceiver::defaultDrainLinger};
    for (int index = first; index < argc; ++index)
        lingers.emplace_back(std::atol(argv[index]));
    std::vector<std::vector<Run>> results(lingers.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t index = 0; index < lingers.size(); ++index)
            results[index].push_back(measure(lingers[index]));
    double rate = 0.0;
    for (const auto& run : results.back())
        rate += run.senderRate / runs;
    std::printf("refresh of %d messages from a liblo peer at %.0f messages/s (asked %d), receive buffer as "
                "capped at %d, no privileges; loss per run in %%:\n",
                messages, rate, messagesPerSecond, stockReceiveBufferCap);
    for (std::size_t index = 0; index < lingers.size(); ++index) {
        const auto name = index == 0 ? std::string("as it was (waits at once)")
                                     : "reads on for " + std::to_string(lingers[index].count()) + " us" +
                                           (index == 1 ? " (now)" : "");
        printRow(name.c_str(), results[index]);
    }
    return 0;
}
