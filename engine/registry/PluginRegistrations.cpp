/*
 * Lists each device class text and version the engine accepts, and pairs it with the plug-in class
 * that handles it, that class's kind and a maker function. Rows are grouped by device class. Older
 * versions usually map to a Deprecated class, and newer versions often share one class (Feedback
 * serves 3 to 5, ExternalIn 1 to 4). registerEnginePlugins reads the table in order and registers
 * one factory per row, keyed by the class text and version. Keys differ in capitalisation
 * ("colorcontrol", "Colorize", "CropMap"), so a row must carry the text exactly as written. Only
 * squares, externalIn, simpler and Tabula rows are instruments; every other row is an effect.
 */
#include "engine/registry/PluginRegistrations.h"

#include "plugins/effects/blur/Blur.h"
#include "plugins/effects/blur/DeprecatedBlur.h"
#include "plugins/effects/colour/ColorControl.h"
#include "plugins/effects/colour/ColorMixer.h"
#include "plugins/effects/colour/ColorSwap.h"
#include "plugins/effects/colour/ColorUtility.h"
#include "plugins/effects/colour/Colorize.h"
#include "plugins/effects/colour/DeprecatedColorMixer.h"
#include "plugins/effects/colour/Gradient.h"
#include "plugins/effects/colour/TwoUniformEffect.h"
#include "plugins/effects/compositing/Mask.h"
#include "plugins/effects/crop/Crop.h"
#include "plugins/effects/crop/CropMap.h"
#include "plugins/effects/distortion/Bend.h"
#include "plugins/effects/distortion/DeprecatedDisplacement.h"
#include "plugins/effects/distortion/DeprecatedDisplacementV2.h"
#include "plugins/effects/distortion/Displacement.h"
#include "plugins/effects/feedback/DeprecatedFeedback.h"
#include "plugins/effects/feedback/Feedback.h"
#include "plugins/effects/generators/DeprecatedVoronoi.h"
#include "plugins/effects/generators/Lava.h"
#include "plugins/effects/generators/Voronoi.h"
#include "plugins/effects/generators/Wavvy.h"
#include "plugins/effects/generators/Wavvy_2.h"
#include "plugins/effects/geometry/DeprecatedMirror.h"
#include "plugins/effects/geometry/DeprecatedTransform.h"
#include "plugins/effects/geometry/Mirror.h"
#include "plugins/effects/geometry/Transform.h"
#include "plugins/effects/keying/DeprecatedKeyer.h"
#include "plugins/effects/keying/Keyer.h"
#include "plugins/effects/stylize/Pixelate.h"
#include "plugins/effects/stylize/Ray.h"
#include "plugins/instruments/devices/VideoMonitor.h"
#include "plugins/instruments/devices/VideoRecorder.h"
#include "plugins/instruments/external/ExternalIn.h"
#include "plugins/instruments/squares/DeprecatedSquares.h"
#include "plugins/instruments/squares/Squares.h"
#include "plugins/instruments/tabula/DeprecatedTabula.h"
#include "plugins/instruments/tabula/Tabula.h"
#include "plugins/isf/effect/Isf.h"
#include "plugins/simpler/instrument/Simpler.h"

namespace {

// makePlugin<T> is instantiated once per registered class. Each instantiation is a plain function
// with the PluginMaker signature, so its address can sit in the constant table without a lambda or
// capture. T must be constructible from the device pointer alone and convertible to a shared
// Plugin pointer; a class that needs more arguments needs its own maker. The anonymous namespace
// keeps these instantiations private to this file.
template <typename T>
std::shared_ptr<quenlark::foundation::Plugin>
makePlugin(const quenlark::foundation::Plugin::DevicePointer& device) {
    // make_shared allocates the object and its control block together. The pointer converts to the
    // base type but still destroys the object as T.
    return std::make_shared<T>(device);
}

} // namespace

