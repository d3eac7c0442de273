#pragma once

#include "foundation/observable/Observable.h"

#include <nlohmann/json.hpp>

namespace quenlark::foundation {

// An observable whose whole state is read and replaced as one JSON document.
class ComplexObservable : public Observable {
  public:
    // The whole current state.
    virtual nlohmann::json toJson() const = 0;
    // Replaces the whole state without notifying.
    virtual void fromJson(const nlohmann::json& json) = 0;

    nlohmann::json getJson() const { return toJson(); }
    // Replaces the whole state, then notifies. Nothing is notified when fromJson throws.
    void setJson(const nlohmann::json& json) {
        fromJson(json);
        notify();
    }
};

} // namespace quenlark::foundation
