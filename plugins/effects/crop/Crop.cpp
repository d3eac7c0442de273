/*
 * The crop effect: parameter messages move the four corners, given in percent, and switch between
 * mask and fill mode, and render uses the shader pass of the current mode. Mask mode keeps a mask
 * frame buffer at twice the source size. That mask is redrawn by triangulating the corner polygon
 * only when setCoordinate or a newly made frame buffer flags it. Fill mode hands the corners
 * straight to its shader. When the chosen pass cannot draw, the source is copied unchanged.
 */
#include "plugins/effects/crop/Crop.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/DeviceParam.h"
#include "platform/tess/Tesselator.h"
#include "plugins/effects/common/OwnedTarget.h"
#include "render/ShaderStagePairs.h"

#include <cmath>
#include <exception>
#include <string>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

Crop::Crop(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), maskPass(pairs::cropMask.vertex, pairs::cropMask.fragment),
      fillPass(pairs::cropFill.vertex, pairs::cropFill.fragment) {}

void Crop::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    static const Symbol upperLeftX("upperLeftX"), upperLeftY("upperLeftY");
    static const Symbol upperRightX("upperRightX"), upperRightY("upperRightY");
    static const Symbol lowerLeftX("lowerLeftX"), lowerLeftY("lowerLeftY");
    static const Symbol lowerRightX("lowerRightX"), lowerRightY("lowerRightY");
    static const Symbol fill("fill");
    // Every message's first value is read as a percentage, so 25 becomes a corner coordinate of
    // 0.25; the fill message reads its own value separately.
    const float percent = parameter->getFloat(0, 0.0f) / 100.0f;
    // Only a fill value of 1 selects fill mode; 0 and any other value select mask mode.
    if (name == upperLeftX)
        setCoordinate(corners[UpperLeft].x, percent);
    else if (name == upperLeftY)
        setCoordinate(corners[UpperLeft].y, percent);
    else if (name == upperRightX)
        setCoordinate(corners[UpperRight].x, percent);
    else if (name == upperRightY)
        setCoordinate(corners[UpperRight].y, percent);
    else if (name == lowerLeftX)
        setCoordinate(corners[LowerLeft].x, percent);
    else if (name == lowerLeftY)
        setCoordinate(corners[LowerLeft].y, percent);
    else if (name == lowerRightX)
        setCoordinate(corners[LowerRight].x, percent);
    else if (name == lowerRightY)
        setCoordinate(corners[LowerRight].y, percent);
    else if (name == fill)
        fillMode = parameter->getInt(0, 0) == 1;
}

// Only a new value rebuilds the mask; a NaN on either side always counts as new.
void Crop::setCoordinate(float& stored, float value) {
    if (stored == value)
        return;
    stored = value;
    cornersChanged = true;
}

void Crop::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                  const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    // Only the pass of the current mode is checked, because the other pass is not used this frame.
    if (!(fillMode ? fillPass : maskPass).getProcessor().canDraw()) {
        source->blitTo(target);
        return;
    }
    if (fillMode)
        renderFill(source, target);
    else
        renderMask(source, target);
}

void Crop::renderMask(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target) {
    // A frame buffer made anew is empty, so the mask must be redrawn even when the corners are
    // unchanged; a 1280 by 720 source gets a 2560 by 1440 mask.
    if (ensureOwnedTarget(mask, source->getSize() * 2, false))
        cornersChanged = true;
    if (cornersChanged)
        redrawMask();
    static const Symbol maskSampler("tex1");
    auto& processor = maskPass.getProcessor();
    processor.setInputTexture(source->getColorTexture());
    processor.setTexture(maskSampler, mask->getColorTexture());
    processor.draw(target);
}

// The quadrilateral upper left, upper right, lower right, lower left in clip coordinates,
// triangulated by the odd rule so that a crossed (bow tie) quadrilateral fills both lobes.
// A triangulation that fails keeps the mask as it was.
void Crop::redrawMask() {
    // The flag is cleared before the attempt, so a triangulation that throws is not retried every
    // frame, only after the next corner change or resize.
    cornersChanged = false;
    float polygon[8];
    const Corner order[4] = {UpperLeft, UpperRight, LowerRight, LowerLeft};
    for (int i = 0; i < 4; ++i) {
        // Fractions with y from the top become clip coordinates with y up: a corner at (0.25,
        // 0.25) lands at (-0.5, 0.5).
        polygon[2 * i] = 2.0f * corners[order[i]].x - 1.0f;
        polygon[2 * i + 1] = 1.0f - 2.0f * corners[order[i]].y;
    }
    try {
        quenlark::lumatrope::Tesselator tesselator;
        tesselator.addContour(polygon, 4);
        const auto [vertices, indices] = tesselator.tesselate(quenlark::lumatrope::WindingRule::Odd);
        mask->clear();
        polygonPass.draw(mask, vertices, indices);
    } catch (const std::exception& error) {
        // Failures are written to the console instead of leaving render through an exception.
        quenlark::foundation::Console::write(
            quenlark::foundation::ConsoleMessage(2, std::string("Crop: the mask is kept: ") + error.what()));
    }
}

void Crop::renderFill(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target) {
    static const Symbol upperLeft("upperLeft"), upperRight("upperRight");
    static const Symbol lowerLeft("lowerLeft"), lowerRight("lowerRight");
    static const Symbol sourceSampler("tex");
    auto& processor = fillPass.getProcessor();
    // Fill mode sends the corners as fractions with y from the top, without the clip conversion
    // that the mask uses.
    processor.setUniform(upperLeft, corners[UpperLeft]);
    processor.setUniform(upperRight, corners[UpperRight]);
    processor.setUniform(lowerLeft, corners[LowerLeft]);
    processor.setUniform(lowerRight, corners[LowerRight]);
    processor.setTexture(sourceSampler, source->getColorTexture());
    processor.draw(target);
}