// Makers are filled in as the classes are built. The hatch effect is built but never
// registered: no device makes it.
const std::array<PluginRegistration, 64> pluginRegistrations{{
    {"bend", 1, "Bend", PluginKind::Effect, makePlugin<Bend>},
    {"displacement", 2, "DeprecatedDisplacementV2", PluginKind::Effect, makePlugin<DeprecatedDisplacementV2>},
    {"displacement", 3, "Displacement", PluginKind::Effect, makePlugin<Displacement>},
    {"feedback", 2, "DeprecatedFeedback", PluginKind::Effect, makePlugin<DeprecatedFeedback>},
    {"feedback", 3, "Feedback", PluginKind::Effect, makePlugin<Feedback>},
    {"feedback", 4, "Feedback", PluginKind::Effect, makePlugin<Feedback>},
    {"feedback", 5, "Feedback", PluginKind::Effect, makePlugin<Feedback>},
    {"keyer", 2, "DeprecatedKeyer", PluginKind::Effect, makePlugin<DeprecatedKeyer>},
    {"keyer", 3, "Keyer", PluginKind::Effect, makePlugin<Keyer>},
    {"mirror", 2, "DeprecatedMirror", PluginKind::Effect, makePlugin<DeprecatedMirror>},
    {"mirror", 3, "Mirror", PluginKind::Effect, makePlugin<Mirror>},
    {"pixelate", 3, "Pixelate", PluginKind::Effect, makePlugin<Pixelate>},
    {"pixelate", 4, "Pixelate", PluginKind::Effect, makePlugin<Pixelate>},
    {"blur", 2, "DeprecatedBlur", PluginKind::Effect, makePlugin<DeprecatedBlur>},
    {"blur", 3, "Blur", PluginKind::Effect, makePlugin<Blur>},
    {"blur", 4, "Blur", PluginKind::Effect, makePlugin<Blur>},
    {"brightnessContrast", 2, "BrightnessContrast", PluginKind::Effect, makePlugin<BrightnessContrast>},
    {"colorcontrol", 1, "ColorControl", PluginKind::Effect, makePlugin<ColorControl>},
    {"colormixer", 1, "DeprecatedColorMixer", PluginKind::Effect, makePlugin<DeprecatedColorMixer>},
    {"colormixer", 2, "ColorMixer", PluginKind::Effect, makePlugin<ColorMixer>},
    {"colormixer", 3, "ColorMixer", PluginKind::Effect, makePlugin<ColorMixer>},
    {"Colorize", 1, "Colorize", PluginKind::Effect, makePlugin<Colorize>},
    {"colorUtility", 1, "ColorUtility", PluginKind::Effect, makePlugin<ColorUtility>},
    {"colorUtility", 2, "ColorUtility", PluginKind::Effect, makePlugin<ColorUtility>},
    {"ColorSwap", 1, "ColorSwap", PluginKind::Effect, makePlugin<ColorSwap>},
    {"CropMap", 1, "CropMap", PluginKind::Effect, makePlugin<CropMap>},
    {"CropMap", 2, "CropMap", PluginKind::Effect, makePlugin<CropMap>},
    {"CropMap", 3, "CropMap", PluginKind::Effect, makePlugin<CropMap>},
    {"displacement", 3, "DeprecatedDisplacement", PluginKind::Effect, makePlugin<DeprecatedDisplacement>},
    {"Gradient", 1, "Gradient", PluginKind::Effect, makePlugin<Gradient>},
    {"Gradient", 2, "Gradient", PluginKind::Effect, makePlugin<Gradient>},
    {"hueSaturation", 2, "HueSaturation", PluginKind::Effect, makePlugin<HueSaturation>},
    {"Lava", 1, "Lava", PluginKind::Effect, makePlugin<Lava>},
    {"Lava", 2, "Lava", PluginKind::Effect, makePlugin<Lava>},
    {"VideoMonitor", 1, "VideoMonitor", PluginKind::Effect, makePlugin<VideoMonitor>},
    {"VideoRecorder", 1, "VideoRecorder", PluginKind::Effect, makePlugin<VideoRecorder>},
    {"ray", 1, "quenlark::lumatrope::Ray", PluginKind::Effect, makePlugin<quenlark::lumatrope::Ray>},
    {"transform", 3, "DeprecatedTransform", PluginKind::Effect, makePlugin<DeprecatedTransform>},
    {"transform", 4, "Transform", PluginKind::Effect, makePlugin<Transform>},
    {"transform", 5, "Transform", PluginKind::Effect, makePlugin<Transform>},
    {"Voronoi", 1, "DeprecatedVoronoi", PluginKind::Effect, makePlugin<DeprecatedVoronoi>},
    {"Voronoi", 2, "Voronoi", PluginKind::Effect, makePlugin<Voronoi>},
    {"Voronoi", 3, "Voronoi", PluginKind::Effect, makePlugin<Voronoi>},
    {"wavvy", 1, "Wavvy", PluginKind::Effect, makePlugin<Wavvy>},
    {"wavvy", 2, "Wavvy_2", PluginKind::Effect, makePlugin<Wavvy_2>},
    {"wavvy", 3, "Wavvy_2", PluginKind::Effect, makePlugin<Wavvy_2>},
    {"wavvy", 4, "Wavvy_2", PluginKind::Effect, makePlugin<Wavvy_2>},
    {"mask", 2, "Mask", PluginKind::Effect, makePlugin<Mask>},
    {"squares", 2, "DeprecatedSquares", PluginKind::Instrument, makePlugin<DeprecatedSquares>},
    {"squares", 3, "Squares", PluginKind::Instrument, makePlugin<Squares>},
    {"squares", 4, "Squares", PluginKind::Instrument, makePlugin<Squares>},
    {"isf", 1, "Isf", PluginKind::Effect, makePlugin<Isf>},
    {"isf", 2, "Isf", PluginKind::Effect, makePlugin<Isf>},
    {"crop", 1, "Crop", PluginKind::Effect, makePlugin<Crop>},
    {"externalIn", 1, "ExternalIn", PluginKind::Instrument, makePlugin<ExternalIn>},
    {"externalIn", 2, "ExternalIn", PluginKind::Instrument, makePlugin<ExternalIn>},
    {"externalIn", 3, "ExternalIn", PluginKind::Instrument, makePlugin<ExternalIn>},
    {"externalIn", 4, "ExternalIn", PluginKind::Instrument, makePlugin<ExternalIn>},
    {"simpler", 2, "Simpler", PluginKind::Instrument, makePlugin<Simpler>},
    {"simpler", 3, "Simpler", PluginKind::Instrument, makePlugin<Simpler>},
    {"simpler", 4, "Simpler", PluginKind::Instrument, makePlugin<Simpler>},
    {"Tabula", 1, "DeprecatedTabula", PluginKind::Instrument, makePlugin<DeprecatedTabula>},
    {"Tabula", 2, "Tabula", PluginKind::Instrument, makePlugin<Tabula>},
    {"Tabula", 3, "Tabula", PluginKind::Instrument, makePlugin<Tabula>},
}};
