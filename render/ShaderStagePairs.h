/*
 * Names the library files of each vertex and fragment stage pair that passes draw with, as
 * constexpr ShaderStagePair constants, and gathers them in the array all. ShaderLibrary compares
 * names exactly and case-sensitively, so each constant must spell its files exactly as they are
 * named in the shaders folder. Only two vertex files appear, pass.vert and pass2.vert, and no two
 * constants share a fragment file. Being inline constexpr, each constant is one object shared by
 * every file that includes this header, and its two pointers address string literals that live for
 * the whole run.
 */
#pragma once

#include "render/ShaderLibrary.h"

#include <array>

// Every pair of library stages that the program draws with. Passes name their stages
// through these constants, and a test links every pair listed in `all`: add a pair here
// when code starts drawing with it.
namespace quenlark::lumatrope::shaderStagePairs {

// copy and the four pairs after it use pass.vert; in every pair the vertex file comes first and
// the fragment file second, the order of ShaderStagePair's fields.
inline constexpr ShaderStagePair copy{"pass.vert", "pass.frag"};
inline constexpr ShaderStagePair consolidate{"pass.vert", "consolidate.frag"};
inline constexpr ShaderStagePair nv12{"pass.vert", "nv12.frag"};
inline constexpr ShaderStagePair videoPlanes{"pass.vert", "videoPlanes.frag"};
inline constexpr ShaderStagePair opaquePicture{"pass.vert", "opaquePicture.frag"};
// The first pair on pass2.vert; the two vertex files are mixed freely below, so read each pair's
// own vertex name rather than its neighbours'.
inline constexpr ShaderStagePair alphaToOne{"pass2.vert", "alphaToOne.frag"};
inline constexpr ShaderStagePair checkerboard{"pass2.vert", "checkerboard.frag"};
inline constexpr ShaderStagePair rotateResize{"pass2.vert", "rotateResize.frag"};
inline constexpr ShaderStagePair rotateResizeAlphaBlend{"pass2.vert", "rotateResizeAlphaBlend.frag"};
inline constexpr ShaderStagePair rotateResizeAddPlusBlend{"pass2.vert", "rotateResizeAddPlusBlend.frag"};
// alphaResize and addPlusResize name files that begin with blendMode, a prefix the constants drop,
// so a search by constant name will not find the file.
inline constexpr ShaderStagePair alphaResize{"pass2.vert", "blendModeAlphaResize.frag"};
inline constexpr ShaderStagePair addPlusResize{"pass2.vert", "blendModeAddPlusResize.frag"};
inline constexpr ShaderStagePair isfFallback{"pass.vert", "isfFallback.frag"};
// threeInputs draws test.frag; the constant's name and the file's name share nothing, so code
// refers to the constant.
inline constexpr ShaderStagePair threeInputs{"pass.vert", "test.frag"};
inline constexpr ShaderStagePair gaussianBlur{"pass2.vert", "GaussianBlurPass.frag"};
inline constexpr ShaderStagePair originalAndBlurred{"pass2.vert", "originalAndBlurred.frag"};
inline constexpr ShaderStagePair originalAndBlurred2{"pass2.vert", "originalAndBlurred2.frag"};
// Threshold.frag starts with a capital; since lookup is case-sensitive, threshold.frag would not
// be found.
inline constexpr ShaderStagePair threshold{"pass2.vert", "Threshold.frag"};
inline constexpr ShaderStagePair bokeh{"pass2.vert", "bokehPass.frag"};
// deprecatedGaussian and gaussianBlur name different files on different vertex stages; removing
// either file while its pair is listed in all leaves the test a name the library lacks.
inline constexpr ShaderStagePair deprecatedGaussian{"pass.vert", "DeprecatedGaussian.frag"};
inline constexpr ShaderStagePair displacement{"pass2.vert", "displacement.frag"};
inline constexpr ShaderStagePair deprecatedDisplacementV2{"pass.vert", "DeprecatedDisplacementV2.frag"};
// deprecatedDisplacementV2 and deprecatedDisplacement both use pass.vert but name separate files.
inline constexpr ShaderStagePair deprecatedDisplacement{"pass.vert", "DeprecatedDisplacement.frag"};
inline constexpr ShaderStagePair bend{"pass.vert", "bend.frag"};
// feedback uses pass2.vert while deprecatedFeedback uses pass.vert; a pair and its
// Deprecated-named neighbour do not always share a vertex file.
inline constexpr ShaderStagePair feedback{"pass2.vert", "feedback.frag"};
inline constexpr ShaderStagePair deprecatedFeedback{"pass.vert", "DeprecatedFeedback.frag"};
inline constexpr ShaderStagePair cropMask{"pass.vert", "cropMask.frag"};
inline constexpr ShaderStagePair cropFill{"pass.vert", "cropFill.frag"};
inline constexpr ShaderStagePair cropMapPersp{"pass2.vert", "CropMapPersp.frag"};
inline constexpr ShaderStagePair cropMapBilinear{"pass2.vert", "CropMapBilinear.frag"};
inline constexpr ShaderStagePair deprecatedCropMapPersp{"pass2.vert", "DeprecatedCropMapPersp.frag"};
inline constexpr ShaderStagePair deprecatedCropMapBilinear{"pass2.vert", "DeprecatedCropMapBilinear.frag"};
inline constexpr ShaderStagePair mask{"pass.vert", "mask.frag"};
// transform and mirror draw files with a suffix, transform_4 and mirror_3, that the constants
// omit.
inline constexpr ShaderStagePair transform{"pass2.vert", "transform_4.frag"};
inline constexpr ShaderStagePair deprecatedTransform{"pass.vert", "DeprecatedTransform.frag"};
inline constexpr ShaderStagePair mirror{"pass2.vert", "mirror_3.frag"};
inline constexpr ShaderStagePair deprecatedMirror{"pass.vert", "DeprecatedMirror.frag"};
inline constexpr ShaderStagePair pixelate{"pass2.vert", "pixelate.frag"};
inline constexpr ShaderStagePair deprecatedPixelate{"pass.vert", "DeprecatedPixelate.frag"};
inline constexpr ShaderStagePair ray{"pass.vert", "ray.frag"};
inline constexpr ShaderStagePair rgbMixer{"pass.vert", "rgbMixer.frag"};
// The Deprecated...2 files and the plain Deprecated... files below them are separate pairs, and
// both kinds are listed in all.
inline constexpr ShaderStagePair deprecatedRgbMixer2{"pass.vert", "DeprecatedRgbMixer2.frag"};
inline constexpr ShaderStagePair oklabMixer{"pass.vert", "oklabMixer.frag"};
inline constexpr ShaderStagePair deprecatedOklabMixer2{"pass.vert", "DeprecatedOklabMixer2.frag"};
inline constexpr ShaderStagePair yuvMixer{"pass.vert", "yuvMixer.frag"};
inline constexpr ShaderStagePair deprecatedYuvMixer2{"pass.vert", "DeprecatedYuvMixer2.frag"};
inline constexpr ShaderStagePair deprecatedRgbMixer{"pass.vert", "DeprecatedRgbMixer.frag"};
inline constexpr ShaderStagePair deprecatedOklabMixer{"pass.vert", "DeprecatedOklabMixer.frag"};
inline constexpr ShaderStagePair deprecatedYuvMixer{"pass.vert", "DeprecatedYuvMixer.frag"};
// colorcontrol.frag is all lower case although the constant is colorControl; the file name has to
// be written exactly as it stands.
inline constexpr ShaderStagePair colorControl{"pass.vert", "colorcontrol.frag"};
inline constexpr ShaderStagePair colorUtility{"pass.vert", "colorUtility.frag"};
inline constexpr ShaderStagePair colorUtilityVersion1{"pass.vert", "colorUtility_version1.frag"};
inline constexpr ShaderStagePair colorize{"pass.vert", "colorize.frag"};
inline constexpr ShaderStagePair brightnessContrast{"pass.vert", "brightnessContrast.frag"};
inline constexpr ShaderStagePair hueSaturation{"pass.vert", "hueSaturation.frag"};
inline constexpr ShaderStagePair gradient{"pass2.vert", "Gradient_2.frag"};
inline constexpr ShaderStagePair deprecatedGradient{"pass2.vert", "DeprecatedGradient.frag"};
// lumaKeyer draws keyer.frag; no other constant here uses that file.
inline constexpr ShaderStagePair lumaKeyer{"pass.vert", "keyer.frag"};
inline constexpr ShaderStagePair chromaKeyer{"pass.vert", "chromaKeyer.frag"};
inline constexpr ShaderStagePair oklabKeyer{"pass.vert", "oklabKeyer.frag"};
inline constexpr ShaderStagePair yuvKeyer{"pass.vert", "yuvKeyer.frag"};
inline constexpr ShaderStagePair deprecatedKeyer{"pass.vert", "DeprecatedKeyer.frag"};
inline constexpr ShaderStagePair deprecatedRgbKeyer{"pass.vert", "DeprecatedRgbKeyer.frag"};
inline constexpr ShaderStagePair deprecatedHueKeyer{"pass.vert", "DeprecatedHueKeyer.frag"};
inline constexpr ShaderStagePair deprecatedChromaKeyer{"pass.vert", "DeprecatedChromaKeyer.frag"};
// lava through deprecatedTabula are declared before colorSwapMap, colorSwapFill and
// gaussianBlurWithoutAlpha, but in all those three come first: the array's order need not follow
// the declarations.
inline constexpr ShaderStagePair lava{"pass2.vert", "Lava.frag"};
// The two Voronoi_2 files share a prefix and a vertex file but are separate fragment stages.
inline constexpr ShaderStagePair voronoiPolygonal{"pass2.vert", "Voronoi_2_polygonal.frag"};
inline constexpr ShaderStagePair voronoiCircular{"pass2.vert", "Voronoi_2_circular.frag"};
inline constexpr ShaderStagePair deprecatedVoronoi{"pass2.vert", "DeprecatedVoronoi.frag"};
inline constexpr ShaderStagePair deprecatedWavvy{"pass.vert", "DeprecatedWavvy.frag"};
inline constexpr ShaderStagePair deprecatedWavvy2{"pass.vert", "DeprecatedWavvy_2.frag"};
inline constexpr ShaderStagePair deprecatedWavvy3{"pass.vert", "DeprecatedWavvy_3.frag"};
// wavvy4 is the only pair of the wavvy group on pass2.vert; the three Deprecated ones use
// pass.vert.
inline constexpr ShaderStagePair wavvy4{"pass2.vert", "wavvy_4.frag"};
inline constexpr ShaderStagePair tabula{"pass2.vert", "Tabula.frag"};
inline constexpr ShaderStagePair deprecatedTabula{"pass2.vert", "DeprecatedTabula.frag"};
// colorSwapMap and colorSwapFill draw createMap.frag and fillMap.frag, whose names lack the
// colorSwap prefix.
inline constexpr ShaderStagePair colorSwapMap{"pass.vert", "createMap.frag"};
inline constexpr ShaderStagePair colorSwapFill{"pass.vert", "fillMap.frag"};
inline constexpr ShaderStagePair gaussianBlurWithoutAlpha{"pass2.vert",
                                                          "GaussianBlurPassWithoutAlphaPlus.frag"};

// std::array deduces both its element type, ShaderStagePair, and its size, 78, from this list, so
// a new pair only needs its name added here; the list holds each constant declared above exactly
// once. A constant left out still compiles but is not covered by the test that links all.
inline constexpr std::array all{copy,
                                consolidate,
                                nv12,
                                videoPlanes,
                                opaquePicture,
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
                                ray,
                                rgbMixer,
                                deprecatedRgbMixer2,
                                oklabMixer,
                                deprecatedOklabMixer2,
                                yuvMixer,
                                deprecatedYuvMixer2,
                                deprecatedRgbMixer,
                                deprecatedOklabMixer,
                                deprecatedYuvMixer,
                                colorControl,
                                colorUtility,
                                colorUtilityVersion1,
                                colorize,
                                brightnessContrast,
                                hueSaturation,
                                gradient,
                                deprecatedGradient,
                                lumaKeyer,
                                chromaKeyer,
                                oklabKeyer,
                                yuvKeyer,
                                deprecatedKeyer,
                                deprecatedRgbKeyer,
                                deprecatedHueKeyer,
                                deprecatedChromaKeyer,
                                colorSwapMap,
                                colorSwapFill,
                                gaussianBlurWithoutAlpha,
                                lava,
                                voronoiPolygonal,
                                voronoiCircular,
                                deprecatedVoronoi,
                                deprecatedWavvy,
                                deprecatedWavvy2,
                                deprecatedWavvy3,
                                wavvy4,
                                tabula,
                                deprecatedTabula};

} // namespace quenlark::lumatrope::shaderStagePairs
