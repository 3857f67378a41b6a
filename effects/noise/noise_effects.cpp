#include "effects/noise/noise_effects.h"

#include <algorithm>

#include "effects/noise/noise_ops.h"

namespace calv {
namespace {

// A check box the step reads as on when its low byte is not 0.
bool FlagOn(const EffectParams& p, int k) { return uint8_t(p.flags[k]) != 0; }

// Added noise: slider 1 gives the amount in hundredths of a level of standard deviation
// (slider 1 at 100 % is 20000: 200 levels); check box 1 makes the grain grey (one offset on
// R, G and B). Colour channels only, alpha kept.
bool AddNoise(const EffectCall& call, const FramePictures& p, NoiseKind kind) {
    const int32_t amount = int32_t(call.params.percent(0) * 200);
    AddNoiseRgbA32(p.sourceView(4), kind, amount / 100.0, FlagOn(call.params, 0), call.seed());
    return true;
}

// The cell size of the halftone screen and the mosaic: half of slider 1, at least 1 pixel.
int32_t CellSize(const EffectParams& params) { return std::max(1, int32_t(params.percent(0) * 0.5)); }

}  // namespace

bool StepAddGaussianNoise(const EffectCall& call, const FramePictures& p) {
    return AddNoise(call, p, NoiseKind::Gaussian);
}

bool StepAddNegativeExponentialNoise(const EffectCall& call, const FramePictures& p) {
    return AddNoise(call, p, NoiseKind::NegativeExponential);
}

bool StepAddRayleighNoise(const EffectCall& call, const FramePictures& p) {
    return AddNoise(call, p, NoiseKind::Rayleigh);
}

bool StepAddUniformNoise(const EffectCall& call, const FramePictures& p) {
    return AddNoise(call, p, NoiseKind::Uniform);
}

// Speckles of the effect colour over slider 1 per cent of the pixels; choice 1 picks how they
// are laid: 0 solid, 1 mixed in at random strengths, 2 at random brightnesses (others: solid).
bool StepColourNoise(const EffectCall& call, const FramePictures& p) {
    const EffectParams& params = call.params;
    const uint8_t colour[3] = {uint8_t(std::clamp(params.red, 0, 255)), uint8_t(std::clamp(params.green, 0, 255)),
                               uint8_t(std::clamp(params.blue, 0, 255))};
    SpeckleMode mode = SpeckleMode::Solid;
    if (params.option1 == 1) mode = SpeckleMode::Blend;
    if (params.option1 == 2) mode = SpeckleMode::Shaded;
    ColourSpecklesRgB24(p.sourceView(3), colour, int32_t(params.percent(0)), mode, call.seed());
    return true;
}

// Value noise: 2 to 6 octaves by slider 1, base cells across from 11 (slider 2 at 0) down to
// 1, each octave's weight from the same as the one before (slider 3 at 0) down to none.
bool StepHugoNoise(const EffectCall& call, const FramePictures& p) {
    const EffectParams& params = call.params;
    const int32_t octaves = int32_t(params.percent(0) * 0.04 + 2);
    const float frequency = float(10 - params.percent(1) * 0.1);
    const float persistence = float(1 - params.percent(2) * 0.01);
    ValueNoisePlane(p.greyView(), octaves, frequency, persistence, call.seed());
    return true;
}

// Gradient noise: slider 1 takes the octaves' persistence from 1 (rough) down to 0 (only the
// broad first octave).
bool StepPerlinNoise(const EffectCall& call, const FramePictures& p) {
    const float persistence = float(1 - call.params.percent(0) * 0.01);
    GradientNoisePlane(p.greyView(), persistence, call.seed());
    return true;
}

// Check box 1: a screen for each colour channel, else one black screen.
bool StepHalftone(const EffectCall& call, const FramePictures& p) {
    HalftoneRgB24(p.sourceView(3), CellSize(call.params), FlagOn(call.params, 0));
    return true;
}

// On the premultiplied source, so that transparent pixels do not darken a cell's colour.
bool StepMosaic(const EffectCall& call, const FramePictures& p) {
    Mosaic(p.sourceView(4), CellSize(call.params));
    return true;
}

}  // namespace calv
