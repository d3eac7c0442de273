#pragma once

#include "render/ShaderLibrary.h"

#include <array>

// Every pair of library stages that the program draws with. Passes name their stages
// through these constants, and a test links every pair listed in `all`: add a pair here
// when code starts drawing with it.
namespace quenlark::lumatrope::shaderStagePairs {

inline constexpr ShaderStagePair copy{"pass.vert", "pass.frag"};
inline constexpr ShaderStagePair consolidate{"pass.vert", "consolidate.frag"};
inline constexpr ShaderStagePair nv12{"pass.vert", "nv12.frag"};
inline constexpr ShaderStagePair alphaToOne{"pass2.vert", "alphaToOne.frag"};
inline constexpr ShaderStagePair checkerboard{"pass2.vert", "checkerboard.frag"};
inline constexpr ShaderStagePair rotateResize{"pass2.vert", "rotateResize.frag"};
inline constexpr ShaderStagePair rotateResizeAlphaBlend{"pass2.vert", "rotateResizeAlphaBlend.frag"};
inline constexpr ShaderStagePair rotateResizeAddPlusBlend{"pass2.vert", "rotateResizeAddPlusBlend.frag"};
inline constexpr ShaderStagePair alphaResize{"pass2.vert", "blendModeAlphaResize.frag"};
inline constexpr ShaderStagePair addPlusResize{"pass2.vert", "blendModeAddPlusResize.frag"};
inline constexpr ShaderStagePair isfFallback{"pass.vert", "isfFallback.frag"};
inline constexpr ShaderStagePair threeInputs{"pass.vert", "test.frag"};
inline constexpr ShaderStagePair gaussianBlur{"pass2.vert", "GaussianBlurPass.frag"};
inline constexpr ShaderStagePair originalAndBlurred{"pass2.vert", "originalAndBlurred.frag"};
inline constexpr ShaderStagePair originalAndBlurred2{"pass2.vert", "originalAndBlurred2.frag"};
inline constexpr ShaderStagePair threshold{"pass2.vert", "Threshold.frag"};
inline constexpr ShaderStagePair bokeh{"pass2.vert", "bokehPass.frag"};
inline constexpr ShaderStagePair deprecatedGaussian{"pass.vert", "DeprecatedGaussian.frag"};
inline constexpr ShaderStagePair displacement{"pass2.vert", "displacement.frag"};
inline constexpr ShaderStagePair deprecatedDisplacementV2{"pass.vert", "DeprecatedDisplacementV2.frag"};
inline constexpr ShaderStagePair deprecatedDisplacement{"pass.vert", "DeprecatedDisplacement.frag"};
inline constexpr ShaderStagePair bend{"pass.vert", "bend.frag"};
inline constexpr ShaderStagePair feedback{"pass2.vert", "feedback.frag"};
inline constexpr ShaderStagePair deprecatedFeedback{"pass.vert", "DeprecatedFeedback.frag"};
inline constexpr ShaderStagePair cropMask{"pass.vert", "cropMask.frag"};
inline constexpr ShaderStagePair cropFill{"pass.vert", "cropFill.frag"};
inline constexpr ShaderStagePair cropMapPersp{"pass2.vert", "CropMapPersp.frag"};
inline constexpr ShaderStagePair cropMapBilinear{"pass2.vert", "CropMapBilinear.frag"};
inline constexpr ShaderStagePair deprecatedCropMapPersp{"pass2.vert", "DeprecatedCropMapPersp.frag"};
inline constexpr ShaderStagePair deprecatedCropMapBilinear{"pass2.vert", "DeprecatedCropMapBilinear.frag"};
inline constexpr ShaderStagePair mask{"pass.vert", "mask.frag"};
inline constexpr ShaderStagePair transform{"pass2.vert", "transform_4.frag"};
inline constexpr ShaderStagePair deprecatedTransform{"pass.vert", "DeprecatedTransform.frag"};
inline constexpr ShaderStagePair mirror{"pass2.vert", "mirror_3.frag"};
inline constexpr ShaderStagePair deprecatedMirror{"pass.vert", "DeprecatedMirror.frag"};
inline constexpr ShaderStagePair pixelate{"pass2.vert", "pixelate.frag"};
inline constexpr ShaderStagePair deprecatedPixelate{"pass.vert", "DeprecatedPixelate.frag"};
inline constexpr ShaderStagePair ray{"pass.vert", "ray.frag"};

inline constexpr std::array all{copy,
                                consolidate,
                                nv12,
                                alphaToOne,
                                checkerboard,
                                rotateResize,
                                rotateResizeAlphaBlend,
                                rotateResizeAddPlusBlend,
                                alphaResize,
                                addPlusResize,
                                isfFallback,
                                threeInputs,
                                gaussianBlur,
                                originalAndBlurred,
                                originalAndBlurred2,
                                threshold,
                                bokeh,
                                deprecatedGaussian,
                                displacement,
                                deprecatedDisplacementV2,
                                deprecatedDisplacement,
                                bend,
                                feedback,
                                deprecatedFeedback,
                                cropMask,
                                cropFill,
                                cropMapPersp,
                                cropMapBilinear,
                                deprecatedCropMapPersp,
                                deprecatedCropMapBilinear,
                                mask,
                                transform,
                                deprecatedTransform,
                                mirror,
                                deprecatedMirror,
                                pixelate,
                                deprecatedPixelate,
                                ray};

} // namespace quenlark::lumatrope::shaderStagePairs
