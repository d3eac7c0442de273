#pragma once

#include <string>
#include <vector>

namespace quenlark::platform::capture {

struct CaptureDeviceInfo {
    std::string friendlyName; // the driver's card name
    std::string id;           // stable across reboots and replugging where the system allows
    std::string nodePath;     // /dev/videoN
};

// The video capture nodes that stream (metadata and output nodes are left out), by node number.
std::vector<CaptureDeviceInfo> listCaptureDevices();

// The text that names a node for good: its link in `linkFolder`/by-id, else its link in
// `linkFolder`/by-path, else the node path itself.
std::string stableDeviceId(const std::string& nodePath, const std::string& linkFolder = "/dev/v4l");

} // namespace quenlark::platform::capture
