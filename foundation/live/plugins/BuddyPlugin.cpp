/*
 * Relays a buddy device's notes and parameters to the plug-in it is paired with, and unpairs both
 * sides whenever the device's "buddyId" parameter changes. The constructor observes that
 * parameter, and the destructor removes the observer so that no callback reaches a destroyed
 * plug-in.
 */
#include "foundation/live/plugins/BuddyPlugin.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/DeviceParam.h"

namespace quenlark::foundation {

BuddyPlugin::BuddyPlugin(const DevicePointer& buddyDevice)
    : Plugin(buddyDevice), buddyIdParam(buddyDevice->getOrCreateParam("buddyId"_sym)) {
    buddyIdObserver = buddyIdParam->addObserver([this](Observable*, ObservableEvent) { buddyIdChanged(); });
}

BuddyPlugin::~BuddyPlugin() {
    buddyIdParam->removeObserver(buddyIdObserver);
}

void BuddyPlugin::buddyIdChanged() {
    buddyId = buddyIdParam->getInt(0, 0);
    // Both directions are cleared, so the former partner stops pointing back here. The manager's
    // pairBuddy then pairs again using the new id.
    if (const auto partner = getBuddy())
        partner->setBuddy(nullptr);
    setBuddy(nullptr);
}

void BuddyPlugin::parameterChanged(const Symbol& name, const std::shared_ptr<live::DeviceParam>& parameter) {
    // Its own pairing parameter is never forwarded to the partner.
    if (name == "buddyId"_sym)
        return;
    if (const auto partner = getBuddy())
        partner->parameterChanged(name, parameter);
}

void BuddyPlugin::processNotes(const live::TransportState& state, const NoteList& notes) {
    if (const auto partner = getBuddy())
        partner->processNotes(state, notes);
}

} // namespace quenlark::foundation
