/*
 * Holds tone steps that return false without touching their pictures, and four steps that work
 * directly on the frame's source picture: the negative, the solarize and the two flips. The
 * working steps pass the source buffer with the frame's width and height and always return true.
 */
#include "effects/tone_effects.h"

#include "imaging/picture_ops.h"

namespace calv {

// Not yet built: each step reports that it produced nothing, so the layer is left alone.
bool StepBrightnessContrast(const EffectCall&, const FramePictures&) { return false; }
// Like the stub above, these ignore their arguments, so the frame's pictures are neither read nor
// written.
bool StepGamma(const EffectCall&, const FramePictures&) { return false; }
bool StepHistogramEqualize(const EffectCall&, const FramePictures&) { return false; }
bool StepHistogramStretch(const EffectCall&, const FramePictures&) { return false; }
bool StepHistogramEqualizePhasedOut(const EffectCall&, const FramePictures&) { return false; }
bool StepHistogramStretchPhasedOut(const EffectCall&, const FramePictures&) { return false; }
bool StepBrightnessHistogramStretchHSL(const EffectCall&, const FramePictures&) { return false; }
bool StepAdjustColorBalance(const EffectCall&, const FramePictures&) { return false; }
bool StepAdjustHSL(const EffectCall&, const FramePictures&) { return false; }
bool StepAdjustHSV(const EffectCall&, const FramePictures&) { return false; }
bool StepDuotone(const EffectCall&, const FramePictures&) { return false; }
bool StepHyperSaturation(const EffectCall&, const FramePictures&) { return false; }
bool StepTint(const EffectCall&, const FramePictures&) { return false; }
bool StepThreshold(const EffectCall&, const FramePictures&) { return false; }
bool StepPosterize(const EffectCall&, const FramePictures&) { return false; }
bool StepWatercolorTint(const EffectCall&, const FramePictures&) { return false; }
bool StepGrayscale(const EffectCall&, const FramePictures&) { return false; }
bool StepDeinterlace(const EffectCall&, const FramePictures&) { return false; }
bool StepLevels(const EffectCall&, const FramePictures&) { return false; }

// Unlike the flips, the negative and the solarize pass no channel count to the callee.
bool StepNegative(const EffectCall&, const FramePictures& p) {
    invertRGB24(p.source, p.width, p.height);
    return true;
}

bool StepSolarize(const EffectCall&, const FramePictures& p) {
    solarizeRGB24(p.source, p.width, p.height);
    return true;
}

// The flips pass a channel count of 4, so they move whole four-byte pixels within the frame's
// width and height.
bool StepHorizontalFlip(const EffectCall&, const FramePictures& p) {
    flipHorizontal(p.source, p.width, p.height, 4);
    return true;
}

// Mirrors rows top to bottom over the same width, height and channel count as the horizontal flip.
bool StepVerticalFlip(const EffectCall&, const FramePictures& p) {
    flipVertical(p.source, p.width, p.height, 4);
    return true;
}

}  // namespace calv
