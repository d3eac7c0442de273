/*
 * Stands in as the Live sender for as long as an instance lives: each device message and arbiter
 * id the mirrored set sends is appended to a public list, in order, for tests to compare.
 */
#pragma once

#include "foundation/live/model/LiveSender.h"

#include <string>
#include <vector>

// Records what the mirrored Live set sends, in order, while it is the current sender.
class RecordingSender : public quenlark::foundation::live::LiveSender {
  public:
    struct DeviceMessage {
        int deviceId;
        std::string field;
        std::vector<quenlark::foundation::live::OscOutValue> values;
        bool operator==(const DeviceMessage&) const = default;
    };

    // Keeps the sender that was current and puts it back on destruction, so recorders must end in
    // the reverse order of their creation.
    RecordingSender() : previous(getCurrent()) { setCurrent(this); }
    ~RecordingSender() override { setCurrent(previous); }

    void sendToDevice(int deviceId, const std::string& field,
                      const std::vector<quenlark::foundation::live::OscOutValue>& values) override {
        deviceMessages.push_back({deviceId, field, values});
    }
    void sendArbiterId(int deviceId) override { arbiterIds.push_back(deviceId); }

    std::vector<DeviceMessage> deviceMessages;
    std::vector<int> arbiterIds;

  private:
    LiveSender* previous;
};
