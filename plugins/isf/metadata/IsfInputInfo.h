#pragma once

#include "foundation/live/osc/OscOutMessage.h"
#include "plugins/isf/metadata/IsfInput.h"

#include <memory>
#include <vector>

// The arguments that describe one input to the Live device: kind, name, label (the name when
// there is none), then the kind's range, default, values and labels.
std::vector<quenlark::foundation::live::OscOutValue> makeIsfInputInfo(const std::shared_ptr<IsfInput>& input);
