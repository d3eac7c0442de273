#pragma once

#include "foundation/live/Connection.h"
#include "foundation/live/osc/LinkDiagnostics.h"
#include "foundation/util/TimeSource.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/foundation/live/support/RecordingListener.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::foundation::testing {

// A Connection on a fake clock, ticked by hand, with its diagnostics, console messages,
// status changes and listener calls recorded.
class ConnectionHarness {
  public:
    ConnectionHarness() {
        live::setDiagnosticSink([this](const std::string& text) { diagnostics.push_back(text); });
    }
    ~ConnectionHarness() {
        connection.reset();
        live::setDiagnosticSink({});
    }

    void start(const ConnectionConfig& config) {
        connection = std::make_unique<Connection>(config);
        connection->getConnectionStatus().addObserver([this](Observable* source, ObservableEvent event) {
            if (event == ObservableEvent::Changed)
                statuses.push_back(static_cast<ObservableValue<ConnectionStatus>*>(source)->value);
        });
    }

    void tick() { connection->processIncomingOsc(&listener); }
    void advance(double seconds) { now += seconds; }

    // Ticks, without moving the clock, until the condition holds (datagrams take a moment
    // to cross the loopback and the receive thread); false after five seconds.
    bool tickUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            tick();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool sawDiagnostic(const std::string& text) const {
        for (const auto& line : diagnostics)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The control surface of the peer announces version and heartbeat, and the
    // connection has taken both in.
    bool hearControlSurface(FakeLivePeer& peer, const std::string& version) {
        const int port = connection->getReceivePort();
        peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("version").s(version));
        peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("time").f(12.0f));
        return tickUntil([&] { return connection->isControlSurfaceAlive(); });
    }

    // The whole handshake with the peer's control surface: its version and heartbeat, the
    // refresh asked of it (answered with an empty set), up to the connected state. False
    // where it stops short.
    bool connectTo(FakeLivePeer& peer) {
        if (!hearControlSurface(peer, "2.3.2"))
            return false;
        advance(0.2);
        tick();
        if (!peer.waitForAddress("/quenlark/refresh"))
            return false;
        peer.send(connection->getReceivePort(), PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
        if (!tickUntil([&] { return !connection->isRefreshing(); }))
            return false;
        advance(1.1);
        tick();
        return connection->getStatus() == ConnectionStatus::Connected;
    }

    double now = 1000.0;
    ScopedTimeSource clock{[this] { return now; }};
    ConsoleRecorder console;
    RecordingListener listener;
    std::vector<std::string> diagnostics;
    std::vector<ConnectionStatus> statuses;
    std::unique_ptr<Connection> connection;
};

// The configuration that points a connection at the peer, receiving on a free range.
inline ConnectionConfig configFor(const FakeLivePeer& peer) {
    ConnectionConfig config;
    config.firstReceivePort = findFreePortRange(10);
    config.controlSurfacePort = peer.ports().controlSurface;
    config.devicePortA = peer.ports().deviceA;
    config.devicePortB = peer.ports().deviceB;
    return config;
}

} // namespace quenlark::foundation::testing
