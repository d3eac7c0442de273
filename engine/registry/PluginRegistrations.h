#pragma once

#include "foundation/live/plugins/Plugin.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

// Whether a registered class renders from a source (an effect) or from notes alone.
enum class PluginKind { Effect, Instrument };

// Makes the plug-in of one class from the device alone.
using PluginMaker = std::shared_ptr<quenlark::foundation::Plugin> (*)(
    const quenlark::foundation::Plugin::DevicePointer& device);

// One registration: devices announcing exactly this class text and version get a plug-in
// of the named class, made by `maker`. A class whose code is not built has no maker yet,
// and its devices get no plug-in, like devices of an unknown class.
struct PluginRegistration {
    std::string_view deviceClass;
    std::int32_t version;
    std::string_view pluginClass;
    PluginKind kind;
    PluginMaker maker;
};

// Every class and version the engine understands, in registration order. The first
// registration of a key stands, so a later row with the key of an earlier one is never
// made (a second "displacement" 3 follows the first).
extern const std::array<PluginRegistration, 64> pluginRegistrations;

// The application ids whose devices get plug-ins.
inline constexpr std::array<std::int32_t, 2> acceptedAppIds{0, 1};
