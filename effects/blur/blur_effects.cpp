#include "effects/blur/blur_effects.h"

#include <algorithm>

#include "effects/blur/blur_kernels.h"

namespace calv {
namespace {

// Slider k (0..5) as a percentage, and that times `scale` truncated toward zero.
double Pct(const EffectCall& call, int k) { return call.params.percent(k); }
int32_t Truncated(const EffectCall& call, int k, double scale = 1.0) { return int32_t(Pct(call, k) * scale); }
bool FlagSet(const EffectCall& call, int k) { return uint8_t(call.params.flags[k]) != 0; }

// The spin and zoom blurs' quality slider: 3 to 7 halving passes (8 to 128 samples a pixel;
// each pass resamples the whole picture once, so the top is held where the time allows).
int32_t PassesFromQuality(int32_t quality) { return 3 + std::clamp(quality, 0, 100) / 25; }

// The rank and mean filters' radius: a fifth of slider 1, 0..20 pixels.
int32_t RankRadius(const EffectCall& call) { return Truncated(call, 0, 0.2); }

}  // namespace

bool StepBlur(const EffectCall& call, const FramePictures& p) {
    BoxBlur(p.sourceView(4), p.destView(4), Truncated(call, 0));
    return true;
}

bool StepBlurMore(const EffectCall& call, const FramePictures& p) {
    BlurMore(p.sourceView(4), p.destView(4), Truncated(call, 0, 0.2), float(Pct(call, 1) * 0.01));
    return true;
}

// The radius is the blur's standard deviation: 0.6 to 40.6 pixels, or with flag 1 up to a
// twentieth of the picture's longer side.
bool StepGaussianBlur(const EffectCall& call, const FramePictures& p) {
    const double longer = std::max(p.width, p.height);
    const float r = FlagSet(call, 0) ? float(Pct(call, 0) * 0.01 * longer * 0.05) : float(Pct(call, 0) * 0.4 + 0.6);
    GaussianBlur(p.sourceView(4), p.destView(4), r);
    return true;
}

// Slider 1 the direction (-180..180 degrees), slider 2 the streak: a fifth of it, times ten
// pixels (up to 200). Slider 3, the arc and ray blurs' quality, has nothing to set here:
// the line sums every pixel on it.
bool StepMotionBlur(const EffectCall& call, const FramePictures& p) {
    const float angle = float(Pct(call, 0) * 0.01 * 360 - 180);
    const float amount = float(Pct(call, 1) * 0.2);
    MotionBlur(p.sourceView(4), p.destView(4), angle, amount * 10);
    return true;
}

// Slider 1: a fifth of it is the spin in degrees (up to 20); slider 2 the quality.
bool StepRadialBlur(const EffectCall& call, const FramePictures& p) {
    const float amount = float(Pct(call, 0) * 0.2);
    SpinBlur(p.sourceView(4), p.destView(4), amount, PassesFromQuality(Truncated(call, 1)));
    return true;
}

// Slider 1: a fifth of it, doubled, is how far towards the centre each pixel's ray reaches,
// in per cent of its distance (up to 40); slider 2 the quality.
bool StepZoomBlur(const EffectCall& call, const FramePictures& p) {
    const float amount = float(Pct(call, 0) * 0.2);
    ZoomBlur(p.sourceView(4), p.destView(4), amount * 2, PassesFromQuality(Truncated(call, 1)));
    return true;
}

// Radius slider 1 (a fifth of it unless flag 1 = 1), at least 1; colour sigma a quarter of
// slider 2, at least 0.1. Its output is written back in every case.
bool StepSurfaceBlur(const EffectCall& call, const FramePictures& p) {
    const int32_t radius = std::max(1, call.params.flagIsOne(0) ? Truncated(call, 0) : Truncated(call, 0, 0.2));
    const double sigma = std::max(Pct(call, 1) * 0.25, 0.1);
    SurfaceBlur(p.sourceView(3), p.destView(3), radius, float(sigma));
    return true;
}

// Colour only: alpha is left as it is.
bool StepDespeckle(const EffectCall&, const FramePictures& p) {
    Despeckle(p.sourceView(4), 3);
    return true;
}

// Radius slider 1 (2 when it is below 2), threshold 255 at slider 2 = 0 down to 0 at 100,
// and slider 3 the softness of the threshold.
bool StepDustAndScratches(const EffectCall& call, const FramePictures& p) {
    const int32_t r = Truncated(call, 0);
    const int32_t radius = r > 1 ? r : 2;
    const int32_t threshold = int32_t(255 - Pct(call, 1) * 2.559);
    DustAndScratches(p.sourceView(3), p.destView(3), radius, threshold, float(Pct(call, 2) * 0.01));
    return true;
}

bool StepArithmeticMean(const EffectCall& call, const FramePictures& p) {
    BoxBlur(p.sourceView(4), p.destView(4), RankRadius(call));
    return true;
}
bool StepMidpoint(const EffectCall& call, const FramePictures& p) {
    MidpointFilter(p.sourceView(4), p.destView(4), RankRadius(call));
    return true;
}
bool StepGeometricMean(const EffectCall& call, const FramePictures& p) {
    GeometricMeanFilter(p.sourceView(4), p.destView(4), RankRadius(call));
    return true;
}
bool StepHarmonicMean(const EffectCall& call, const FramePictures& p) {
    HarmonicMeanFilter(p.sourceView(4), p.destView(4), RankRadius(call));
    return true;
}
bool StepMaximum2(const EffectCall& call, const FramePictures& p) {
    MaximumFilter(p.sourceView(4), p.destView(4), RankRadius(call));
    return true;
}
bool StepMinimum2(const EffectCall& call, const FramePictures& p) {
    MinimumFilter(p.sourceView(4), p.destView(4), RankRadius(call));
    return true;
}
bool StepMedian(const EffectCall& call, const FramePictures& p) {
    MedianFilter(p.sourceView(4), p.destView(4), RankRadius(call));
    return true;
}

}  // namespace calv
