#include "effects/artistic/artistic_effects.h"

#include <algorithm>

#include "effects/artistic/artistic_kernels.h"
#include "imaging/tone_ops.h"

namespace calv {
namespace {

// Slider k as a percentage, widened for the arithmetic of the conversions below.
double p(const EffectCall& call, int k) { return double(call.params.percent(k)); }
// A percentage as a byte value: trunc(p x 2.559).
int32_t byteOf(const EffectCall& call, int k) { return int32_t(p(call, k) * 2.559); }
// A flag as the filters take it: its low byte set or not.
bool flagSet(const EffectCall& call, int k) { return uint8_t(call.params.flags[k]) != 0; }

}  // namespace

// The frame's size: a percentage of half the shorter side with flag 1, else pixels.
bool StepBevel(const EffectCall& call, const FramePictures& pictures) {
    BevelSettings bevel;
    bevel.size = flagSet(call, 0) ? int32_t(p(call, 0) * 0.01 * (std::min(pictures.width, pictures.height) / 2))
                                  : int32_t(p(call, 0));
    bevel.highlightLevel = byteOf(call, 1);
    bevel.highlightOpacity = byteOf(call, 2);
    bevel.shadowLevel = byteOf(call, 3);
    bevel.shadowOpacity = byteOf(call, 4);
    bevel.lightDegrees = int32_t(p(call, 5) * 5);
    bevelEdgeRGB24(pictures.sourceView(3), bevel);
    return true;
}

bool StepCrackle(const EffectCall& call, const FramePictures& pictures) {
    crackleRGB24(pictures.sourceView(3), pictures.destView(3), call.params.option1, int32_t(p(call, 0)),
                 flagSet(call, 0), call.seed());
    return true;
}

bool StepEmboss(const EffectCall& call, const FramePictures& pictures) {
    toGreyPlane(pictures.sourceView(3), pictures.greyView());
    const float azimuth = float(p(call, 0) * 3.6 / 360 * 6.28);
    const float elevation = float(p(call, 1) * 3.6 / 360 * 3.14);
    embossRGB24(pictures.greyView(), pictures.sourceView(3), pictures.destView(3), azimuth, elevation,
                int32_t(p(call, 2) * 0.5));
    return true;
}

bool StepEdge2(const EffectCall& call, const FramePictures& pictures) {
    toGreyPlane(pictures.sourceView(3), pictures.greyView());
    cannyEdges(pictures.greyView(), pictures.grey2View(), float(p(call, 0) * 1.8 * 0.01 + 0.6),
               float(p(call, 1) * 0.3 * 0.01 + 0.2), float(p(call, 2) * 0.3 * 0.01 * 0.6));
    return true;
}

bool StepFingerprint(const EffectCall& call, const FramePictures& pictures) {
    toGreyPlane(pictures.sourceView(4), pictures.greyView());
    fingerprint(pictures.greyView(), pictures.grey2View(), int32_t(p(call, 0)), int32_t(p(call, 1) * 0.1),
                flagSet(call, 0));
    return true;
}

bool StepGausy(const EffectCall& call, const FramePictures& pictures) {
    gauzyRGB24(pictures.sourceView(3), pictures.destView(3), float(p(call, 0) * 0.01), float(p(call, 1) * 0.01),
               float(p(call, 2) * 0.01), call.params.option1);
    return true;
}

bool StepScribble(const EffectCall& call, const FramePictures& pictures) {
    scribbleRGB24(pictures.sourceView(3), pictures.destView(3), call.params.option1, flagSet(call, 0),
                  int32_t(p(call, 0)), call.seed());
    return true;
}

// Mode: 1 when flag 1 is exactly 1, plus 2 when flag 2 is.
bool StepOilPaint(const EffectCall& call, const FramePictures& pictures) {
    const int32_t mode = (call.params.flagIsOne(0) ? 1 : 0) + (call.params.flagIsOne(1) ? 2 : 0);
    oilPaintRGB24(pictures.sourceView(3), pictures.destView(3), int32_t(p(call, 0) * 0.01 * 10 + 2),
                  int32_t(p(call, 1) * 0.01 * 255), mode);
    return true;
}

bool StepStipple(const EffectCall& call, const FramePictures& pictures) {
    stippleRGB24(pictures.sourceView(3), pictures.destView(3), int32_t(p(call, 0)), call.params.option1,
                 call.params.option2, call.seed());
    return true;
}

}  // namespace calv
