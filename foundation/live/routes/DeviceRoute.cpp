/*
 * Applies "/quenlark/device" messages from the product's own Live-side devices to the mirrored
 * set. handle checks the header's types and builds a RouteContext with the beat, the device id and
 * where the values start. applyObjectField then creates the device if it is missing and runs the
 * function that a static table keeps for the field name. Most entries write one property on the
 * device. "class" also updates the arbiter, replies to that device through the connection and
 * tells the listener. "refreshneeded" messages every device before it reports the refresh.
 */
#include "foundation/live/routes/DeviceRoute.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/DeviceModulator.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/live/model/Note.h"
#include "foundation/live/model/Transport.h"
#include "foundation/live/osc/LinkDiagnostics.h"
#include "foundation/live/routes/RouteContext.h"

#include <sstream>

namespace quenlark::foundation::live {

namespace {

using C = const RouteContext&;

// Creates the device when the id is new, so the field functions can write to it without checking.
AbletonDeviceRepresentation& device(C context) {
    return *context.target.getOrCreateDevice(context.id);
}

// The transport state at the moment the message is applied; parameters and notes store it with
// their values.
TransportState snapshot(C context) {
    return context.target.getTransport().getTransportState();
}

// The values from the index on as parameter values: int32, float32 and strings as Symbols.
std::vector<DeviceParamValue> parameterValues(C context, std::size_t first) {
    std::vector<DeviceParamValue> values;
    // Arguments of any other type are skipped, so the result can be shorter than the value count.
    // For example, the values ("cutoff", 3, 0.5, "lo") read from index 1 give [3, 0.5, Symbol lo].
    for (std::size_t index = first; index < context.getValueCount(); ++index) {
        const OscArgument& argument = context.value(index);
        if (argument.isInt32())
            values.emplace_back(argument.getInt32());
        else if (argument.isFloat32())
            values.emplace_back(argument.getFloat32());
        else if (argument.isString())
            values.emplace_back(Symbol(argument.getString()));
    }
    return values;
}

void params(DeviceRoute&, C c) {
    const Symbol name = c.symbolValue(0);
    AbletonDeviceRepresentation& target = device(c);
    // The table requires only the name; a name with no values is reported and leaves the parameter
    // untouched.
    if (c.getValueCount() < 2) {
        writeDiagnostic("Error receiving device parameter " + name.toString() + " for plugin " +
                        target.getClassName().toString() + ". No values received.\n");
        return;
    }
    target.getOrCreateParam(name)->setValues(parameterValues(c, 1), snapshot(c));
}

// Value 0 names the modulator and value 1 names the setting. "type" sets the modulator's type from
// value 2; any other setting names a modulator parameter whose values start at index 2.
void modulators(DeviceRoute&, C c) {
    const std::string setting = c.stringValue(1);
    const bool isType = setting == "type";
    if (isType && c.getValueCount() < 3)
        return; // a type without its word changes nothing
    const auto modulator = device(c).getOrCreateModulator(c.symbolValue(0));
    if (isType)
        modulator->setType(c.symbolValue(2));
    else
        modulator->getOrCreateParam(Symbol(setting))->setValues(parameterValues(c, 2), snapshot(c));
}

void role(DeviceRoute&, C c) {
    const std::string word = c.stringValue(0);
    // "buddy" is handled here before the shared mapping. "midi_effect" is dropped quietly and
    // leaves the role as it was; any other unmapped word is logged.
    if (word == "buddy")
        device(c).setRole(RoleBuddy);
    else if (const auto role = deviceRoleFromWord(word))
        device(c).setRole(*role);
    else if (word != "midi_effect")
        writeDiagnostic("Unknown device role " + word);
}

// The order matters here: the class is set, and then the arbiter is updated so that it sees the
// class. "engineConnected" then goes back to that device id with no values, and the listener
// receives the device last.
void setClass(DeviceRoute& route, C c) {
    const auto target = c.target.getOrCreateDevice(c.id);
    target->setClass(c.symbolValue(0));
    c.target.updateArbiter();
    route.getConnection().sendToDevice(static_cast<int>(c.id), "engineConnected", std::vector<OscOutValue>{});
    if (c.listener != nullptr)
        c.listener->deviceClassReceived(target);
}

void error(DeviceRoute&, C c) {
    const std::string code = c.stringValue(0);
    if (code == "MFL_RECEIVE_PORT_FAILED")
        Console::write(ConsoleMessage(2, "Quenlark plugins unable to receive, UDP port " +
                                             std::to_string(c.intValue(1)) +
                                             " is in use by another application. Please fix (close Max?)"));
    else
        writeDiagnostic("Unknown plugin error " + code);
}

void refreshNeeded(DeviceRoute& route, C) {
    // Every device is sent "/quenlark/dummy" before the refresh is reported to the connection.
    route.getConnection().sendToDevices(OscOutMessage("/quenlark/dummy"));
    writeDiagnostic("** A MFL device says refresh is needed\n");
    route.getConnection().refreshNeededReported();
}

void maxVersion(DeviceRoute&, C c) {
    std::ostringstream text;
    // The int32 value is printed in hex, so 1234 gives "Max version is 0x4d2".
    text << "Max version is 0x" << std::hex << c.intValue(0);
    writeDiagnostic(text.str());
}

const RouteFieldTable<DeviceRoute>& deviceRouteFields() {
    // "notes" passes its two int32 values and the transport snapshot to a new Note. "time" is
    // accepted and does nothing, so it does not count as unknown. "clear" resets the role;
    // "delete" also marks the class unknown, but the device stays in the set.
    static const RouteFieldTable<DeviceRoute> table{
        {"notes",
         {2,
          [](DeviceRoute&, C c) {
              device(c).addNote(std::make_shared<Note>(c.intValue(0), c.intValue(1), snapshot(c)));
          }}},
        {"params", {1, params}},
        {"modulators", {2, modulators}},
        {"role", {1, role}},
        {"class", {1, setClass}},
        {"app", {1, [](DeviceRoute&, C c) { device(c).setAppId(c.intValue(0)); }}},
        {"version", {1, [](DeviceRoute&, C c) { device(c).setVersion(c.intValue(0)); }}},
        {"time", {0, [](DeviceRoute&, C) {}}},
        {"path", {1, [](DeviceRoute&, C c) { device(c).setPath(juce::String(c.stringValue(0))); }}},
        {"clear", {0, [](DeviceRoute&, C c) { device(c).setRole(RoleNotSet); }}},
        {"delete",
         {0,
          [](DeviceRoute&, C c) {
              device(c).setRole(RoleNotSet);
              device(c).setClassKnown(false);
          }}},
        {"error", {2, error}},
        {"refreshneeded", {0, refreshNeeded}},
        {"maxversion", {1, maxVersion}},
    };
    return table;
}

} // namespace

// Several words map to the same role. Any other word gives an empty result, and each caller
// decides what to do with it.
std::optional<std::int32_t> deviceRoleFromWord(const std::string& word) {
    if (word == "instrument")
        return RoleInstrument;
    if (word == "effect" || word == "audio_effect")
        return RoleEffect;
    if (word == "extender" || word == "properties")
        return RoleProperties;
    if (word == "monitor" || word == "status")
        return RoleStatus;
    return std::nullopt;
}

void DeviceRoute::handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                         const OscMessage& message) {
    // Two header layouts are accepted. With "ffis" the header is 4, so the beat is argument 1, the
    // id argument 2 and the name argument 3. With "fis" the header is 3, so the beat, id and name
    // are arguments 0, 1 and 2.
    std::size_t header = 0;
    if (startsWithTypes(message, "ffis"))
        header = 4;
    else if (startsWithTypes(message, "fis"))
        header = 3;
    else {
        writeDiagnostic(
            "Invalid message types for device message: needs time, id, field name and optional value");
        return;
    }
    // The beat comes just before the id, the field name just after it.
    const RouteContext context{
        *target, listener, message, header, toId(message[header - 2]), message[header - 3].getFloat32()};
    const std::string name = message[header - 1].getString();
    // The device is created even for an unknown field.
    applyObjectField(*this, deviceRouteFields(), name, context,
                     [&context] { context.target.getOrCreateDevice(context.id); });
    // A second lookup, so that unknown fields are logged together with their beat, while known
    // fields that lack values stay silent.
    if (!deviceRouteFields().contains(name))
        writeDiagnostic("Device: unknown field " + name + " sent at beat " + std::to_string(context.beat));
}

} // namespace quenlark::foundation::live
