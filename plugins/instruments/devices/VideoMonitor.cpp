/*
 * Wraps a shared-frame output named after the device id. Each frame it publishes the incoming
 * picture and then copies it to the target. A parameter listener sets the always-active flag.
 */
#include "plugins/instruments/devices/VideoMonitor.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"

#include <string>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;

VideoMonitor::VideoMonitor(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), output("Monitor " + std::to_string(pluginDevice->getId()), false) {
    // Values of 0.5 and above turn always-active on and lower values turn it off; 0.7 gives 1.
    listeners.addListener(pluginDevice->getOrCreateParam(Symbol("processAtZeroVolumeOrMute")),
                          [this](DeviceParam* p) { setAlwaysActive(p->getFloat(0, 0.0f) >= 0.5f ? 1 : 0); });
}

VideoMonitor::~VideoMonitor() {
    // The listener captures this, so it is removed before the members are destroyed.
    listeners.removeAll();
}

void VideoMonitor::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                          const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    // Nothing is published or copied unless both pictures exist.
    if (!source || !target)
        return;
    output.draw(source, 1.0f, true);
    source->blitTo(target);
}
