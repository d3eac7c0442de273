#pragma once

#include "engine/registry/PluginRegistrations.h"
#include "foundation/live/plugins/PluginManager.h"

#include <functional>

// Chooses the factory of one registration.
using RegistrationFactory =
    std::function<quenlark::foundation::PluginManager::Factory(const PluginRegistration& registration)>;

// Registers every row of the table in order, each made by its maker. A row without a
// maker still claims its key and makes no plug-in, so a later row with the same key never
// stands in for it.
void registerEnginePlugins(quenlark::foundation::PluginManager& manager);

// Registers every row of the table in order, each with the factory `factoryFor` chooses;
// a factory may return no plug-in.
void registerEnginePlugins(quenlark::foundation::PluginManager& manager,
                           const RegistrationFactory& factoryFor);
