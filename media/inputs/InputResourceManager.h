#pragma once

#include "media/inputs/DeviceInputResource.h"
#include "media/inputs/InputResourceDiscovererWin.h"
#include "media/inputs/SyphonInputResource.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace quenlark::lumatrope {

// The shared live inputs by name: everyone asking for one device or sender gets the same
// resource while anyone holds it. Message thread, except `getInstance`.
class InputResourceManager {
  public:
    // The manager some user still holds, or a new one; any thread.
    static std::shared_ptr<InputResourceManager> getInstance();

    InputResourceManager();

    InputResourceDiscovererWin* getDiscoverer() const { return discoverer.get(); }
    // The live input of that device, or a new one; empty (with a console error) when the
    // device cannot be opened, the reason then also in `failure` when given.
    std::shared_ptr<DeviceInputResource> getDeviceInputResource(const std::string& symbolicLink,
                                                                std::string* failure = nullptr);
    // The live input of that sender, or a new one; empty (with a console error) when it
    // cannot be made.
    std::shared_ptr<SyphonInputResource> getSyphonInputResource(const std::string& applicationName,
                                                                const std::string& senderName);

  private:
    std::shared_ptr<InputResourceDiscovererWin> discoverer;
    std::map<std::string, std::weak_ptr<DeviceInputResource>> deviceResources;
    std::map<std::pair<std::string, std::string>, std::weak_ptr<SyphonInputResource>> syphonResources;
};

} // namespace quenlark::lumatrope
