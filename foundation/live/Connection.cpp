#include "foundation/live/Connection.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/live/osc/LinkDiagnostics.h"
#include "foundation/live/routes/ChainRoute.h"
#include "foundation/live/routes/ClipRoute.h"
#include "foundation/live/routes/ClipSlotRoute.h"
#include "foundation/live/routes/ControlSurfaceRoute.h"
#include "foundation/live/routes/DeviceRoute.h"
#include "foundation/live/routes/NativeDeviceRoute.h"
#include "foundation/live/routes/SongRoute.h"
#include "foundation/live/routes/TrackRoute.h"
#include "foundation/util/TimeSource.h"
#include "foundation/util/Versions.h"

#include <sstream>

namespace quenlark::foundation {

Connection::Connection() : Connection(ConnectionConfig{}) {}

Connection::Connection(const ConnectionConfig& connectionConfig)
    : config(connectionConfig), controlSurfaceSender(std::make_unique<live::UDPSocket>(false, false)),
      deviceSenderA(std::make_unique<live::UDPSocket>(false, false)),
      deviceSenderB(std::make_unique<live::UDPSocket>(false, false)), hostLookup(config.resolveHost) {
    receiver.setLocalNetwork(config.localNetwork, config.localNetworkPrefixLength);
    receiver.setReceiveBufferRequest(config.receiveBufferRequest);
    receiver.setQueueCapacity(config.receiveQueueBytes);
    bindReceivePort();
    liveState = std::make_shared<live::LiveState>();
    refreshLiveState = std::make_shared<live::LiveState>();
    setHost("127.0.0.1");
    buildRoutes();
    live::LiveSender::setCurrent(this);
}

Connection::~Connection() {
    if (live::LiveSender::getCurrent() == this)
        live::LiveSender::setCurrent(nullptr);
    sendShutdown();
    changeStatus(ConnectionStatus::NotConnected);
}

void Connection::bindReceivePort() {
    const int lastPort = config.firstReceivePort + config.receivePortCount - 1;
    for (int port = config.firstReceivePort; port <= lastPort; ++port) {
        if (receiver.start(port)) {
            live::writeDiagnostic("Listening on UDP port " + std::to_string(port) + "\n");
            receivePort = port;
            return;
        }
    }
    Console::write(ConsoleMessage(2, "Unable to find free UDP port on this computer between " +
                                         std::to_string(config.firstReceivePort) + " and " +
                                         std::to_string(lastPort + 1) + ". Are they all in use?"));
}

void Connection::buildRoutes() {
    routes.push_back(std::make_unique<live::TrackRoute>());
    routes.push_back(std::make_unique<live::ClipSlotRoute>());
    routes.push_back(std::make_unique<live::ClipRoute>());
    routes.push_back(std::make_unique<live::DeviceRoute>(*this));
    routes.push_back(std::make_unique<live::NativeDeviceRoute>());
    routes.push_back(std::make_unique<live::ChainRoute>());
    routes.push_back(std::make_unique<live::ControlSurfaceRoute>(*this));
    controlSurfaceRoute = routes.back().get();
    routes.push_back(std::make_unique<live::SongRoute>());
}

std::string Connection::statusToString(ConnectionStatus status) {
    switch (status) {
    case ConnectionStatus::NotConnected:
        return "Not Connected";
    case ConnectionStatus::Connecting:
        return "Connecting";
    case ConnectionStatus::Connected:
        return "Connected";
    case ConnectionStatus::ControlSurfaceLost:
        return "Not Connected";
    case ConnectionStatus::ControlSurfaceMismatch:
        return "Control Surface Mismatch";
    }
    return "Unknown status";
}

bool Connection::isControlSurfaceAlive() const {
    return currentTimeSeconds() - lastControlSurfaceTime < controlSurfaceTimeout;
}

bool Connection::isControlSurfaceVersionCompatible() const {
    return isSameMajorVersion(requiredControlSurfaceVersion, controlSurfaceVersion) &&
           isVersionAtLeast(requiredControlSurfaceVersion, controlSurfaceVersion);
}

void Connection::setHost(const std::string& newHost) {
    if (!live::isHostName(newHost)) {
        pointAt(newHost, newHost);
        return;
    }
    pointAt(newHost, newHost == host ? hostAddress : std::string());
    lookUpHost(true);
}

void Connection::updateHost(const std::string& newHost) {
    if (newHost != host)
        setHost(newHost);
    else if (live::isHostName(newHost))
        lookUpHost(true); // the Live computer may have moved to another address under its name
}

void Connection::pointAt(const std::string& newHost, const std::string& address) {
    if (receivePort != -1)
        sendShutdown();
    changeStatus(ConnectionStatus::NotConnected);
    // A refresh, even one complete but not yet switched to, came from the old host.
    refreshing = false;
    refreshDone = false;
    if (newHost != host || address != hostAddress) {
        // Whatever was heard so far came from the control surface at the old address.
        lastControlSurfaceTime = lostControlSurfaceTime;
        controlSurfaceVersion.clear();
    }
    // Sent only to an address: the sends run on the message thread, which must never wait
    // for a name to be looked up.
    const bool hasAddress = !address.empty();
    controlSurfaceTargetSet =
        hasAddress && controlSurfaceSender.setTarget(address, config.controlSurfacePort);
    deviceTargetASet = hasAddress && deviceSenderA.setTarget(address, config.devicePortA);
    deviceTargetBSet = hasAddress && deviceSenderB.setTarget(address, config.devicePortB);
    receiver.setAcceptedRemoteAddress(address);
    host = newHost;
    hostAddress = address;
    live::writeDiagnostic(hasAddress ? "Sending to Live at " + host + "\n"
                                     : "Sending nothing to Live until \"" + host + "\" is found\n");
}

void Connection::lookUpHost(bool askedByUser) {
    hostLookupAskedByUser = askedByUser;
    hostLookup.lookUp(host);
}

// The lookup's answer, taken at the frame: the link follows the name to the address found,
// and stays as it is when the name was not found.
void Connection::followHostLookup() {
    const auto found = hostLookup.takeResult();
    if (!found || found->host != host)
        return; // none yet, or the answer for a name replaced since
    if (found->address.empty())
        reportHostNotFound();
    else if (found->address != hostAddress)
        pointAt(host, found->address);
}

void Connection::reportHostNotFound() {
    nextHostLookupTime = tickTime + hostLookupRetryInterval;
    if (!hostLookupAskedByUser)
        return;
    const std::string text = "Could not look up \"" + host + "\": ";
    Console::write(ConsoleMessage(
        1, hostAddress.empty() ? text + "looking again every " +
                                     std::to_string(static_cast<int>(hostLookupRetryInterval)) + " seconds"
                               : text + "the link to Live stays at " + hostAddress));
}

void Connection::retryHostLookup(double now) {
    if (hostAddress.empty() && live::isHostName(host) && !hostLookup.isLookingUp() &&
        now >= nextHostLookupTime)
        lookUpHost(false);
}

void Connection::processIncomingOsc(LiveStateChangedListener* listener) {
    tickTime = currentTimeSeconds();
    followHostLookup();
    retryHostLookup(tickTime);
    finishRefresh(listener);
    receiver.dispatchAll([this, listener](const live::OscElement& element) { dispatch(element, listener); });
    registerWithControlSurface(tickTime);
    triggerRefresh(tickTime);
    updateStatus(tickTime);
}

void Connection::finishRefresh(LiveStateChangedListener* listener) {
    if (!refreshDone)
        return;
    refreshDone = false;
    if (listener != nullptr)
        listener->liveStateReset();
    std::ostringstream text;
    text << "Refresh complete. Switching to livestate " << refreshLiveState.get() << "\n";
    live::writeDiagnostic(text.str());
    liveState = refreshLiveState;
    refreshLiveState = nullptr;
    refreshing = false;
}

void Connection::dispatch(const live::OscElement& element, LiveStateChangedListener* listener) {
    try {
        if (!element.isMessage())
            throw std::runtime_error("OSC bundles are not supported");
        apply(element.getMessage(), listener);
    } catch (const std::exception& error) {
        live::writeDiagnostic(std::string("OSC Error: ") + error.what());
    }
}

void Connection::apply(const live::OscMessage& message, LiveStateChangedListener* listener) {
    for (const auto& route : routes) {
        if (!route->matches(message.getAddress()))
            continue;
        if (refreshing && route.get() != controlSurfaceRoute) {
            // Part of the set: the refresh is still coming. The control surface's own
            // messages (its heartbeat above all) say nothing about the refresh.
            lastRefreshActivityTime = tickTime;
            refreshAnswerUnderWay = true;
        }
        route->handle(refreshing ? refreshLiveState : liveState, listener, message);
    }
}

void Connection::registerWithControlSurface(double now) {
    if (now <= lastRegistrationTime + registrationInterval)
        return;
    lastRegistrationTime = now;
    sendToControlSurface(live::OscOutMessage("/quenlark/register").add(receivePort));
}

void Connection::triggerRefresh(double now) {
    if (refreshing && !refreshDone && now - lastRefreshActivityTime > refreshRetryInterval &&
        isControlSurfaceAlive() && isControlSurfaceVersionCompatible()) {
        // Nothing of the refresh came for a while: ask again.
        requestRefresh();
        return;
    }
    if (!isControlSurfaceAlive() || !refreshNeeded)
        return;
    if (refreshNeedFirstSeen == 0.0) {
        refreshNeedFirstSeen = now;
        return;
    }
    // Until the control surface has told its version, the need stays pending.
    if (now - refreshNeedFirstSeen <= refreshDelay || controlSurfaceVersion.empty())
        return;
    refreshNeeded = false;
    refreshNeedFirstSeen = 0.0;
    if (isControlSurfaceVersionCompatible())
        requestRefresh();
}

void Connection::requestRefresh() {
    if (!controlSurfaceTargetSet)
        return;
    // An answer under way may still finish after this request; its "refreshdone" then
    // ends a pass that began before the new buffer did, and must not complete the refresh.
    refreshPassesAwaited = refreshing && !refreshDone && refreshAnswerUnderWay ? 2 : 1;
    refreshAnswerUnderWay = false;
    // The heartbeats heard so far set the Live-side clock of the new mirror: a song played
    // before the next heartbeat would otherwise start at a time taken from an unset clock,
    // and stay that far from Live's position.
    auto fresh = std::make_shared<live::LiveState>();
    const auto& clockHeard = refreshing && refreshLiveState ? refreshLiveState : liveState;
    if (clockHeard)
        fresh->getTransport().adoptClockOf(clockHeard->getTransport());
    refreshLiveState = std::move(fresh);
    refreshing = true;
    refreshDone = false;
    systemDropsBeforeRefresh = receiver.getSystemDropCount();
    queueDropsBeforeRefresh = receiver.getDroppedDatagramCount();
    lastRefreshActivityTime = currentTimeSeconds();
    live::writeDiagnostic("Requesting refresh from control surface\n");
    changeStatus(ConnectionStatus::Connecting);
    sendToControlSurface(live::OscOutMessage("/quenlark/refresh").add(1));
}

void Connection::resetLiveState() {
    liveState = std::make_shared<live::LiveState>();
}

void Connection::updateStatus(double now) {
    if (now <= lastStatusUpdateTime + statusInterval)
        return;
    lastStatusUpdateTime = now;
    if (hostAddress.empty()) {
        // Nothing is sent while the host's name has no address: a control surface heard
        // meanwhile is one on this computer that the link has left, and says nothing of
        // the one at the name.
        changeStatus(ConnectionStatus::NotConnected);
        return;
    }
    if (!isControlSurfaceAlive() || controlSurfaceVersion == "0.0.0") {
        changeStatus(ConnectionStatus::ControlSurfaceLost);
        return;
    }
    if (!isControlSurfaceVersionCompatible()) {
        Console::write(
            ConsoleMessage(1, "Connecting Control Surface does not match this application's version"));
        changeStatus(ConnectionStatus::ControlSurfaceMismatch);
        return;
    }
    if (refreshing)
        changeStatus(ConnectionStatus::Connecting);
    else
        setStatus(ConnectionStatus::Connected);
}

void Connection::changeStatus(ConnectionStatus status) {
    if (connectionStatus.value == status)
        return;
    connectionStatus.value = status;
    connectionStatus.notify();
}

void Connection::setStatus(ConnectionStatus status) {
    if (connectionStatus.value == status)
        return;
    changeStatus(status);
    if (status != ConnectionStatus::Connected || host == announcedHost)
        return;
    Console::write(ConsoleMessage(0, host == "127.0.0.1"
                                         ? std::string("Now connected to Live on this computer")
                                         : "Now connected to Live on another computer at " + host));
    announcedHost = host;
}

void Connection::controlSurfaceTimeReceived() {
    lastControlSurfaceTime = currentTimeSeconds();
}

live::HandshakeControl::RefreshDone Connection::refreshDoneReceived() {
    if (!refreshing)
        return RefreshDone::NotRefreshing;
    if (refreshPassesAwaited > 1) {
        --refreshPassesAwaited;
        refreshAnswerUnderWay = false;
        return RefreshDone::Superseded;
    }
    if (requestAgainAfterLoss())
        return RefreshDone::Incomplete;
    refreshDone = true;
    return RefreshDone::Finishing;
}

// The system drops datagrams when the receive socket's buffer is full (a big refresh sent
// faster than a busy or unprivileged receive thread takes it in), and the receive queue
// drops the oldest when the frame is held up while the refresh comes (the track list comes
// first): the mirror would then miss part of the set for good, so the whole refresh is
// asked for again.
bool Connection::requestAgainAfterLoss() {
    const uint32_t lostBySystem = receiver.getSystemDropCount() - systemDropsBeforeRefresh;
    const uint64_t lostInQueue = receiver.getDroppedDatagramCount() - queueDropsBeforeRefresh;
    if (lostBySystem == 0 && lostInQueue == 0) {
        requestsAfterLoss = 0;
        return false;
    }
    if (requestsAfterLoss >= maxRequestsAfterLoss) {
        warnRefreshIncomplete(lostBySystem, lostInQueue);
        requestsAfterLoss = 0;
        return false;
    }
    ++requestsAfterLoss;
    live::writeDiagnostic(std::to_string(lostBySystem + lostInQueue) +
                          " messages of the refresh were lost\n");
    refreshAnswerUnderWay = false; // this answer has ended
    requestRefresh();
    return true;
}

void Connection::warnRefreshIncomplete(uint32_t lostBySystem, uint64_t lostInQueue) {
    std::string text = "The Live set arrived incomplete " + std::to_string(requestsAfterLoss + 1) +
                       " times in a row (" + std::to_string(lostBySystem + lostInQueue) +
                       " messages lost the last time), so part of it may be missing.";
    if (lostBySystem > 0)
        text += " A larger receive buffer helps: sudo sysctl -w net.core.rmem_max=" +
                std::to_string(config.receiveBufferRequest);
    if (lostInQueue > 0)
        text += " This program was held up too long to take all of it in.";
    Console::write(ConsoleMessage(1, text));
}

void Connection::controlSurfaceShutDown() {
    resetLiveState();
    lastControlSurfaceTime = lostControlSurfaceTime;
}

void Connection::sendShutdown() {
    sendToControlSurface(live::OscOutMessage("/quenlark/shutdown").add(receivePort));
}

void Connection::sendToControlSurface(const live::OscOutMessage& message) {
    if (controlSurfaceTargetSet)
        controlSurfaceSender.send(message);
}

void Connection::sendToDevices(const live::OscOutMessage& message) {
    if (deviceTargetASet)
        deviceSenderA.send(message);
    if (deviceTargetBSet)
        deviceSenderB.send(message);
}

void Connection::sendToDevice(int deviceId, const std::string& field,
                              const std::vector<live::OscOutValue>& values) {
    live::OscOutMessage message("/quenlark/response");
    message.add(deviceId).add(field);
    for (const auto& value : values)
        message.add(value);
    sendToDevices(message);
}

void Connection::sendToDevice(int deviceId, const std::string& field, int value) {
    sendToDevice(deviceId, field, std::vector<live::OscOutValue>{value});
}

void Connection::sendToDevice(int deviceId, const std::string& field, float value) {
    sendToDevice(deviceId, field, std::vector<live::OscOutValue>{value});
}

void Connection::sendArbiterId(int deviceId) {
    sendToControlSurface(live::OscOutMessage("/quenlark/arbiterId").add(deviceId));
}

} // namespace quenlark::foundation
