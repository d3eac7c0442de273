#pragma once

#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/live/model/TransportState.h"

#include <memory>
#include <string>
#include <vector>

namespace quenlark::foundation::testing {

// Writes every listener call into a list, with the transport snapshot where there is one.
class RecordingListener : public LiveStateChangedListener {
  public:
    struct Call {
        std::string name;
        live::TransportState state;
    };

    void transportStarted(const live::TransportState& state) override { calls.push_back({"started", state}); }
    void transportStopped(const live::TransportState& state) override { calls.push_back({"stopped", state}); }
    void transportJumped(const live::TransportState& state) override { calls.push_back({"jumped", state}); }
    void tempoChanged(const live::TransportState& state) override { calls.push_back({"tempo", state}); }
    void liveStateReset() override { calls.push_back({"reset", {}}); }
    void trackNamesChanged() override { calls.push_back({"trackNames", {}}); }
    void chainDevicesChanged(live::LiveState&) override { calls.push_back({"chainDevices", {}}); }
    void deviceClassReceived(std::shared_ptr<live::AbletonDeviceRepresentation>) override {
        calls.push_back({"deviceClass", {}});
    }

    int count(const std::string& name) const {
        int result = 0;
        for (const auto& call : calls)
            result += call.name == name ? 1 : 0;
        return result;
    }

    std::vector<Call> calls;
};

} // namespace quenlark::foundation::testing
