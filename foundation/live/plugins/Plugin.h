#pragma once

#include "foundation/live/osc/OscOutMessage.h"
#include "foundation/live/plugins/TrackOutputKey.h"
#include "foundation/util/Symbol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quenlark::foundation::live {
class AbletonDeviceRepresentation;
class DeviceModulator;
class DeviceParam;
class Note;
class TransportState;
} // namespace quenlark::foundation::live

namespace quenlark::foundation {

// The application's object for one video device of the Live set. The plug-in manager
// drives it once per frame (reset when the device announced its class again, modulators,
// notes, every parameter, then update) and passes the song's transport events on.
// Every base operation does nothing.
class Plugin {
  public:
    using DevicePointer = std::shared_ptr<live::AbletonDeviceRepresentation>;
    using NoteList = std::vector<std::shared_ptr<live::Note>>;

    explicit Plugin(const DevicePointer& device);
    virtual ~Plugin() = 0;

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    virtual void update(const live::TransportState& state);
    virtual void parameterChanged(const Symbol& name, const std::shared_ptr<live::DeviceParam>& parameter);
    virtual void modulatorChanged(const Symbol& key, const std::shared_ptr<live::DeviceModulator>& modulator);
    virtual void reset();
    virtual void transportStarted(const live::TransportState& state);
    virtual void transportStopped(const live::TransportState& state);
    virtual void transportJumped(const live::TransportState& state);
    // The notes received since the last frame, in order of arrival (possibly none).
    virtual void processNotes(const live::TransportState& state, const NoteList& notes);

    // The device, or null once it has gone: the plug-in does not keep it alive.
    DevicePointer getDevice() const { return device.lock(); }

    // Records that the input reads a track's tap in this frame; the first call for an
    // input in a frame stands. The manager empties the list before each frame's calls.
    void setSidechain(Symbol input, TrackOutputKey source);
    const std::unordered_map<Symbol, TrackOutputKey>& getSidechains() const { return sidechains; }
    void clearSidechains() { sidechains.clear(); }

    // 1 asks the engine to render the device's chain even while it is silent.
    std::int32_t getAlwaysActive() const { return alwaysActive; }
    void setAlwaysActive(std::int32_t active) { alwaysActive = active; }

    // The paired plug-in of a buddy device, held weakly: a pair never keeps itself alive.
    std::shared_ptr<Plugin> getBuddy() const { return buddy.lock(); }
    void setBuddy(const std::shared_ptr<Plugin>& partner) { buddy = partner; }

    // Replies to this plug-in's own device on the Live side ("/quenlark/response").
    // Nothing is sent once the device has gone or while no connection exists.
    void sendToDevice(const std::string& field);
    void sendToDevice(const std::string& field, int value);
    void sendToDevice(const std::string& field, float value);
    void sendToDevice(const std::string& field, const std::string& value);
    void sendToDevice(const std::string& field, const std::vector<live::OscOutValue>& values);

  private:
    std::unordered_map<Symbol, TrackOutputKey> sidechains;
    std::weak_ptr<live::AbletonDeviceRepresentation> device;
    std::weak_ptr<Plugin> buddy;
    std::int32_t alwaysActive = 0;
};

} // namespace quenlark::foundation
