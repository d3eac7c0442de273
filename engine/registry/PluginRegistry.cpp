/*
 * Feeds the registration table into a PluginManager, one factory per row keyed by class text and
 * version. The one-argument form supplies each row's maker, or, for a row without one, a factory
 * that returns an empty pointer.
 */
#include "engine/registry/PluginRegistry.h"

using quenlark::foundation::PluginIdentifier;
using quenlark::foundation::PluginManager;
using quenlark::foundation::Symbol;

void registerEnginePlugins(PluginManager& manager) {
    registerEnginePlugins(manager, [](const PluginRegistration& registration) -> PluginManager::Factory {
        if (registration.maker != nullptr)
            return registration.maker;
        return [](const PluginManager::DevicePointer&) {
            return std::shared_ptr<quenlark::foundation::Plugin>();
        };
    });
}

void registerEnginePlugins(PluginManager& manager, const RegistrationFactory& factoryFor) {
    for (const auto& registration : pluginRegistrations)
        manager.registerFactory(
            PluginIdentifier(Symbol(std::string(registration.deviceClass)), registration.version),
            factoryFor(registration));
}
