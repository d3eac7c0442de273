#pragma once

#include "foundation/live/model/DeviceParam.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The parameter observers through which an effect runs code of its own when a device
// message sets a parameter. Each callback runs once at once, while it is added, then on
// every notification of its parameter, changed value or not.
//
// An effect's callbacks reach its other members, so the effect calls removeAll first
// thing in its destructor, before any member goes.
class ParamListeners {
  public:
    using ParamPointer = std::shared_ptr<quenlark::foundation::live::DeviceParam>;
    using Callback = std::function<void(quenlark::foundation::live::DeviceParam*)>;

    ParamListeners() = default;
    ~ParamListeners() { removeAll(); }

    ParamListeners(const ParamListeners&) = delete;
    ParamListeners& operator=(const ParamListeners&) = delete;

    void addListener(const ParamPointer& parameter, Callback callback);
    // Detaches every callback; later messages reach none of them.
    void removeAll();

    std::size_t size() const { return listenerIds.size(); }

  private:
    std::vector<std::pair<ParamPointer, std::uint64_t>> listenerIds;
};
