// livelink_probe: runs the link to Live headless, on the program's own ports, so that it
// can be checked against any Live-side peer. It ticks at 60 Hz for the given number of
// seconds, prints each status change and console message as it happens, and prints the
// mirrored set as JSON when it stops.
//
//     livelink_probe [--seconds N]

#include "foundation/diagnostics/Console.h"
#include "foundation/live/Connection.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/util/StickyWeakPointerBase.h"
#include "foundation/util/TimeSource.h"
#include "tests/foundation/live/support/LiveStateJson.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace quenlark::foundation;

// Prints what the Live side reports through the listener.
class PrintingListener : public LiveStateChangedListener {
  public:
    void transportStarted(const live::TransportState& state) override { print("transport started", state); }
    void transportStopped(const live::TransportState& state) override { print("transport stopped", state); }
    void transportJumped(const live::TransportState& state) override { print("transport jumped", state); }
    void tempoChanged(const live::TransportState& state) override { print("tempo changed", state); }
    void liveStateReset() override { std::cout << "[listener] live set reset" << std::endl; }
    void trackNamesChanged() override {}

  private:
    static void print(const char* what, const live::TransportState& state) {
        std::cout << "[listener] " << what << " at beat " << state.getBeat() << ", tempo " << state.getTempo()
                  << std::endl;
    }
};

class Probe : private juce::Timer {
  public:
    explicit Probe(double runSeconds) : seconds(runSeconds), startTime(currentTimeSeconds()) {
        connection.getConnectionStatus().addObserver([this](Observable*, ObservableEvent) {
            const ConnectionStatus status = connection.getStatus();
            std::cout << "[status] " << static_cast<int>(status) << " " << Connection::statusToString(status)
                      << std::endl;
        });
        consoleListener = Console::addMessageListener([](const ConsoleMessage& message) {
            std::cout << "[console " << message.level << "] " << message.text << std::endl;
        });
        startTimerHz(60);
    }

    ~Probe() override { Console::removeMessageListener(consoleListener); }

    void printMirror() const {
        // Names from the Live side need not be valid UTF-8: show such bytes, never fail on them.
        const auto mirror = testing::liveStateToJson(*connection.getLiveState());
        std::cout << mirror.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    }

  private:
    void timerCallback() override {
        const double now = currentTimeSeconds();
        StickyWeakPointerBase::update(now);
        connection.processIncomingOsc(&listener);
        Console::removeExpiredMessages();
        if (now - startTime >= seconds) {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    double seconds;
    double startTime;
    PrintingListener listener;
    Connection connection;
    Console::ListenerId consoleListener = 0;
};

[[noreturn]] void usage() {
    std::cerr << "usage: livelink_probe [--seconds N]" << std::endl;
    std::exit(2);
}

// The run time from "--seconds N" (10 s without it).
double parseSeconds(int argc, char** argv) {
    if (argc == 1)
        return 10.0;
    if (argc != 3 || std::string(argv[1]) != "--seconds")
        usage();
    char* end = nullptr;
    const double seconds = std::strtod(argv[2], &end);
    if (*end != '\0' || !(seconds >= 0.0))
        usage();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = parseSeconds(argc, argv);
    juce::ScopedJuceInitialiser_GUI juceSession;
    {
        Probe probe(seconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
        probe.printMirror();
    }
    return 0;
}
