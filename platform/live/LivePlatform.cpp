/*
 * Holds the process-wide LivePlatform behind one mutex. It is created on first use as the Wine
 * implementation. Getters receive their own shared pointer, so an instance that has been replaced
 * stays alive while callers still hold it.
 */
#include "platform/live/LivePlatform.h"

#include "platform/live/WineLivePlatform.h"

#include <mutex>

namespace quenlark::platform::live {

namespace {

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<LivePlatform>& instance() {
    static std::shared_ptr<LivePlatform> platform = std::make_shared<WineLivePlatform>();
    return platform;
}

} // namespace

std::shared_ptr<LivePlatform> getLivePlatform() {
    std::lock_guard lock(instanceMutex());
    return instance();
}

std::shared_ptr<LivePlatform> setLivePlatform(std::shared_ptr<LivePlatform> platform) {
    std::lock_guard lock(instanceMutex());
    if (!platform)
        platform = std::make_shared<WineLivePlatform>();
    // After the swap, platform holds the previous instance, which is returned.
    instance().swap(platform);
    return platform;
}

} // namespace quenlark::platform::live
