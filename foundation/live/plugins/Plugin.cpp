/*
 * Implements the base plug-in: every hook is an empty default for subclasses to override.
 * Sidechain requests are kept in a map keyed by input name. The sendToDevice overloads wrap their
 * single value, or none, in a list and funnel into one overload that resolves the bound device and
 * the current sender before sending.
 */
#include "foundation/live/plugins/Plugin.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/LiveSender.h"

namespace quenlark::foundation {

Plugin::Plugin(const DevicePointer& boundDevice) : device(boundDevice) {}

// The destructor is declared pure in the header but still needs this body, because every subclass
// destructor calls it.
Plugin::~Plugin() = default;

void Plugin::update(const live::TransportState&) {}
void Plugin::parameterChanged(const Symbol&, const std::shared_ptr<live::DeviceParam>&) {}
void Plugin::modulatorChanged(const Symbol&, const std::shared_ptr<live::DeviceModulator>&) {}
void Plugin::reset() {}
void Plugin::transportStarted(const live::TransportState&) {}
void Plugin::transportStopped(const live::TransportState&) {}
void Plugin::transportJumped(const live::TransportState&) {}
void Plugin::processNotes(const live::TransportState&, const NoteList&) {}

void Plugin::setSidechain(Symbol input, TrackOutputKey source) {
    sidechains.try_emplace(input, source);
}

void Plugin::sendToDevice(const std::string& field) {
    sendToDevice(field, std::vector<live::OscOutValue>{});
}

void Plugin::sendToDevice(const std::string& field, int value) {
    sendToDevice(field, std::vector<live::OscOutValue>{value});
}

void Plugin::sendToDevice(const std::string& field, float value) {
    sendToDevice(field, std::vector<live::OscOutValue>{value});
}

void Plugin::sendToDevice(const std::string& field, const std::string& value) {
    sendToDevice(field, std::vector<live::OscOutValue>{value});
}

void Plugin::sendToDevice(const std::string& field, const std::vector<live::OscOutValue>& values) {
    // Locking the weak pointer into a local keeps the device alive for the whole send.
    const auto boundDevice = getDevice();
    live::LiveSender* sender = live::LiveSender::getCurrent();
    if (boundDevice == nullptr || sender == nullptr)
        return;
    // When wireDeviceId yields no id for the device, the message is dropped without notice.
    if (const auto deviceId = live::wireDeviceId(boundDevice->getId()))
        sender->sendToDevice(*deviceId, field, values);
}

} // namespace quenlark::foundation
