#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct udev;
struct udev_monitor;

namespace quenlark::platform::capture {

// Tells when a video device node arrives or leaves, on a thread of its own: through
// udev's device events where the udev daemon runs, else by watching the device folder.
class CaptureDeviceMonitor {
  public:
    enum class Source { None, Udev, FolderWatch };

    // `changed` runs on the monitor's thread.
    explicit CaptureDeviceMonitor(std::function<void()> changed, std::string deviceFolder = "/dev");
    // Stops within about 100 ms.
    ~CaptureDeviceMonitor();

    CaptureDeviceMonitor(const CaptureDeviceMonitor&) = delete;
    CaptureDeviceMonitor& operator=(const CaptureDeviceMonitor&) = delete;

    // Starts watching: 0, or the negative errno of the watch that failed last.
    int start();
    Source getSource() const { return source; }

  private:
    bool startUdev();
    int startFolderWatch();
    void run();
    void takeUdevEvent();
    void takeFolderEvents();

    std::function<void()> changed;
    std::string deviceFolder;
    Source source = Source::None;
    udev* udevContext = nullptr;
    udev_monitor* monitor = nullptr;
    int watchFd = -1;
    std::atomic<bool> stopRequested{false};
    std::thread thread;
};

} // namespace quenlark::platform::capture
