#pragma once

#include "foundation/live/plugins/Plugin.h"

#include <cstdint>
#include <memory>

namespace quenlark::foundation {

// The plug-in of a buddy device: relays its parameters (all but "buddyId") and its notes
// to the plug-in of the device named by "buddyId". The manager pairs the two; a change of
// "buddyId" breaks the pair at once and the manager pairs again on the next frame.
class BuddyPlugin : public Plugin {
  public:
    explicit BuddyPlugin(const DevicePointer& device);
    ~BuddyPlugin() override;

    void parameterChanged(const Symbol& name, const std::shared_ptr<live::DeviceParam>& parameter) override;
    void processNotes(const live::TransportState& state, const NoteList& notes) override;

    // The id of the device to pair with; 0 for none.
    std::int32_t getBuddyId() const { return buddyId; }

  private:
    void buddyIdChanged();

    std::shared_ptr<live::DeviceParam> buddyIdParam;
    std::int32_t buddyId = 0;
    std::uint64_t buddyIdObserver = 0;
};

} // namespace quenlark::foundation
