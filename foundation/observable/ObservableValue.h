#pragma once

#include "foundation/observable/Observable.h"

#include <utility>

namespace quenlark::foundation {

// A value that others observe. Assign `value`, then call notify(): nothing is compared, so
// every notify() reaches every observer, changed or not. Owners that want to notify only on
// a real change compare before assigning.
template <typename T>
class ObservableValue : public Observable {
  public:
    ObservableValue() = default;
    explicit ObservableValue(T initialValue) : value(std::move(initialValue)) {}

    T value{};
};

} // namespace quenlark::foundation
