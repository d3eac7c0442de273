/*
 * Builds one shader pass whose uniforms follow nine device parameters, seven of which are also
 * copied into members so render can tell whether the settings change anything. Version 1 devices
 * get a different fragment stage over the same vertex stage. Render copies the source unchanged
 * when those members are neutral or the pass cannot draw; otherwise it draws the source through
 * the pass into the target.
 */
#include "plugins/effects/colour/ColorUtility.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

ColorUtility::ColorUtility(const DevicePointer& pluginDevice)
    : Effect(pluginDevice),
      pass(pairs::colorUtility.vertex, pluginDevice->getVersion() == 1 ? pairs::colorUtilityVersion1.fragment
                                                                       : pairs::colorUtility.fragment) {
    // Registers the parameter as a uniform of type T and, when kept is non-null, adds a listener
    // writing the parameter's first float into *kept; for bool members the float counts as true
    // from 0.5 up, so 0.49 gives false and 0.5 gives true.
    auto bind = [&]<typename T>(const char* name, T* kept) {
        auto parameter = pluginDevice->getOrCreateParam(Symbol(name));
        pass.addParamWithUniform<T>(parameter);
        if (kept != nullptr)
            listeners.addListener(parameter, [kept](DeviceParam* p) {
                if constexpr (std::is_same_v<T, bool>)
                    *kept = p->getFloat(0, 0.0f) >= 0.5f;
                else
                    *kept = p->getFloat(0, 0.0f);
            });
    };
    // A typed null pointer still fixes T (bool here, float for midPoint) while binding the uniform
    // only, so useYuv and midPoint never affect isNeutral.
    bind("useYuv", static_cast<bool*>(nullptr));
    bind("invertBright", &invertBright);
    bind("brightness", &brightness);
    bind("alphaConsolidate", &consolidateAlpha);
    bind("alphaMult", &alphaMultiplier);
    bind("contrast", &contrast);
    bind("midPoint", static_cast<float*>(nullptr));
    bind("hue", &hue);
    bind("saturation", &saturation);
}

// The listeners write through pointers into this object, so they are removed while its members
// still exist.
ColorUtility::~ColorUtility() {
    listeners.removeAll();
}

// Exact float comparisons: a brightness of 0.999 already counts as active, and changing only
// useYuv or midPoint still leaves the picture copied.
bool ColorUtility::isNeutral() const {
    return !invertBright && brightness == 1.0f && !consolidateAlpha && alphaMultiplier == 1.0f &&
           contrast == 1.0f && hue == 0.0f && saturation == 1.0f;
}

void ColorUtility::render(const quenlark::foundation::live::TransportState&,
                          const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                          const SidechainTextures&) {
    auto& processor = pass.getProcessor();
    if (isNeutral() || !processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
