/*
 * Reports video device nodes appearing or disappearing by calling a callback on a background
 * thread. start picks one source, once. Where the folder is /dev and the udev daemon is present,
 * it uses udev netlink events filtered to the video4linux subsystem; otherwise it uses an inotify
 * watch on the folder. The thread polls the chosen descriptor with a short timeout so it notices
 * stopRequested. The destructor sets that flag and joins the thread before releasing the udev
 * objects and the inotify descriptor, so the thread never uses a freed handle.
 */
#include "platform/capture/CaptureDeviceMonitor.h"

#include <cerrno>
#include <cstring>
#include <libudev.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace quenlark::platform::capture {

namespace {

// This poll timeout bounds how long the destructor waits for the thread to see stopRequested.
constexpr int pollMilliseconds = 100;
// Present while the udev daemon runs; without it no device events are sent.
constexpr const char* udevControl = "/run/udev/control";

} // namespace

CaptureDeviceMonitor::CaptureDeviceMonitor(std::function<void()> onChange, std::string folder)
    : changed(std::move(onChange)), deviceFolder(std::move(folder)) {}

CaptureDeviceMonitor::~CaptureDeviceMonitor() {
    stopRequested = true;
    if (thread.joinable())
        thread.join();
    if (monitor != nullptr)
        udev_monitor_unref(monitor);
    if (udevContext != nullptr)
        udev_unref(udevContext);
    if (watchFd >= 0)
        close(watchFd);
}

int CaptureDeviceMonitor::start() {
    // A second call returns at once, so at most one thread is ever started.
    if (source != Source::None)
        return 0;
    // udev is tried only for /dev; if its setup fails, the folder watch is used instead, and only
    // the folder watch's errno can be returned.
    if (deviceFolder == "/dev" && access(udevControl, F_OK) == 0 && startUdev()) {
        source = Source::Udev;
    } else if (int result = startFolderWatch(); result < 0) {
        return result;
    } else {
        source = Source::FolderWatch;
    }
    // source is set before the thread starts, so run reads a value that no longer changes.
    thread = std::thread([this] { run(); });
    return 0;
}

bool CaptureDeviceMonitor::startUdev() {
    udevContext = udev_new();
    if (udevContext != nullptr)
        monitor = udev_monitor_new_from_netlink(udevContext, "udev");
    if (monitor != nullptr &&
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor) >= 0)
        return true;
    // After a partial failure, whatever was created is released and both pointers are nulled, so
    // the destructor does not release them again.
    if (monitor != nullptr)
        udev_monitor_unref(monitor);
    if (udevContext != nullptr)
        udev_unref(udevContext);
    monitor = nullptr;
    udevContext = nullptr;
    return false;
}

int CaptureDeviceMonitor::startFolderWatch() {
    watchFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd < 0)
        return -errno;
    if (inotify_add_watch(watchFd, deviceFolder.c_str(),
                          IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
        int error = -errno;
        close(watchFd);
        watchFd = -1;
        return error;
    }
    return 0;
}

void CaptureDeviceMonitor::run() {
    int fd = source == Source::Udev ? udev_monitor_get_fd(monitor) : watchFd;
    while (!stopRequested) {
        pollfd waiting{fd, POLLIN, 0};
        // A timeout, or an error such as EINTR, loops back to check stopRequested.
        if (poll(&waiting, 1, pollMilliseconds) <= 0)
            continue;
        if (source == Source::Udev)
            takeUdevEvent();
        else
            takeFolderEvents();
    }
}

void CaptureDeviceMonitor::takeUdevEvent() {
    udev_device* device = udev_monitor_receive_device(monitor);
    if (device == nullptr)
        return;
    const char* action = udev_device_get_action(device);
    // Only add and remove change which nodes exist; actions such as "change" are ignored.
    bool arrivalOrRemoval =
        action != nullptr && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
    // The action string belongs to the device, so it is compared before the unref.
    udev_device_unref(device);
    if (arrivalOrRemoval)
        changed();
}

void CaptureDeviceMonitor::takeFolderEvents() {
    alignas(inotify_event) char buffer[4096];
    bool videoNodeChanged = false;
    ssize_t length;
    // The descriptor is non-blocking, so reading until read fails drains every queued event, and
    // the callback runs at most once per batch.
    while ((length = read(watchFd, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Names such as video0 set the flag; events for other entries in the folder are
            // ignored.
            if (event->len > 0 && std::strncmp(event->name, "video", 5) == 0)
                videoNodeChanged = true;
            // Each record is the fixed header followed by len bytes of name (padding included), so
            // this steps to the next record.
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (videoNodeChanged)
        changed();
}

} // namespace quenlark::platform::capture
