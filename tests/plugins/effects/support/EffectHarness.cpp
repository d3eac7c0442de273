/*
 * Builds one effect the way the plug-in registry would, and drives it frame by frame for tests.
 * The constructor fills a fresh device with class, version and parameter values before asking a
 * registration's maker for the plug-in, so the maker sees those settings from the start. set and
 * param then work on that same device. renderFrame replays every parameter of the device to the
 * plug-in before update and render.
 */
#include "tests/plugins/effects/support/EffectHarness.h"

#include "engine/registry/PluginRegistrations.h"

namespace effects_testing {

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::TransportState;

EffectHarness::EffectHarness(const std::string& deviceClass, int version,
                             const std::vector<ParamSetting>& settings, int row)
    : device(std::make_shared<quenlark::foundation::live::AbletonDeviceRepresentation>()) {
    device->setClass(Symbol(deviceClass));
    device->setVersion(version);
    for (const auto& [name, values] : settings)
        set(name, values);
    // row counts down only on registrations that match the class and version and have a maker.
    // With row 1, the first match compares 1 with 0, fails and leaves row at 0, so the second
    // match is made. With no match, or a maker result that is not an Effect, plugin stays null and
    // exists() is false.
    for (const auto& registration : pluginRegistrations) {
        if (registration.deviceClass == deviceClass && registration.version == version &&
            registration.maker && row-- == 0) {
            plugin = std::dynamic_pointer_cast<Effect>(registration.maker(device));
            return;
        }
    }
}

void EffectHarness::set(const std::string& name, std::vector<DeviceParamValue> values) {
    device->getOrCreateParam(Symbol(name))->setValues(std::move(values), TransportState());
}

std::shared_ptr<quenlark::foundation::live::DeviceParam> EffectHarness::param(const std::string& name) {
    return device->getOrCreateParam(Symbol(name));
}

void EffectHarness::renderFrame(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                                const SidechainTextures& sidechains, const TransportState& state) {
    // Sidechains are emptied before anything else. Every parameter is then passed to
    // parameterChanged, whether or not it changed since the last frame.
    plugin->clearSidechains();
    for (const auto& parameter : device->getParams())
        plugin->parameterChanged(parameter->getName(), parameter);
    plugin->update(state);
    plugin->render(state, source, target, sidechains);
}

} // namespace effects_testing
