/*
 * Renders the blur device in the mode chosen by its integer "mode" parameter. Listeners set up in
 * bindParameters keep member copies of the settings and push most of them straight into the shader
 * passes, so render only has to choose a path. If nothing would change, render copies the source.
 * Otherwise it produces a blurred image: a gaussian of the thresholded source for glow, chained
 * directional bokeh draws followed by a small gaussian for bokeh, and a gaussian of the source for
 * any other mode. The main pass then mixes that image with the source into the target.
 */
#include "plugins/effects/blur/Blur.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/effects/common/EffectMath.h"
#include "plugins/effects/common/OwnedTarget.h"
#include "render/ShaderStagePairs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// Converts a "blurAngle" value in degrees to radians, so 90 becomes pi/2.
constexpr float degreesToRadians = 2.0f * std::numbers::pi_v<float> / 360.0f;

// Versions up to 3 use the first main shader pair and later versions the second; the constructor
// calls this once per stage.
const quenlark::lumatrope::ShaderStagePair& mainPairFor(int version) {
    return version <= 3 ? pairs::originalAndBlurred : pairs::originalAndBlurred2;
}

} // namespace

Blur::Blur(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), mainPass(mainPairFor(pluginDevice->getVersion()).vertex,
                                     mainPairFor(pluginDevice->getVersion()).fragment),
      thresholdPass(pairs::threshold.vertex, pairs::threshold.fragment) {
    // There is one processor per bokeh draw, eight in all, so each keeps its own uniforms between
    // frames; the hexagonal path uses only the first three.
    for (auto& pass : bokehPasses)
        pass = std::make_unique<VideoPluginShaderProcessor>(pairs::bokeh.vertex, pairs::bokeh.fragment);
    // The bokeh follow-up blur stays on non-float buffers; only blurPass1 switches buffer format
    // with the mode.
    blurPass2.setFloatBuffers(false);
    bindParameters(*pluginDevice);
}

Blur::~Blur() {
    listeners.removeAll();
}

// On/off settings arrive as floats and count as on from 0.5 up.
void Blur::bindParameters(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel) {
    static const Symbol uInputGain("uInputGain");
    static const Symbol uAmount("uAmount");
    auto listen = [&](const char* name, ParamListeners::Callback callback) {
        listeners.addListener(deviceModel.getOrCreateParam(Symbol(name)), std::move(callback));
    };
    listen("inputGain", [this](DeviceParam* p) {
        inputGain = p->getFloat(0, 0.0f);
        mainPass.getProcessor().setUniform(uInputGain, inputGain);
    });
    listen("size", [this](DeviceParam* p) {
        size = {p->getFloat(0, 0.0f), p->getFloat(1, 0.0f)};
        updateBlurSize();
    });
    listen("linkSize", [this](DeviceParam* p) {
        linkSize = p->getFloat(0, 0.0f) >= 0.5f;
        updateBlurSize();
    });
    listen("dryWet", [this](DeviceParam* p) { dryWet = p->getFloat(0, 0.0f); });
    listen("mode", [this](DeviceParam* p) {
        mode = p->getInt(0, 0);
        blurPass1.setFloatBuffers(mode != 0);
        updateBlurSize();
    });
    listen("passes", [this](DeviceParam* p) {
        // Negative pass counts become 0 before the unsigned cast.
        blurPass1.setPasses(static_cast<std::uint64_t>(std::max(0, p->getInt(0, 0))));
    });
    listen("round", [this](DeviceParam* p) { round = p->getFloat(0, 0.0f) >= 0.5f; });
    listen("hiRes", [this](DeviceParam* p) {
        const bool full = p->getFloat(0, 0.0f) >= 0.5f;
        // Both gaussian passes share this one resolution switch.
        blurPass1.setFullResolution(full);
        blurPass2.setFullResolution(full);
    });
    listen("blurAngle", [this](DeviceParam* p) {
        blurAngle = p->getFloat(0, 0.0f) * degreesToRadians;
        blurPass1.setAngle(blurAngle);
    });
    listen("wrapMode", [this](DeviceParam* p) {
        wrapMode = p->getInt(0, 0);
        blurPass1.setWrapMode(wrapMode);
    });
    listen("wrapGain", [this](DeviceParam* p) {
        wrapGain = p->getFloat(0, 0.0f);
        blurPass1.setWrapGain(wrapGain);
    });
    listen("blurGain", [this](DeviceParam* p) {
        blurGain = p->getFloat(0, 0.0f);
        mainPass.getProcessor().setUniform(uAmount, blurGain);
    });
    // Both threshold uniforms go straight to the threshold shader; the listeners below keep copies
    // for leavesPictureUnchanged and the bokeh draws.
    thresholdPass.addParamWithUniform<float>(deviceModel.getOrCreateParam("lumThresh"_sym));
    thresholdPass.addParamWithUniform<float>(deviceModel.getOrCreateParam("lumThreshSoft"_sym));
    listen("lumThresh", [this](DeviceParam* p) { lumThresh = p->getFloat(0, 0.0f); });
    listen("lumThreshSoft", [this](DeviceParam* p) { lumThreshSoft = p->getFloat(0, 0.0f); });
}

