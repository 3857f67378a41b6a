/*
 * Maps each effect name the host sends to one constant row: the frame the effect runs in, the step
 * that does its work, its flag bits and, for kit rows, the name handed to the filter kit.
 * EffectTable exposes the whole array in declaration order, and FindEffect resolves a single name
 * through a hash map built from that same array on its first call. Many rows share one step, such
 * as StepDistortion, StepPolygonWarp, StepGenerator or RunKitEffect, so such rows differ only in
 * their name, flags or kit name. Kit rows may pass a kit name unlike their own, as "Smart Blur"
 * runs the kit's "Noise Reduction". The final "Lua Filter" row gives nothing but its name.
 */
#include "effects/effect_table.h"

#include <string_view>
#include <unordered_map>

#include "effects/kit/kit_effects.h"
#include "effects/artistic/artistic_effects.h"
#include "effects/blur/blur_effects.h"
#include "effects/displace/displace_effects.h"
#include "effects/mask/mask_effects.h"
#include "effects/media/media_effects.h"
#include "effects/noise/noise_effects.h"
#include "effects/pattern/pattern_effects.h"
#include "effects/script/script_effects.h"
#include "effects/sharpen/sharpen_effects.h"
#include "effects/tone/tone_effects.h"
#include "effects/warp/warp_effects.h"

