#pragma once

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/live/plugins/Plugin.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenlark::foundation::testing {

// A plug-in that writes every call it gets into a shared log as "<device id>:<call>", and
// throws from one chosen call when asked to.
class SpyPlugin : public Plugin {
  public:
    using Log = std::vector<std::string>;

    explicit SpyPlugin(const DevicePointer& spied)
        : Plugin(spied), deviceId(std::to_string(spied->getId())) {}

    static std::shared_ptr<Log>& sharedLog() {
        static auto log = std::make_shared<Log>();
        return log;
    }

    void update(const live::TransportState&) override { record("update"); }
    void parameterChanged(const Symbol& name, const std::shared_ptr<live::DeviceParam>&) override {
        record("param " + name.toString());
    }
    void modulatorChanged(const Symbol& key, const std::shared_ptr<live::DeviceModulator>&) override {
        record("modulator " + key.toString());
    }
    void reset() override { record("reset"); }
    void transportStarted(const live::TransportState&) override { record("started"); }
    void transportStopped(const live::TransportState&) override { record("stopped"); }
    void transportJumped(const live::TransportState&) override { record("jumped"); }
    void processNotes(const live::TransportState&, const NoteList& notes) override {
        record("notes " + std::to_string(notes.size()));
    }

    // The call (as written in the log, without the device id) that throws.
    std::string throwOn;

  private:
    void record(const std::string& call) {
        sharedLog()->push_back(deviceId + ":" + call);
        if (call == throwOn)
            throw std::runtime_error("spy failed in " + call);
    }

    std::string deviceId;
};

} // namespace quenlark::foundation::testing
