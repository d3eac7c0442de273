#pragma once

#include "foundation/live/model/DeviceModulator.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/live/model/Note.h"
#include "foundation/live/osc/OscOutMessage.h"
#include "foundation/util/Symbol.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quenlark::foundation::live {

class Chain;
class LiveState;

// The role a device plays in the engine.
enum DeviceRole {
    RoleNotSet = 0,
    RoleGenerator = 1,
    RoleInstrument = 2,
    RoleEffect = 3,
    RoleProperties = 4,
    RoleStatus = 5,
    RoleBuddy = 6,
};

// A mirrored Live device: a device of ours (class, version, role, parameters, modulators,
// MIDI notes) or one of Live's own devices and racks (name, role, activity, a rack's chains).
class AbletonDeviceRepresentation {
  public:
    static constexpr std::size_t maxBufferedNotes = 0x100000;

    AbletonDeviceRepresentation() = default;
    ~AbletonDeviceRepresentation();
    AbletonDeviceRepresentation(const AbletonDeviceRepresentation&) = delete;
    AbletonDeviceRepresentation& operator=(const AbletonDeviceRepresentation&) = delete;

    uint64_t getId() const { return id; }
    void setId(uint64_t deviceId) { id = deviceId; }
    int32_t getAppId() const { return appId; }
    void setAppId(int32_t app) { appId = app; }
    int32_t getRole() const { return role; }
    void setRole(int32_t newRole) { role = newRole; }
    Symbol getClassName() const { return className; }
    const juce::String& getName() const { return name; }
    void setName(const juce::String& deviceName) { name = deviceName; }
    int32_t getVersion() const { return version; }
    void setVersion(int32_t classVersion) { version = classVersion; }
    bool isActive() const { return active; }
    void setActive(bool on) { active = on; }
    bool isClassKnown() const { return classKnown; }
    void setClassKnown(bool known) { classKnown = known; }
    bool getIsRack() const { return isRack; }
    void setIsRack(bool rack) { isRack = rack; }
    bool getIsDrumRack() const { return isDrumRack; }
    void setIsDrumRack(bool drumRack) { isDrumRack = drumRack; }
    bool hasClassChanged() const { return classChanged; }
    void clearClassChanged() { classChanged = false; }
    const juce::String& getPath() const { return path; }
    void setPath(const juce::String& devicePath) { path = devicePath; }

    // A rack's chains that still exist, in order.
    std::vector<std::shared_ptr<Chain>> getChains() const;
    // A rack's chains, in order, up to the first id 0. The rack lists them without owning
    // them (a chain owns its devices, so a faulty peer could close a loop of owners); a
    // listed chain is kept in the set for as long as the rack lists it.
    void setChains(LiveState& state, const std::vector<uint64_t>& ids);

    // Marks the class as received; a different class replaces the old one and empties the
    // parameters (the device sends them again). Always marks the class as changed.
    void setClass(Symbol newClassName);

    const std::vector<std::shared_ptr<DeviceParam>>& getParams() const { return params; }
    // The parameter of that name; appended empty when the device holds none yet, so a
    // plug-in may bind to it before the device sends it.
    std::shared_ptr<DeviceParam> getOrCreateParam(Symbol paramName);
    // Takes these parameter objects off the list; the others keep their order.
    void removeParams(const std::vector<std::shared_ptr<DeviceParam>>& toRemove);

    const std::unordered_map<Symbol, std::shared_ptr<DeviceModulator>>& getModulators() const {
        return modulators;
    }
    std::shared_ptr<DeviceModulator> getOrCreateModulator(Symbol key);

    // Notes received since the last frame. Past maxBufferedNotes a note is dropped, and
    // the first note dropped after each emptying is reported.
    const std::vector<std::shared_ptr<Note>>& getNoteBuffer() const { return noteBuffer; }
    void addNote(std::shared_ptr<Note> note);
    void clearNoteBuffer();

    // True when an audible chain of this rack holds a video device.
    bool hasAudibleVideoDevices() const;

    // A reply to this device on the Live side ("/quenlark/response").
    void send(const std::string& field) const;
    void send(const std::string& field, const std::vector<OscOutValue>& values) const;

  private:
    void unlistChains();

    std::vector<std::weak_ptr<Chain>> chains;
    uint64_t id = 0;
    int32_t appId = -1;
    int32_t role = RoleNotSet;
    Symbol className;
    juce::String name;
    int32_t version = -1;
    bool active = false;
    bool classKnown = false;
    bool isRack = false;
    bool isDrumRack = false;
    bool classChanged = false;
    std::vector<std::shared_ptr<DeviceParam>> params;
    std::unordered_map<Symbol, std::shared_ptr<DeviceModulator>> modulators;
    juce::String path;
    std::vector<std::shared_ptr<Note>> noteBuffer;
    bool overflowReported = false;
};

} // namespace quenlark::foundation::live
