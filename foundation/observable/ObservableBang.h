#pragma once

#include "foundation/observable/Observable.h"

namespace quenlark::foundation {

// A trigger without a value: its owner calls notify() to signal an event.
class ObservableBang : public Observable {};

} // namespace quenlark::foundation
