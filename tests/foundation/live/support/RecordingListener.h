#pragma once

#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/live/model/TransportState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quenlark::foundation::testing {

// Writes every listener call into a list, with the transport snapshot where there is one,
// and with what `observe` read while the call ran (the mirror as the listener saw it).
class RecordingListener : public LiveStateChangedListener {
  public:
    struct Call {
        std::string name;
        live::TransportState state;
        std::string observed;
    };

    void transportStarted(const live::TransportState& state) override { record("started", state); }
    void transportStopped(const live::TransportState& state) override { record("stopped", state); }
    void transportJumped(const live::TransportState& state) override { record("jumped", state); }
    void tempoChanged(const live::TransportState& state) override { record("tempo", state); }
    void liveStateReset() override { record("reset"); }
    void trackNamesChanged() override { record("trackNames"); }
    void chainDevicesChanged(live::LiveState&) override { record("chainDevices"); }
    void deviceClassReceived(std::shared_ptr<live::AbletonDeviceRepresentation>) override {
        record("deviceClass");
    }

    std::function<std::string()> observe;

    int count(const std::string& name) const {
        int result = 0;
        for (const auto& call : calls)
            result += call.name == name ? 1 : 0;
        return result;
    }

    std::vector<Call> calls;

  private:
    void record(const std::string& name, const live::TransportState& state = {}) {
        calls.push_back({name, state, observe ? observe() : std::string()});
    }
};

} // namespace quenlark::foundation::testing
