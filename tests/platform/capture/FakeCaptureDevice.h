#pragma once

#include "platform/capture/CaptureDevice.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace quenlark::platform::capture::testing {

// A capture device in memory: each step can be made to fail, and it delivers a given frame
// on every read (or never, waiting out each read's time as a stalled camera would).
class FakeCaptureDevice : public CaptureDevice {
  public:
    enum class Step { None, Open, Capabilities, GetFormat, SetFormat, Streaming };

    struct Script {
        Step failing = Step::None;
        int errorCode = -5; // -EIO
        CaptureFormat current{CapturePixelFormat::Yuyv, 4, 2, 8};
        std::vector<CapturePixelFormat> offered{CapturePixelFormat::Yuyv};
        // The size the driver settles on when the format is set; the current one when 0.
        int settledWidth = 0;
        int settledHeight = 0;
        std::vector<std::uint8_t> frame;
        bool delivers = true;
    };

    explicit FakeCaptureDevice(Script steps) : script(std::move(steps)) {}

    int open(const std::string&) override { return fails(Step::Open); }
    int queryCapabilities() override { return fails(Step::Capabilities); }
    int getFormat(CaptureFormat& format) override {
        format = script.current;
        return fails(Step::GetFormat);
    }
    std::vector<CapturePixelFormat> listPixelFormats() override { return script.offered; }
    int setFormat(CapturePixelFormat pixelFormat, CaptureFormat& format) override {
        format = script.current;
        format.pixelFormat = pixelFormat;
        if (script.settledWidth != 0 || script.settledHeight != 0) {
            format.width = script.settledWidth;
            format.height = script.settledHeight;
        }
        chosen = pixelFormat;
        return fails(Step::SetFormat);
    }
    int startStreaming() override { return fails(Step::Streaming); }
    int readFrame(std::chrono::milliseconds timeout, const FrameBytes& use) override {
        ++reads;
        if (!script.delivers) {
            std::this_thread::sleep_for(timeout);
            return 0;
        }
        use(script.frame.data(), script.frame.size());
        return 1;
    }

    CapturePixelFormat chosen = CapturePixelFormat::Nv12;
    std::atomic<int> reads{0};

  private:
    int fails(Step step) const { return script.failing == step ? script.errorCode : 0; }

    Script script;
};

} // namespace quenlark::platform::capture::testing
