/*
 * Lists V4L2 capture nodes. It scans /dev for entries named videoN and sorts them by N. It opens
 * each one briefly to ask the driver whether it captures video by streaming. Each node that does
 * is returned with its card name and an id found by matching symlinks under the by-id folder, then
 * the by-path folder. No node stays open beyond its single capability query.
 */
#include "platform/capture/CaptureDeviceList.h"

#include "platform/capture/V4l2CaptureDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quenlark::platform::capture {

namespace {

namespace fs = std::filesystem;

// The N of /dev/videoN, or -1 for other names.
int nodeNumber(const std::string& name) {
    // A bare "video" (size 5) and names with any non-digit after the prefix, such as "video0p",
    // give -1; "video12" gives 12.
    if (!name.starts_with("video") || name.size() == 5 ||
        !std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(name.c_str() + 5);
}

// The card name of a node that captures video by streaming; empty for any other node.
std::string streamingCaptureName(const std::string& nodePath) {
    int fd = ::open(nodePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    v4l2_capability capability{};
    bool queried = ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    ::close(fd);
    if (!queried)
        return {};
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node alone, while capabilities
    // covers the whole device, so a metadata node of a capturing camera would otherwise pass.
    std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps
                                                                               : capability.capabilities;
    if ((caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) == 0 ||
        (caps & V4L2_CAP_STREAMING) == 0)
        return {};
    // card is a fixed byte array that need not end in a NUL, so strnlen bounds the length by the
    // array size.
    const auto* card = reinterpret_cast<const char*>(capability.card);
    return std::string(card, strnlen(card, sizeof capability.card));
}

// The first link in `folder` that leads to `nodePath`, in name order.
std::string linkTo(const fs::path& folder, const fs::path& nodePath) {
    std::error_code error;
    std::vector<fs::path> links;
    // With the error_code overload a missing or unreadable folder yields the end iterator, so no
    // links are gathered and the result is empty.
    for (const auto& entry : fs::directory_iterator(folder, error))
        links.push_back(entry.path());
    // Directory order is unspecified, so sorting makes the choice the same on every run when
    // several links lead to one node.
    std::sort(links.begin(), links.end());
    auto node = fs::weakly_canonical(nodePath, error);
    for (const auto& link : links)
        if (fs::weakly_canonical(link, error) == node && !error)
            return link.string();
    return {};
}

} // namespace

std::vector<CaptureDeviceInfo> listCaptureDevices() {
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev", error)) {
        int number = nodeNumber(entry.path().filename().string());
        if (number >= 0)
            nodes.emplace_back(number, entry.path().string());
    }
    // Pairs sort by number first, so video2 comes before video10, which sorting the path strings
    // would reverse.
    std::sort(nodes.begin(), nodes.end());
    std::vector<CaptureDeviceInfo> devices;
    for (const auto& [number, nodePath] : nodes) {
        std::string name = streamingCaptureName(nodePath);
        if (!name.empty())
            devices.push_back({name, stableDeviceId(nodePath), nodePath});
    }
    return devices;
}

std::string stableDeviceId(const std::string& nodePath, const std::string& linkFolder) {
    for (const char* kind : {"by-id", "by-path"}) {
        std::string link = linkTo(fs::path(linkFolder) / kind, nodePath);
        if (!link.empty())
            return link;
    }
    return nodePath;
}

} // namespace quenlark::platform::capture
