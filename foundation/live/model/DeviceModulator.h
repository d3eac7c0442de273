#pragma once

#include "foundation/live/model/DeviceParam.h"
#include "foundation/util/Symbol.h"

#include <memory>
#include <vector>

namespace quenlark::foundation::live {

// A modulator of a Live device: its settings, each a DeviceParam, and its type.
class DeviceModulator {
  public:
    enum Type { NotSet = 0, AdsrType = 1, LfoType = 2 };

    int getType() const { return type; }
    // "adsr" or "lfo"; any other word sets NotSet and throws std::runtime_error.
    void setType(Symbol word);

    const std::vector<std::shared_ptr<DeviceParam>>& getParams() const { return params; }
    // The setting of that name, appended empty on first use.
    std::shared_ptr<DeviceParam> getOrCreateParam(Symbol name);

  private:
    std::vector<std::shared_ptr<DeviceParam>> params;
    int type = NotSet;
};

// The parameter of that name in the list, appended empty when missing. Devices and
// modulators keep their parameters this way.
std::shared_ptr<DeviceParam> getOrCreateParamIn(std::vector<std::shared_ptr<DeviceParam>>& params,
                                                Symbol name);

} // namespace quenlark::foundation::live
