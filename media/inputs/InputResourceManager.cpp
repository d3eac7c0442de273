/*
 * Hands out one shared manager and, through it, shared live inputs. Weak pointers keyed by device
 * ID or by (application, sender) give every caller the same resource while someone holds it, and
 * allow it to be reopened once all let go. Construction failures are caught, written to the
 * console and returned as empty pointers.
 */
#include "media/inputs/InputResourceManager.h"

#include "foundation/diagnostics/Console.h"

namespace quenlark::lumatrope {

namespace {

// Keeps the weak manager under a spin lock so `getInstance` can run from any thread.
struct SharedInstance {
    juce::SpinLock lock;
    std::weak_ptr<InputResourceManager> manager;
};

SharedInstance& sharedInstance() {
    static SharedInstance instance;
    return instance;
}

void writeError(const std::string& text) {
    foundation::Console::write(foundation::ConsoleMessage(2, text));
}

} // namespace

std::shared_ptr<InputResourceManager> InputResourceManager::getInstance() {
    auto& shared = sharedInstance();
    // The lock covers both the lookup and the creation, so two threads cannot each make a manager.
    const juce::SpinLock::ScopedLockType hold(shared.lock);
    if (auto manager = shared.manager.lock())
        return manager;
    std::shared_ptr<InputResourceManager> manager(new InputResourceManager());
    // Only a weak pointer is kept, so the manager dies with its last user and the next call builds
    // a fresh one.
    shared.manager = manager;
    return manager;
}

InputResourceManager::InputResourceManager() : discoverer(std::make_shared<InputResourceDiscovererWin>()) {}

std::shared_ptr<DeviceInputResource>
InputResourceManager::getDeviceInputResource(const std::string& symbolicLink, std::string* failure) {
    // An entry whose resource has expired is overwritten below, not erased.
    if (auto known = deviceResources.find(symbolicLink); known != deviceResources.end())
        if (auto resource = known->second.lock())
            return resource;
    try {
        auto resource = std::make_shared<DeviceInputResource>(symbolicLink);
        deviceResources[symbolicLink] = resource;
        return resource;
    } catch (const std::exception& error) {
        writeError("Could not open device with ID \"" + symbolicLink + "\"\n" + error.what());
        // The reason goes to the console and, when asked for, to the caller.
        if (failure != nullptr)
            *failure = error.what();
        return {};
    }
}

std::shared_ptr<SyphonInputResource>
InputResourceManager::getSyphonInputResource(const std::string& applicationName,
                                             const std::string& senderName) {
    auto key = std::make_pair(applicationName, senderName);
    if (auto known = syphonResources.find(key); known != syphonResources.end())
        if (auto resource = known->second.lock())
            return resource;
    try {
        auto resource = std::make_shared<SyphonInputResource>(applicationName, senderName);
        syphonResources[key] = resource;
        return resource;
    } catch (...) {
        writeError("Could not open Syphon Server \"" + applicationName + " - " + senderName + "\"");
        return {};
    }
}

} // namespace quenlark::lumatrope
