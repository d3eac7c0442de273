/*
 * Builds one instrument from the plug-in registrations and drives it as a frame would: set
 * parameters, send notes, then render.
 */
#include "tests/plugins/instruments/support/InstrumentHarness.h"

#include "engine/registry/PluginRegistrations.h"
#include "plugins/simpler/textures/SimplerTextureBuffer.h"

namespace instruments_testing {

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::Note;
using quenlark::foundation::live::TransportState;

// Takes the first registration with this class, version and a maker; if none matches, plugin stays
// null and exists() is false, so callers check it before play or renderFrame.
InstrumentHarness::InstrumentHarness(const std::string& deviceClass, int version)
    : device(std::make_shared<quenlark::foundation::live::AbletonDeviceRepresentation>()) {
    device->setClass(Symbol(deviceClass));
    device->setVersion(version);
    for (const auto& registration : pluginRegistrations) {
        if (registration.deviceClass == deviceClass && registration.version == version &&
            registration.maker) {
            // dynamic_pointer_cast gives null if the maker's plugin is not an Instrument.
            plugin = std::dynamic_pointer_cast<Instrument>(registration.maker(device));
            return;
        }
    }
}

void InstrumentHarness::set(const std::string& name, std::vector<DeviceParamValue> values) {
    // The parameter is created on first use and given a default transport state.
    device->getOrCreateParam(Symbol(name))->setValues(std::move(values), TransportState());
}

void InstrumentHarness::play(const std::vector<std::pair<int, int>>& notesAndVelocities,
                             const TransportState& state) {
    quenlark::foundation::Plugin::NoteList notes;
    for (const auto& [number, velocity] : notesAndVelocities)
        notes.push_back(std::make_shared<Note>(number, velocity, state));
    plugin->processNotes(state, notes);
}

void InstrumentHarness::renderFrame(const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                                    const TransportState& state, const SidechainTextures& sidechains) {
    quenlark::lumatrope::SimplerTextureBuffer::updateAll();
    // Sidechains are cleared and then every parameter is announced again, so sidechains set by
    // parameters are registered afresh each frame.
    plugin->clearSidechains();
    for (const auto& parameter : device->getParams())
        plugin->parameterChanged(parameter->getName(), parameter);
    // update runs before render, with the same transport state.
    plugin->update(state);
    plugin->render(state, target, sidechains);
}

} // namespace instruments_testing
