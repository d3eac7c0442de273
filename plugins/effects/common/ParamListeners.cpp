/*
 * Registers parameter observers and records each one with its parameter, so that removeAll can
 * later detach all of them.
 */
#include "plugins/effects/common/ParamListeners.h"

using quenlark::foundation::Observable;
using quenlark::foundation::ObservableEvent;

void ParamListeners::addListener(const ParamPointer& parameter, Callback callback) {
    auto* notifying = parameter.get();
    const auto id = parameter->addObserver(
        [notifying, callback = std::move(callback)](Observable*, ObservableEvent) { callback(notifying); });
    listenerIds.emplace_back(parameter, id);
}

void ParamListeners::removeAll() {
    for (const auto& [parameter, id] : listenerIds)
        parameter->removeObserver(id);
    // Clearing after the loop makes a second call do nothing, such as the destructor's call after
    // the effect's own.
    listenerIds.clear();
}
