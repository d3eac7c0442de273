#pragma once

#include "foundation/live/ConnectionStatus.h"
#include "foundation/live/model/LiveSender.h"
#include "foundation/live/osc/HostAddress.h"
#include "foundation/live/osc/HostLookup.h"
#include "foundation/live/osc/OscOutMessage.h"
#include "foundation/live/osc/OscReceiver.h"
#include "foundation/live/osc/OscSender.h"
#include "foundation/live/routes/HandshakeControl.h"
#include "foundation/live/routes/OscRoute.h"
#include "foundation/observable/ObservableValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quenlark::foundation {

namespace live {
class LiveState;
class OscElement;
} // namespace live

class LiveStateChangedListener;

// Where the link listens and whom it talks to. The program uses the defaults; tests
// move the ports so that they can run side by side, narrow the local network to play a
// foreign sender from a second loopback address, lower the receive buffer to play a system
// that caps it and the receive queue to play a frame held up through a big refresh, and
// look host names up in a table of their own to play a Live computer whose address changes
// or whose name is slow to resolve.
struct ConnectionConfig {
    int firstReceivePort = 30001;
    int receivePortCount = 10;
    int controlSurfacePort = 34000;
    int devicePortA = 35000;
    int devicePortB = 35001;
    std::string localNetwork = "127.0.0.0";
    int localNetworkPrefixLength = 8;
    int receiveBufferRequest = live::UDPSocket::receiveBufferRequest;
    std::size_t receiveQueueBytes = live::OscReceiver::maxQueuedBytes;
    // The host's IPv4 address as dotted text, or "" when it cannot be resolved. Called for
    // each lookup on a thread of its own, which may still run after the connection has gone:
    // it must own what it uses.
    std::function<std::string(const std::string& host)> resolveHost = live::resolveIPv4Host;
};

// The application's end of the OSC link with Live: the receive port, one sender per
// Live-side peer (the control surface, the devices' two ports), the mirrored Live set
// in two buffers (the current one and the one a running refresh fills), the route table
// that applies incoming messages, and the handshake that registers with the control
// surface, refreshes the mirror and checks the control surface's version.
//
// Everything runs on the message thread, once per frame, in processIncomingOsc; only the
// receiver's thread, and the lookups of the host's name, run beside it. While it exists it
// is the process's LiveSender, through which the mirrored set answers the Live side.
class Connection : public live::LiveSender, public live::HandshakeControl {
  public:
    Connection();
    explicit Connection(const ConnectionConfig& config);
    ~Connection() override;

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The per-frame step: follow the host's name to the address a lookup found, finish a
    // refresh, apply the queued messages, register, ask for a refresh when one is due,
    // update the status.
    void processIncomingOsc(LiveStateChangedListener* listener);

    std::shared_ptr<live::LiveState> getLiveState() const { return liveState; }

    // Not connected, whatever is heard, while the host's name has no address.
    ConnectionStatus getStatus() const { return connectionStatus.value; }
    ObservableValue<ConnectionStatus>& getConnectionStatus() { return connectionStatus; }
    static std::string statusToString(ConnectionStatus status);

    bool isControlSurfaceAlive() const;
    // The control-surface version this application requires.
    static std::string getVersion() { return requiredControlSurfaceVersion; }
    bool isControlSurfaceVersionCompatible() const;
    const std::string& getControlSurfaceVersion() const { return controlSurfaceVersion; }

    // Tells the control surface at the old host that this application leaves it, then
    // points the senders at the Live computer, and accepts datagrams from it. A dotted
    // address is taken at once; a name is looked up on a thread of its own, and the link
    // follows it to the address found at a later frame. Meanwhile a name already set keeps
    // its address, and another name has none: nothing is sent until it is found.
    void setHost(const std::string& newHost);
    // The host named again (the address field committed): another host is set; the same
    // name is looked up again, and the link moves only when it is found at another address.
    // A lookup that fails leaves the link as it is and says so on the console.
    void updateHost(const std::string& newHost);
    const std::string& getHost() const { return host; }
    // Whether the host's name is being looked up.
    bool isLookingUpHost() const { return hostLookup.isLookingUp(); }
    int getReceivePort() const { return receivePort; }

    void requestRefresh();
    void resetLiveState() override;
    bool isRefreshing() const { return refreshing; }

    void sendToControlSurface(const live::OscOutMessage& message);
    void sendToDevices(const live::OscOutMessage& message) override;
    void sendToDevice(int deviceId, const std::string& field,
                      const std::vector<live::OscOutValue>& values) override;
    void sendToDevice(int deviceId, const std::string& field, int value);
    void sendToDevice(int deviceId, const std::string& field, float value);
    void sendArbiterId(int deviceId) override;