// Bokeh scales the size parameter by 4 and every other mode by 0.7; with linkSize on, the x value
// is used for both axes. Example: size (10, 20) in bokeh gives (40, 80), or (40, 40) when linked.
void Blur::updateBlurSize() {
    const float factor = mode == static_cast<int>(BlurMode::Bokeh) ? 4.0f : 0.7f;
    scaledSize = factor * size;
    if (linkSize)
        scaledSize.y = scaledSize.x;
    blurPass1.setSize(scaledSize);
    blurPass2.setSize(scaledSize);
}

bool Blur::leavesPictureUnchanged() const {
    if (dryWet == 0.0f)
        return true;
    // Sizes are tested after scaling, and a linked size only needs x to be zero.
    const bool sizeZero = scaledSize.x == 0.0f && (linkSize || scaledSize.y == 0.0f);
    switch (static_cast<BlurMode>(mode)) {
    // Glow leaves the picture alone in two cases: with zero size, inputGain 0, blurGain 1 and both
    // thresholds 0, or with blurGain 0 and inputGain 1.
    case BlurMode::Glow:
        return (sizeZero && inputGain == 0.0f && blurGain == 1.0f && lumThresh == 0.0f &&
                lumThreshSoft == 0.0f) ||
               (blurGain == 0.0f && inputGain == 1.0f);
    case BlurMode::Bokeh:
        return blurGain == 1.0f && sizeZero;
    case BlurMode::Sharpen:
        return blurGain == 0.0f || sizeZero;
    // PassThrough and any mode number outside the enum count as unchanged, so render copies the
    // source for them.
    default:
        return true;
    }
}

void Blur::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>& source,
                  const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol uDryWet("uDryWet");
    static const Symbol uInputThru("uInputThru");
    static const Symbol tex1("tex1");
    // The source is also copied when the main shader cannot draw.
    if (leavesPictureUnchanged() || !mainPass.getProcessor().canDraw()) {
        source->blitTo(target);
        return;
    }
    const auto blurMode = static_cast<BlurMode>(mode);
    // Glow blurs only the thresholded picture; the main pass still takes the untouched source as
    // its input.
    const auto input = blurMode == BlurMode::Glow ? thresholded(source) : source;
    const auto blurred = blurMode == BlurMode::Bokeh ? renderBokeh(input) : blurPass1.process(input);

    auto& main = mainPass.getProcessor();
    // Sharpen sends the dry/wet amount negated, so 0.3 becomes -0.3.
    main.setUniform(uDryWet, blurMode == BlurMode::Sharpen ? -dryWet : dryWet);
    main.setUniform(uInputThru, blurMode == BlurMode::Glow);
    main.setInputTexture(source->getColorTexture());
    main.setTexture(tex1, blurred->getColorTexture());
    main.draw(target);
}

std::shared_ptr<Fbo> Blur::thresholded(const std::shared_ptr<Fbo>& source) {
    // The threshold target follows the source size and is non-float.
    ensureOwnedTarget(thresholdTarget, source->getSize(), false);
    auto& pass = thresholdPass.getProcessor();
    pass.setInputTexture(source->getColorTexture());
    pass.draw(thresholdTarget);
    return thresholdTarget;
}

