/*
 * Keeps the bend settings as plain members and hands them to one shader pass each frame.
 * parameterChanged copies incoming values, matching float names against the table from
 * floatParameters, and render writes the same table out as uniforms before drawing source into
 * target. That table ties a parameter's name to both its member and its uniform, so a new float
 * setting needs one entry there plus a member.
 */
#include "plugins/effects/distortion/Bend.h"

#include "foundation/live/model/DeviceParam.h"
#include "render/ShaderStagePairs.h"

#include <array>
#include <utility>

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

// The float parameters in the order they are matched and written; each uniform is named
// like its parameter.
const std::array<std::pair<Symbol, float Bend::*>, 11>& Bend::floatParameters() {
    // Built once, on the first call, and shared by every instance, because it holds pointers to
    // members rather than any instance's values.
    static const std::array<std::pair<Symbol, float Bend::*>, 11> parameters{{
        {Symbol("dry"), &Bend::dry},
        {Symbol("wet"), &Bend::wet},
        {Symbol("angle"), &Bend::angle},
        {Symbol("size"), &Bend::size},
        {Symbol("turn"), &Bend::turn},
        {Symbol("pinch"), &Bend::pinch},
        {Symbol("ease"), &Bend::ease},
        {Symbol("amount"), &Bend::amount},
        {Symbol("zoom"), &Bend::zoom},
        {Symbol("bright"), &Bend::bright},
        {Symbol("shape"), &Bend::shape},
    }};
    return parameters;
}

Bend::Bend(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::bend.vertex, pairs::bend.fragment) {}

void Bend::parameterChanged(const Symbol& name,
                            const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    static const Symbol centerPosName("centerPos");
    // centerPos is the one vector parameter: its three components come from indices 0 to 2, and
    // each reads as 0 when absent.
    if (name == centerPosName) {
        centerPos = {parameter->getFloat(0, 0.0f), parameter->getFloat(1, 0.0f),
                     parameter->getFloat(2, 0.0f)};
        return;
    }
    // The first entry with an equal name wins; a name that is neither centerPos nor in the table
    // is ignored.
    for (const auto& [memberName, member] : floatParameters()) {
        if (name == memberName) {
            this->*member = parameter->getFloat(0, 0.0f);
            return;
        }
    }
}

void Bend::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>& source,
                  const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol centerPosUniform("centerPos");
    static const Symbol texdim("texdim");
    auto& processor = pass.getProcessor();
    // Without a drawable shader the frame still reaches target, copied unchanged, and no uniform
    // is written.
    if (!processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    processor.setUniform(centerPosUniform, centerPos);
    for (const auto& [uniform, member] : floatParameters())
        processor.setUniform(uniform, this->*member);
    processor.setUniform(texdim, source->getSize());
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