    // Datagrams dropped because their sender is neither local nor the Live host.
    std::uint64_t getRejectedSenderCount() const { return receiver.getRejectedSenderCount(); }
    // Datagrams lost on the way in, counting on (any thread): by the system, while the
    // receive socket's buffer was full (wrapping: compare differences), and by the receive
    // queue, while the frames did not take them in.
    std::uint32_t getSystemDropCount() const { return receiver.getSystemDropCount(); }
    std::uint64_t getReceiveQueueDropCount() const { return receiver.getDroppedDatagramCount(); }

    // The handshake as the control surface and the devices drive it (their routes).
    void controlSurfaceVersionReceived(const std::string& version) override {
        controlSurfaceVersion = version;
    }
    void controlSurfaceTimeReceived() override;
    void refreshNeededReported() override { refreshNeeded = true; }
    RefreshDone refreshDoneReceived() override;
    void controlSurfaceShutDown() override;

    static constexpr const char* requiredControlSurfaceVersion = "2.3.2";
    static constexpr double registrationInterval = 1.0;
    static constexpr double statusInterval = 1.0;
    static constexpr double controlSurfaceTimeout = 15.0;
    static constexpr double refreshDelay = 0.1;
    // A refresh that gets nothing of the set for this long is requested again.
    static constexpr double refreshRetryInterval = 10.0;
    // A refresh that lost messages on the way (in the system or in the receive queue) is
    // requested again this often in a row, then taken as it came, with a warning.
    static constexpr int maxRequestsAfterLoss = 3;
    static constexpr double lostControlSurfaceTime = -1000.0;
    // A host name not found is looked up again this often, until it is found.
    static constexpr double hostLookupRetryInterval = 10.0;

  private:
    void bindReceivePort();
    void buildRoutes();
    void finishRefresh(LiveStateChangedListener* listener);
    void dispatch(const live::OscElement& element, LiveStateChangedListener* listener);
    void apply(const live::OscMessage& message, LiveStateChangedListener* listener);
    void registerWithControlSurface(double now);
    void triggerRefresh(double now);
    void updateStatus(double now);
    void setStatus(ConnectionStatus status);
    void changeStatus(ConnectionStatus status);
    void sendShutdown();
    // setHost, with the host's address already resolved ("" for none yet).
    void pointAt(const std::string& newHost, const std::string& address);
    void lookUpHost(bool askedByUser);
    void followHostLookup();
    void reportHostNotFound();
    void retryHostLookup(double now);
    // Whether messages of the refresh were lost; if so, asks again while it may.
    bool requestAgainAfterLoss();
    void warnRefreshIncomplete(uint32_t lostBySystem, uint64_t lostInQueue);

    ConnectionConfig config;
    int receivePort = -1;
    live::OscReceiver receiver;
    live::OscSender controlSurfaceSender;
    live::OscSender deviceSenderA;
    live::OscSender deviceSenderB;
    std::shared_ptr<live::LiveState> liveState;
    std::shared_ptr<live::LiveState> refreshLiveState;
    double lastControlSurfaceTime = lostControlSurfaceTime;
    bool controlSurfaceTargetSet = false;
    bool deviceTargetASet = false;
    bool deviceTargetBSet = false;
    std::string controlSurfaceVersion;
    bool refreshing = false;
    bool refreshNeeded = true;
    bool refreshDone = false;
    // How many "refreshdone"s must still come before the refresh buffer is complete: two
    // while the answer to a request that was asked again may still finish.
    int refreshPassesAwaited = 0;
    // Whether part of the set came into the refresh buffer since the latest request (or
    // since the end of an earlier answer).
    bool refreshAnswerUnderWay = false;
    // The receive socket's and the receive queue's drop counts when the refresh was requested.
    uint32_t systemDropsBeforeRefresh = 0;
    uint64_t queueDropsBeforeRefresh = 0;
    int requestsAfterLoss = 0;
    std::vector<std::unique_ptr<live::OscRoute>> routes;
    const live::OscRoute* controlSurfaceRoute = nullptr;
    std::string host;
    // What the host resolved to: the address the senders and the sender check use; "" while
    // a name is not found (nothing is sent then).
    std::string hostAddress;
    live::HostLookup hostLookup;
    // Whether the user asked for the lookup under way: a failure is told on the console then;
    // the retries of a name not found fail quietly.
    bool hostLookupAskedByUser = false;
    double nextHostLookupTime = 0.0;
    std::string announcedHost;
    ObservableValue<ConnectionStatus> connectionStatus{ConnectionStatus::NotConnected};

    double lastRegistrationTime = 0.0;
    double refreshNeedFirstSeen = 0.0;
    // The latest request, or the latest part of the set that came in answer to it.
    double lastRefreshActivityTime = 0.0;
    double tickTime = 0.0;
    double lastStatusUpdateTime = 0.0;
};

} // namespace quenlark::foundation
