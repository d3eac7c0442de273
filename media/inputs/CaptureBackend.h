#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/capture/CaptureDeviceList.h"

#include <functional>
#include <memory>
#include <vector>

namespace quenlark::lumatrope {

// Where the live inputs find capture devices: the system's V4L2 nodes unless a test put
// other functions in place.
struct CaptureBackend {
    std::function<std::vector<platform::capture::CaptureDeviceInfo>()> listDevices;
    std::function<std::unique_ptr<platform::capture::CaptureDevice>()> makeDevice;

    // The process's backend; change it only while no input is open.
    static CaptureBackend& get();
};

} // namespace quenlark::lumatrope