std::shared_ptr<Fbo> Blur::renderBokeh(const std::shared_ptr<Fbo>& input) {
    const bool float32 = input->isFloat32();
    // Both ping-pong targets are rebuilt together whenever the input size or float format differs,
    // so they always match the input; resetting them first makes ensureOwnedTarget create new
    // ones.
    if (quenlark::lumatrope::needsResize(bokehA, input->getSize()) || bokehA->isFloat32() != float32) {
        bokehA.reset();
        bokehB.reset();
        ensureOwnedTarget(bokehA, input->getSize(), float32);
        ensureOwnedTarget(bokehB, input->getSize(), float32);
    }
    bokehDirections = {glm::vec2(1.0f, 0.0f), glm::vec2(-0.5773503f, 1.0f), glm::vec2(-0.5773503f, -1.0f)};
    // Round bokeh chains eight draws, hexagonal bokeh three.
    const std::size_t count = round ? 8 : 3;
    auto from = input;
    auto to = bokehA;
    // Draws alternate between the two targets, each reading the previous result: with three draws
    // the result ends in bokehA, with eight in bokehB.
    for (std::size_t i = 0; i < count; ++i) {
        drawBokehPass(i, input, from, to);
        from = to;
        to = to == bokehA ? bokehB : bokehA;
    }
    // The listeners set angle and wrap only on blurPass1, so those settings are copied to
    // blurPass2 here on each call. The size from updateBlurSize is replaced by a hundredth of the
    // scaled size, so (40, 40) becomes (0.4, 0.4).
    blurPass2.setAngle(blurAngle);
    blurPass2.setWrapMode(wrapMode);
    blurPass2.setWrapGain(wrapGain);
    blurPass2.setSize(scaledSize * 0.01f);
    return blurPass2.process(from);
}

void Blur::drawBokehPass(std::size_t index, const std::shared_ptr<Fbo>& input,
                         const std::shared_ptr<Fbo>& from, const std::shared_ptr<Fbo>& to) {
    static const Symbol vuTexDim0("vuTexDim0");
    static const Symbol uRound("uRound");
    static const Symbol uLumThresh("uLumThresh");
    static const Symbol uLumThreshSoft("uLumThreshSoft");
    static const Symbol uWrapMode("uWrapMode");
    static const Symbol uWrapGain("uWrapGain");
    static const Symbol uBlurDir("uBlurDir");
    glm::vec2 direction;
    // Round draws alternate a horizontal and a vertical base vector, rotate it by (0.25 + 0.125
    // index) pi and scale it per axis by the blur size. Index 0 rotates (0.429, 0) by pi/4, giving
    // about (0.303 x, -0.303 y).
    if (round) {
        const glm::vec2 b = index % 2 == 0 ? glm::vec2(0.429f, 0.0f) : glm::vec2(0.0f, 0.429f);
        const float theta = (0.25f + 0.125f * static_cast<float>(index)) * std::numbers::pi_v<float>;
        direction = {(std::cos(theta) * b.x + std::sin(theta) * b.y) * scaledSize.x,
                     (-std::sin(theta) * b.x + std::cos(theta) * b.y) * scaledSize.y};
    } else {
        // Hexagonal draws take one of the three fixed directions, scaled per axis.
        direction = bokehDirections[index] * scaledSize;
    }
    auto& pass = bokehPasses[index]->getProcessor();
    // The texel dimensions come from the original input, which has the same size as both ping-pong
    // targets.
    pass.setUniform(vuTexDim0, input->getSize());
    pass.setUniform(uRound, round);
    pass.setUniform(uLumThresh, lumThresh);
    pass.setUniform(uLumThreshSoft, lumThreshSoft);
    pass.setUniform(uWrapMode, wrapMode);
    pass.setUniform(uWrapGain, wrapGain);
    // Every direction is finally turned clockwise by the blur angle.
    pass.setUniform(uBlurDir, turnedClockwise(direction, blurAngle));
    pass.setInputTexture(from->getColorTexture());
    pass.draw(to);
}
