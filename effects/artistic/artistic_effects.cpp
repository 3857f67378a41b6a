/*
 * Turns each call's slider percentages and flags into the units one artistic kernel expects, then
 * runs that kernel on the pictures the frame provides and returns true. The emboss, edge and
 * fingerprint steps first fill the grey plane from the source, because their kernels read grey
 * input. Crackle, scribble and stipple also pass the call's seed to their kernels.
 */
#include "effects/artistic/artistic_effects.h"

#include <algorithm>

#include "effects/artistic/artistic_kernels.h"
#include "imaging/tone_ops.h"

namespace calv {
namespace {

// Slider k as a percentage, widened for the arithmetic of the conversions below.
double Percent(const EffectCall& call, int k) { return double(call.params.percent(k)); }
// A percentage as a byte value: trunc(p x 2.559).
int32_t ByteOf(const EffectCall& call, int k) { return int32_t(Percent(call, k) * 2.559); }
// A flag as the filters take it: its low byte set or not.
bool FlagSet(const EffectCall& call, int k) { return uint8_t(call.params.flags[k]) != 0; }

}  // namespace

// The frame's size: a percentage of half the shorter side with flag 1, else pixels.
bool StepBevel(const EffectCall& call, const FramePictures& pictures) {
    BevelSettings bevel;
    // At 50% with flag 1 on a 640 x 480 frame: 50 x 0.01 x (480 / 2) = 120 pixels. The kernel
    // still clamps the size to half the shorter side.
    bevel.size = FlagSet(call, 0) ? int32_t(Percent(call, 0) * 0.01 * (std::min(pictures.width, pictures.height) / 2))
                                  : int32_t(Percent(call, 0));
    // ByteOf maps 100% to trunc(255.9) = 255.
    bevel.highlightLevel = ByteOf(call, 1);
    bevel.highlightOpacity = ByteOf(call, 2);
    bevel.shadowLevel = ByteOf(call, 3);
    bevel.shadowOpacity = ByteOf(call, 4);
    // Runs 0..500 degrees; the kernel wraps it, so 100% gives 500 % 360 = 140.
    bevel.lightDegrees = int32_t(Percent(call, 5) * 5);
    BevelEdgeRgB24(pictures.sourceView(3), bevel);
    return true;
}

bool StepCrackle(const EffectCall& call, const FramePictures& pictures) {
    CrackleRgB24(pictures.sourceView(3), pictures.destView(3), call.params.option1, int32_t(Percent(call, 0)),
                 FlagSet(call, 0), call.seed());
    return true;
}

bool StepEmboss(const EffectCall& call, const FramePictures& pictures) {
    ToGreyPlane(pictures.sourceView(3), pictures.greyView());
    // Azimuth spans about one full turn in radians (100% gives 6.28), and elevation about half a
    // turn (100% gives 3.14).
    const float azimuth = float(Percent(call, 0) * 3.6 / 360 * 6.28);
    const float elevation = float(Percent(call, 1) * 3.6 / 360 * 3.14);
    EmbossRgB24(pictures.greyView(), pictures.sourceView(3), pictures.destView(3), azimuth, elevation,
                int32_t(Percent(call, 2) * 0.5));
    return true;
}

bool StepEdge2(const EffectCall& call, const FramePictures& pictures) {
    ToGreyPlane(pictures.sourceView(3), pictures.greyView());
    // Sigma runs 0.6..2.4, high 0.2..0.5 and low 0..0.18. The kernel raises low to at least a
    // quarter of high.
    CannyEdges(pictures.greyView(), pictures.grey2View(), float(Percent(call, 0) * 1.8 * 0.01 + 0.6),
               float(Percent(call, 1) * 0.3 * 0.01 + 0.2), float(Percent(call, 2) * 0.3 * 0.01 * 0.6));
    return true;
}

bool StepFingerprint(const EffectCall& call, const FramePictures& pictures) {
    ToGreyPlane(pictures.sourceView(4), pictures.greyView());
    // The second value is a pass count of 0..10; the kernel runs 1 + (passes + 1) / 2 rounds.
    Fingerprint(pictures.greyView(), pictures.grey2View(), int32_t(Percent(call, 0)), int32_t(Percent(call, 1) * 0.1),
                FlagSet(call, 0));
    return true;
}

bool StepGausy(const EffectCall& call, const FramePictures& pictures) {
    GauzyRgB24(pictures.sourceView(3), pictures.destView(3), float(Percent(call, 0) * 0.01), float(Percent(call, 1) * 0.01),
               float(Percent(call, 2) * 0.01), call.params.option1);
    return true;
}

bool StepScribble(const EffectCall& call, const FramePictures& pictures) {
    ScribbleRgB24(pictures.sourceView(3), pictures.destView(3), call.params.option1, FlagSet(call, 0),
                  int32_t(Percent(call, 0)), call.seed());
    return true;
}

// Mode: 1 when flag 1 is exactly 1, plus 2 when flag 2 is.
bool StepOilPaint(const EffectCall& call, const FramePictures& pictures) {
    const int32_t mode = (call.params.flagIsOne(0) ? 1 : 0) + (call.params.flagIsOne(1) ? 2 : 0);
    // Radius runs 2..12. At 10%, levels is 25, which the kernel keeps within 2..32 and handles
    // with 32-bin histograms.
    OilPaintRgB24(pictures.sourceView(3), pictures.destView(3), int32_t(Percent(call, 0) * 0.01 * 10 + 2),
                  int32_t(Percent(call, 1) * 0.01 * 255), mode);
    return true;
}

bool StepStipple(const EffectCall& call, const FramePictures& pictures) {
    StippleRgB24(pictures.sourceView(3), pictures.destView(3), int32_t(Percent(call, 0)), call.params.option1,
                 call.params.option2, call.seed());
    return true;
}

}  // namespace calv
