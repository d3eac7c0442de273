/*
 * Turns each "/quenlark/controlsurface" message into a call on the handshake that the route
 * belongs to, or into a console or diagnostic line. The first argument names the field, and handle
 * looks that name up in a static table. The table pairs each name with the number of values it
 * needs after the name and with the function that applies it. A known name with too few values
 * changes nothing and is not reported; an unknown name gets a diagnostic. The functions reach the
 * connection through getConnection and reach the mirrored set through the context.
 */
#include "foundation/live/routes/ControlSurfaceRoute.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/live/model/Transport.h"
#include "foundation/live/osc/LinkDiagnostics.h"
#include "foundation/live/routes/RouteContext.h"

#include <cmath>

namespace quenlark::foundation::live {

namespace {

using C = const RouteContext&;

// An int32 version is read as a patch number, so 7 becomes "1.0.7"; any other argument is passed
// on as its string.
void version(ControlSurfaceRoute& route, C c) {
    const OscArgument& value = c.value(0);
    route.getConnection().controlSurfaceVersionReceived(
        value.isInt32() ? "1.0." + std::to_string(value.getInt32()) : value.getString());
}

// The heartbeat counts however the clock reads; a clock that is not a finite number would
// poison the offset between the clocks, and is left out of it.
void time(ControlSurfaceRoute& route, C c) {
    route.getConnection().controlSurfaceTimeReceived();
    const float liveTime = c.floatValue(0);
    if (std::isfinite(liveTime))
        c.target.getTransport().addClockOffsetSample(liveTime);
}

void refreshDone(ControlSurfaceRoute& route, C) {
    // Each outcome of the handshake's refresh bookkeeping only gets its own diagnostic here; this
    // route changes no state of its own.
    switch (route.getConnection().refreshDoneReceived()) {
    case HandshakeControl::RefreshDone::Finishing:
        writeDiagnostic("Refresh done. Waiting until next frame to finalize.\n");
        break;
    case HandshakeControl::RefreshDone::Superseded:
        writeDiagnostic("Refresh done for an earlier request. Waiting for the latest one.\n");
        break;
    case HandshakeControl::RefreshDone::Incomplete:
        writeDiagnostic("Refresh done, but messages of it were lost on the way. Requested it again.\n");
        break;
    case HandshakeControl::RefreshDone::NotRefreshing:
        writeDiagnostic("Received control surface refresh done while not refreshing.\n");
        break;
    }
}

void shutdown(ControlSurfaceRoute& route, C c) {
    route.getConnection().controlSurfaceShutDown();
    // The listener is optional. When one is set, it hears of the reset only after the connection
    // has handled the shut-down.
    if (c.listener != nullptr)
        c.listener->liveStateReset();
}

void error(ControlSurfaceRoute&, C c) {
    // The table asks for two values, so index 1 exists: it is read as an int32 port for the socket
    // failure and as a path string for the missing version file.
    const std::string code = c.stringValue(0);
    if (code == "CS_RECEIVE_SOCKET_FAILED")
        Console::write(ConsoleMessage(2, "Control surface unable to connect, UDP port " +
                                             std::to_string(c.intValue(1)) +
                                             " might be in use. Please fix and reload song"));
    else if (code == "CS_VERSION_FILE_NOT_FOUND")
        Console::write(
            ConsoleMessage(2, "Control surface couldn't find version file at " + c.stringValue(1)));
    else
        Console::write(ConsoleMessage(1, "Unknown control surface error " + code));
}

const RouteFieldTable<ControlSurfaceRoute>& controlSurfaceRouteFields() {
    // A function-local static, so the table is built once, on the first call. "registered" reports
    // that a refresh is needed, as "refreshneeded" does, but writes no diagnostic. "startup"
    // resets the live state through the connection.
    static const RouteFieldTable<ControlSurfaceRoute> table{
        {"version", {1, version}},
        {"registered", {0, [](ControlSurfaceRoute& r, C) { r.getConnection().refreshNeededReported(); }}},
        {"time", {1, time}},
        {"refreshdone", {0, refreshDone}},
        {"refreshneeded",
         {0,
          [](ControlSurfaceRoute& r, C) {
              writeDiagnostic("** Control surface says refresh is needed");
              r.getConnection().refreshNeededReported();
          }}},
        {"startup", {0, [](ControlSurfaceRoute& r, C) { r.getConnection().resetLiveState(); }}},
        {"shutdown", {0, shutdown}},
        {"error", {2, error}},
        {"log",
         {1, [](ControlSurfaceRoute&,
                C c) { writeDiagnostic("++ Control surface: " + c.stringValue(0) + "\n"); }}},
    };
    return table;
}

} // namespace

void ControlSurfaceRoute::handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                                 const OscMessage& message) {
    // The first argument is the field name; the context's values start at argument 1, so value(0)
    // is the second argument.
    const std::string name = message[0].getString();
    const RouteContext context{*target, listener, message, 1};
    bool known = false;
    // findField sets known, so a known field that lacks values falls through here without any
    // diagnostic.
    if (const auto* field = findField(controlSurfaceRouteFields(), name, context, known))
        field->apply(*this, context);
    else if (!known)
        writeDiagnostic("Control surface: unknown message " + name + "\n");
}

} // namespace quenlark::foundation::live