namespace calv {
namespace {

// The 176 effects of the host's menu. "Lua Filter" has no step here: the effect entry hands
// it to the Lua host, which stands above the effects.
constexpr EffectRow kEffects[] = {
    {"Charcoal", Frame::Own, StepCharcoal, 0},
    {"Color Pencil", Frame::Own, StepColourPencil, 0},
    {"Color Pencil 2", Frame::Own, StepColourPencil2, 0},
    {"Crayon", Frame::Own, StepCrayon, 0},
    {"Pointillism", Frame::Own, StepPointillism, 0},
    {"Oil Paint", Frame::RGB24, StepOilPaint, kOutputDest},
    {"Stipple", Frame::RGB24, StepStipple, kOutputDest},
    {"Watercolor and Ink", Frame::Own, StepWatercolourAndInk, 0},
    {"Blur", Frame::RGBA32, StepBlur, kPremultiply | kOutputDest},
    {"Blur More", Frame::RGBA32, StepBlurMore, kPremultiply | kOutputDest},
    {"Gaussian Blur", Frame::RGBA32, StepGaussianBlur, kPremultiply | kOutputDest},
    {"Motion Blur", Frame::RGBA32, StepMotionBlur, kPremultiply | kOutputDest},
    {"Radial Blur", Frame::RGBA32, StepRadialBlur, kPremultiply | kOutputDest},
    {"Zoom Blur", Frame::RGBA32, StepZoomBlur, kPremultiply | kOutputDest},
    {"Anti Alias", Frame::Own, RunKitEffect, kPremultiply, "Anti Alias"},
    {"Smart Blur", Frame::Own, RunKitEffect, kPremultiply, "Noise Reduction"},
    {"Surface Blur", Frame::RGB24, StepSurfaceBlur, kOutputDest},
    {"Noise Reduction 2", Frame::RGB24, StepSurfaceBlur, kOutputDest},
    {"Adaptive Blur", Frame::Own, RunKitEffect, kPremultiply, "Adaptive Blur"},
    {"Detail Blur", Frame::Own, RunKitEffect, kPremultiply, "Detail Blur"},
    {"Value Blur", Frame::Own, RunKitEffect, kPremultiply, "Value Blur"},
    {"Brightness and Contrast", Frame::RGBA32, StepBrightnessContrast, 0},
    {"Levels", Frame::Own, StepLevels, 0},
    {"Contrast Mask", Frame::Own, StepContrastMask, 0},
    {"Hyper Contrast", Frame::Own, RunKitEffect, 0, "Hyper Contrast"},
    {"Photo Pop", Frame::Own, StepPhotoPop, 0},
    {"Photo Detailer", Frame::Own, StepPhotoDetailer, 0},
    {"Gamma", Frame::RGBA32, StepGamma, 0},
    {"Histogram Equalize", Frame::RGBA32, StepHistogramEqualize, 0},
    {"Histogram Stretch", Frame::RGBA32, StepHistogramStretch, 0},
    {"Histogram Equalize PHASED OUT", Frame::RGBA32, StepHistogramEqualizePhasedOut, 0},
    {"Histogram Stretch PHASED OUT", Frame::RGBA32, StepHistogramStretchPhasedOut, 0},
    {"Brightness Histogram Stretch HSL", Frame::RGBA32, StepBrightnessHistogramStretchHSL, 0},
    {"Colorize", Frame::RGBA32, StepScriptFilter, 0},
    {"Adjust Color Balance", Frame::RGBA32, StepAdjustColourBalance, 0},
    {"Adjust HSL", Frame::RGBA32, StepAdjustHSL, 0},
    {"Adjust HSV", Frame::RGBA32, StepAdjustHSV, 0},
    {"Adjust Lab", Frame::Own, RunKitEffect, 0, "Adjust Lab"},
    {"Channel", Frame::Own, RunKitEffect, 0, "Channel"},
    {"Fader", Frame::Own, RunKitEffect, 0, "Fader"},
    {"Duotone", Frame::RGBA32, StepDuotone, 0},
    {"Grayscale", Frame::Grey, StepGrayscale, kAsHeld},
    {"Hyper Saturation", Frame::RGBA32, StepHyperSaturation, 0},
    {"Negative", Frame::RGB24, StepNegative, 0},
    {"Posterize", Frame::RGB24, StepPosterize, 0},
    {"Solarize", Frame::RGB24, StepSolarize, 0},
    {"Basic Threshold", Frame::Own, RunKitEffect, 0, "Basic Threshold"},
    {"Threshold", Frame::RGBA32, StepThreshold, 0},
    {"Line Art Cleaner", Frame::Own, RunKitEffect, 0, "Line Art Cleaner"},
    {"Clamp", Frame::Own, RunKitEffect, 0, "Clamp"},
    {"Tint", Frame::RGBA32, StepTint, 0},
    {"Watercolor Tint", Frame::RGB24, StepWatercolourTint, kOutputDest},
    {"Elliptical", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Lens", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Marble", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Offset", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Perspective", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Warp", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Warp Edge", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Warp 3 Point", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Stretch", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Stretch Edge", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Vertical Pivot", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Horizontal Pivot", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Skew", Frame::RGBA32, StepPolygonWarp, kPremultiply | kOutputDest},
    {"Pinch", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Ripple", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Spin", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Spin Wave", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Wave", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Wow", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Zig Zag", Frame::RGBA32, StepDistortion, kPremultiply | kOutputDest},
    {"Twirl", Frame::Own, StepAlphaCarryingDistortion, kPremultiply},
    {"Sine Distortion", Frame::Own, StepAlphaCarryingDistortion, kPremultiply},
    {"Kaleidoscope", Frame::Own, StepAlphaCarryingDistortion, kPremultiply},
    {"Mask Generate HSL", Frame::Own, RunMaskGenerateHSL, kAsHeld | kClearsMaskOnFlag1},
    {"Mask Detail", Frame::Own, RunKitEffect, kClearsMaskOnFlag1, "Mask Detail"},
    {"Patternizer", Frame::Own, StepPatternizer, 0},
    {"Scratch", Frame::Own, StepAlphaCarryingDistortion, 0},
    {"Waves", Frame::Own, StepAlphaCarryingDistortion, kPremultiply},
    {"Divider", Frame::Own, StepAlphaCarryingDistortion, 0},
    {"Carpet", Frame::Own, StepAlphaCarryingDistortion, 0},
    {"Glass", Frame::Own, StepAlphaCarryingDistortion, 0},
    {"Voxel", Frame::Own, StepAlphaCarryingDistortion, 0},
    {"Zoom", Frame::Own, StepAlphaCarryingDistortion, kPremultiply},
    {"Rotate", Frame::Own, StepAlphaCarryingDistortion, kPremultiply},
    {"Horizontal Flip", Frame::RGBA32, StepHorizontalFlip, 0},
    {"Vertical Flip", Frame::RGBA32, StepVerticalFlip, 0},
    {"Tilt", Frame::Own, StepAlphaCarryingDistortion, kPremultiply},
    {"Seamless", Frame::Own, StepAlphaCarryingDistortion, 0},
    {"Noise Reduction", Frame::Own, RunKitEffect, kPremultiply, "Noise Reduction"},
    {"Noise Reduction RGB", Frame::Own, RunKitEffect, kPremultiply, "Noise Reduction RGB"},
    {"Despeckle", Frame::RGBA32, StepDespeckle, 0},
    {"Dust and Scratches", Frame::RGB24, StepDustAndScratches, kOutputDest},
    {"Add Gaussian Noise", Frame::RGBA32, StepAddGaussianNoise, 0},
    {"Add Negative Exponential Noise", Frame::RGBA32, StepAddNegativeExponentialNoise, 0},
    {"Add Rayleigh Noise", Frame::RGBA32, StepAddRayleighNoise, 0},
    {"Add Uniform Noise", Frame::RGBA32, StepAddUniformNoise, 0},
    {"Radiant", Frame::Own, StepRadiant, 0},
    {"Radiant 2", Frame::Own, StepRadiant2, 0},
    {"Halftone", Frame::RGB24, StepHalftone, 0},
    {"Mosaic", Frame::RGBA32, StepMosaic, kPremultiply},
    {"Color Noise", Frame::RGB24, StepColourNoise, 0},
    {"Hugo Noise", Frame::Grey, StepHugoNoise, 0},
    {"Perlin Noise", Frame::Grey, StepPerlinNoise, 0},
    {"Sharpen", Frame::RGB24, StepSharpen, kOutputDest},
    {"Sharpen More", Frame::RGB24, StepSharpenMore, kOutputDest},
    {"Unsharp Mask", Frame::RGB24, StepUnsharpMask, kOutputDest},
    {"Bevel", Frame::RGB24, StepBevel, 0},
    {"Bas Relief", Frame::Own, RunKitEffect, 0, "Bas Relief"},
    {"Crackle", Frame::RGB24, StepCrackle, kOutputDest},
    {"Drop Shadow", Frame::Own, StepDropShadow, 0},
    {"Emboss", Frame::RGB24, StepEmboss, kOutputDest | kGreyPlane},
    {"Fingerprint", Frame::Grey, StepFingerprint, kAsHeld | kOutputDest},
    {"Frosted Glass", Frame::RGBA32, StepDistortion, kAsHeld | kOutputDest},
    {"Gausy", Frame::RGB24, StepGausy, kOutputDest},
    {"Glow", Frame::Own, StepGlow, 0},
    {"Scribble", Frame::RGB24, StepScribble, kOutputDest},
    {"Vignette", Frame::Own, RunKitEffect, 0, "Vignette"},
    {"Borderize", Frame::Own, RunKitEffect, 0, "Borderize"},
    {"Reflection", Frame::Own, RunKitEffect, 0, "Reflection"},
    {"Edge2", Frame::Grey, StepEdge2, kFromRGB24 | kOutputDest},
    {"Edge3", Frame::Own, StepEdge3, 0},
    {"Arithmetic Mean", Frame::RGBA32, StepArithmeticMean, kPremultiply | kOutputDest},
    {"Geometric Mean", Frame::RGBA32, StepGeometricMean, kAsHeld | kOutputDest},
    {"Harmonic Mean", Frame::RGBA32, StepHarmonicMean, kAsHeld | kOutputDest},
    {"Maximum2", Frame::RGBA32, StepMaximum2, kAsHeld | kOutputDest},
    {"Minimum2", Frame::RGBA32, StepMinimum2, kAsHeld | kOutputDest},
    {"Midpoint", Frame::RGBA32, StepMidpoint, kPremultiply | kOutputDest},
    {"Median", Frame::RGBA32, StepMedian, kAsHeld | kOutputDest},
    {"Deinterlace", Frame::RGBA32, StepDeinterlace, 0},
    {"Edge", Frame::RGBA32, StepScriptFilter, 0},
    {"Bump", Frame::RGBA32, StepScriptFilter, 0},
    {"Emboss2", Frame::RGBA32, StepScriptFilter, 0},
    {"Emboss3", Frame::Own, StepEmboss3, 0},
    {"Outliner 1", Frame::Own, StepOutliner1, 0},
    {"Outliner 2", Frame::Own, StepOutliner2, 0},
    {"Maximum", Frame::RGBA32, StepScriptFilter, 0},
    {"Minimum", Frame::RGBA32, StepScriptFilter, kPremultiply},
    {"Lines", Frame::RGBA32, StepGenerator, 0},
    {"Points", Frame::RGBA32, StepGenerator, 0},
    {"Circles", Frame::RGBA32, StepGenerator, 0},
    {"Rectangles", Frame::RGBA32, StepGenerator, 0},
    {"Splines", Frame::RGBA32, StepGenerator, 0},
    {"Worms", Frame::RGBA32, StepGenerator, 0},
    {"Fibers", Frame::RGBA32, StepGenerator, 0},
    {"Trees", Frame::RGBA32, StepGenerator, 0},
    {"Generate Noise", Frame::RGBA32, StepGenerator, 0},
    {"Blobs", Frame::RGBA32, StepGenerator, 0},
    {"Plasma", Frame::RGBA32, StepGenerator, 0},
    {"Sine Plasma", Frame::RGBA32, StepGenerator, 0},
    {"Fractal Plasma", Frame::RGBA32, StepGenerator, 0},
    {"Generate Perlin Noise", Frame::RGBA32, StepGenerator, 0},
    {"Pattern", Frame::RGBA32, StepGenerator, 0},
    {"Pattern Explorer", Frame::Own, StepPatternExplorer, kAsHeld},
    {"Backgrounds Material", Frame::Own, StepBackgrounds, kAsHeld},
    {"Backgrounds Nature", Frame::Own, StepBackgrounds, kAsHeld},
    {"Backgrounds Surface", Frame::Own, StepBackgrounds, kAsHeld},
    {"Backgrounds Other", Frame::Own, StepBackgrounds, kAsHeld},
    {"Backgrounds Utility", Frame::Own, StepBackgrounds, kAsHeld},
    {"Texturize Emboss Material", Frame::Own, StepTexturizeEmboss, 0},
    {"Texturize Emboss Nature", Frame::Own, StepTexturizeEmboss, 0},
    {"Texturize Emboss Surface", Frame::Own, StepTexturizeEmboss, 0},
    {"Texturize Emboss Other", Frame::Own, StepTexturizeEmboss, 0},
    {"Texturize Emboss Utility", Frame::Own, StepTexturizeEmboss, 0},
    {"Texturize Bump Material", Frame::Own, StepTexturizeBump, kAsHeld},
    {"Texturize Bump Nature", Frame::Own, StepTexturizeBump, kAsHeld},
    {"Texturize Bump Surface", Frame::Own, StepTexturizeBump, kAsHeld},
    {"Texturize Bump Other", Frame::Own, StepTexturizeBump, kAsHeld},
    {"Texturize Bump Utility", Frame::Own, StepTexturizeBump, kAsHeld},
    {"Displacement Bump Material", Frame::Own, StepDisplacementBump, kPremultiply},
    {"Displacement Bump Nature", Frame::Own, StepDisplacementBump, kPremultiply},
    {"Displacement Bump Surface", Frame::Own, StepDisplacementBump, kPremultiply},
    {"Displacement Bump Other", Frame::Own, StepDisplacementBump, kPremultiply},
    {"Displacement Bump Utility", Frame::Own, StepDisplacementBump, kPremultiply},
    {"Lua Filter"},
};

}  // namespace

// The span covers the static constexpr array, so it stays valid for the whole program and never
// reallocates. Its order is the order the rows are written in above.
std::span<const EffectRow> EffectTable() { return kEffects; }

// Each call after the first costs one hash and one compare of the name, with no scan of the table.
const EffectRow* FindEffect(const char* name) {
    // Built once; the first row of a name is the one kept.
    static const std::unordered_map<std::string_view, const EffectRow*> byName = [] {
        // The lambda runs only once, when the function-local static is first initialised; C++
        // makes that initialisation thread-safe, so concurrent first calls still build a single
        // map.
        std::unordered_map<std::string_view, const EffectRow*> map;
        // Each key is a string_view over the row's own name literal, which has static storage, so
        // the map copies no text and its keys never dangle. Emplace leaves an existing entry
        // untouched, so if two rows shared a name the one written first would stay mapped. The
        // stored pointer aims into kEffects itself and stays valid for the program's life.
        for (const EffectRow& row : kEffects) map.emplace(row.name, &row);
        return map;
    }();
    // A null name must be rejected before the lookup, because building a std::string_view from a
    // null char pointer is undefined behaviour. The map is already built at this point, so a first
    // call with null still builds it.
    if (!name) return nullptr;
    // The conversion to std::string_view measures the name up to its terminating NUL, and the
    // lookup compares bytes exactly. So "Gaussian Blur" finds its row, while "gaussian blur" or
    // "Gaussian Blur " with a trailing space finds nothing.
    const auto it = byName.find(name);
    // A miss yields null rather than any default row. Callers therefore test the result before
    // reading its frame or step.
    return it == byName.end() ? nullptr : it->second;
}

}  // namespace calv
