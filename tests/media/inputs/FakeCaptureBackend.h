/*
 * Swaps the device listing and device factory of the process-wide CaptureBackend for lambdas that
 * return the given list and new fake devices running the given script, counting each call in
 * listed and opened. The destructor restores the backend as it was. Copying is deleted because
 * both lambdas capture this.
 */
#pragma once

#include "media/inputs/CaptureBackend.h"
#include "tests/platform/capture/FakeCaptureDevice.h"

#include <memory>
#include <vector>

namespace quenlark::lumatrope::testing {

// Puts fake devices in place of the system's for as long as it lives.
class FakeCaptureBackend {
  public:
    using Script = platform::capture::testing::FakeCaptureDevice::Script;

    FakeCaptureBackend(std::vector<platform::capture::CaptureDeviceInfo> devices, Script script)
        : saved(CaptureBackend::get()) {
        CaptureBackend::get().listDevices = [this, devices] {
            ++listed;
            return devices;
        };
        CaptureBackend::get().makeDevice = [this,
                                            script]() -> std::unique_ptr<platform::capture::CaptureDevice> {
            ++opened;
            return std::make_unique<platform::capture::testing::FakeCaptureDevice>(script);
        };
    }
    ~FakeCaptureBackend() { CaptureBackend::get() = saved; }

    FakeCaptureBackend(const FakeCaptureBackend&) = delete;
    FakeCaptureBackend& operator=(const FakeCaptureBackend&) = delete;

    int opened = 0;
    int listed = 0;

  private:
    // A copy of the whole backend, taken before either function is replaced, so assigning it back
    // undoes both swaps at once.
    CaptureBackend saved;
};

} // namespace quenlark::lumatrope::testing
