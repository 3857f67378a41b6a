#include "effects/tone/tone_effects.h"

#include <cmath>

#include "core/picture_view.h"
#include "effects/frames.h"
#include "imaging/picture_ops.h"
#include "imaging/tone_ops.h"

namespace calv {
namespace {

int32_t Trunc32(double v) { return int32_t(v); }  // sliders keep every product within int32
bool FlagSet(const EffectCall& call, int k) { return uint8_t(call.params.flags[k]) != 0; }
float Percent(const EffectCall& call, int k) { return call.params.percent(k); }

}  // namespace

bool StepBrightnessContrast(const EffectCall& call, const FramePictures& s) {
    BrightnessContrast(s.sourceView(4), Percent(call, 0) * 0.02 - 1, Percent(call, 1) * 0.02 - 1);
    return true;
}

bool StepGamma(const EffectCall& call, const FramePictures& s) {
    AdjustGamma(s.sourceView(4), Percent(call, 0) * 0.02);
    return true;
}

bool StepHistogramEqualize(const EffectCall& call, const FramePictures& s) {
    EqualizeBrightness(s.sourceView(4), Trunc32(Percent(call, 0) * 2.559), Trunc32(Percent(call, 1) * 2.559));
    return true;
}

bool StepHistogramStretch(const EffectCall& call, const FramePictures& s) {
    StretchBrightness(s.sourceView(4), Percent(call, 0), Percent(call, 1));
    return true;
}

bool StepHistogramEqualizePhasedOut(const EffectCall& call, const FramePictures& s) {
    EqualizeChannels(s.sourceView(4), Trunc32(Percent(call, 0) * 2.559), Trunc32(Percent(call, 1) * 2.559));
    return true;
}

bool StepHistogramStretchPhasedOut(const EffectCall& call, const FramePictures& s) {
    StretchChannels(s.sourceView(4), Percent(call, 0), Percent(call, 1));
    return true;
}

bool StepBrightnessHistogramStretchHSL(const EffectCall& call, const FramePictures& s) {
    StretchLightnessHsl(s.sourceView(4), Percent(call, 0), Percent(call, 1));
    return true;
}

// Sliders 1..3 are the three colour shifts (50 neutral), applied to the shadows, midtones
// and highlights as flags 1..3 say; slider 4 moves the lightness (50 neutral).
bool StepAdjustColourBalance(const EffectCall& call, const FramePictures& s) {
    const int32_t shift[3] = {Trunc32(Percent(call, 0) - 50), Trunc32(Percent(call, 1) - 50), Trunc32(Percent(call, 2) - 50)};
    const int32_t none[3] = {0, 0, 0};
    const auto pick = [&](int k) { return call.params.flagIsOne(k) ? shift : none; };
    ColourBalance(s.sourceView(4), pick(0), pick(1), pick(2), Trunc32(Percent(call, 3) - 50));
    return true;
}

bool StepAdjustHSL(const EffectCall& call, const FramePictures& s) {
    AdjustHsl(s.sourceView(4), Trunc32(Percent(call, 0) * 3.6 - 180), Trunc32(Percent(call, 1) * 2 - 100),
              Trunc32(Percent(call, 2) * 2 - 100));
    return true;
}

bool StepAdjustHSV(const EffectCall& call, const FramePictures& s) {
    AdjustHsv(s.sourceView(4), Trunc32(Percent(call, 0) * 3.6 - 180), Trunc32(Percent(call, 1) * 2 - 100),
              Trunc32(Percent(call, 2) * 2 - 100));
    return true;
}

// The ramp's colour is the three sliders taken whole as its R, G and B bytes.
bool StepDuotone(const EffectCall& call, const FramePictures& s) {
    const RGB8 colour{uint8_t(Trunc32(Percent(call, 0))), uint8_t(Trunc32(Percent(call, 1))), uint8_t(Trunc32(Percent(call, 2)))};
    Duotone(s.sourceView(4), colour);
    return true;
}

// Slider 1 at 50 is neutral; from 50 to 100 the factor rises to 10, from 50 to 0 it falls
// to -10.
bool StepHyperSaturation(const EffectCall& call, const FramePictures& s) {
    const float p1 = Percent(call, 0);
    const double factor = p1 > 50 ? (p1 - 50) * 0.02 * 9 + 1 : p1 * 0.02 * 11 - 10;
    ScaleSaturation(s.sourceView(4), factor);
    return true;
}

bool StepTint(const EffectCall& call, const FramePictures& s) {
    RotateHue(s.sourceView(4), Trunc32(Percent(call, 0) * 0.01 * 360 - 180));
    return true;
}

bool StepThreshold(const EffectCall& call, const FramePictures& s) {
    ThresholdBand(s.sourceView(4), Trunc32(Percent(call, 0) * 2.55), Trunc32(Percent(call, 1) * 2.55));
    return true;
}

// Four levels a channel.
bool StepPosterize(const EffectCall&, const FramePictures& s) {
    PosterizeRgB24(s.sourceView(3), 4);
    return true;
}

bool StepWatercolourTint(const EffectCall& call, const FramePictures& s) {
    const int32_t mode = (call.params.flagIsOne(0) ? 1 : 0) + (call.params.flagIsOne(1) ? 2 : 0);
    return WatercolourTintRgB24(s.sourceView(3), s.destView(3), double(float(Percent(call, 0) * 0.01)), mode);
}

bool StepGrayscale(const EffectCall&, const FramePictures& s) {
    ToGreyPlane(s.sourceView(4), s.greyView());
    return true;
}

// Flag 1 set: the even rows stay and the odd ones are rebuilt; clear: the other way round.
bool StepDeinterlace(const EffectCall& call, const FramePictures& s) {
    Deinterlace(s.sourceView(4), FlagSet(call, 0));
    return true;
}

bool StepNegative(const EffectCall&, const FramePictures& p) {
    InvertRgB24(p.sourceView(3));
    return true;
}

bool StepSolarize(const EffectCall&, const FramePictures& p) {
    SolarizeRgB24(p.sourceView(3));
    return true;
}

bool StepHorizontalFlip(const EffectCall&, const FramePictures& p) {
    FlipHorizontal(p.sourceView(4));
    return true;
}

bool StepVerticalFlip(const EffectCall&, const FramePictures& p) {
    FlipVertical(p.sourceView(4));
    return true;
}

// Levels runs in its own frame (the source is already refreshed): one table, built twice,
// for the channels flags 1..4 pick (R, G, B, A). First the input stage maps sliders 1 and 2
// (black and white points) to 0..255, then the output stage maps 0..255 onto sliders 3..4.
bool StepLevels(const EffectCall& call, const FramePictures&) {
    const EffectTarget& t = call.target;
    Plane<RGBA32>& source = t.effects.source32;
    if (source.empty() || source.width() != t.canvas.width || source.height() != t.canvas.height) return false;
    const BytePicture pixels =
        BytePicture::packed(reinterpret_cast<uint8_t*>(source.data()), source.width(), source.height(), 4);
    ToneTable table;
    const ToneTable* tables[4];
    for (int k = 0; k < 4; ++k) tables[k] = FlagSet(call, k) ? &table : nullptr;

    table = LevelsInputTable(uint8_t(Trunc32(Percent(call, 0) * 2.559)), uint8_t(Trunc32(Percent(call, 1) * 2.559)));
    ApplyLuTs(pixels, tables);
    table = LevelsOutputTable(uint8_t(Trunc32(Percent(call, 2) * 2.559)), uint8_t(Trunc32(Percent(call, 3) * 2.559)));
    ApplyLuTs(pixels, tables);
    MaskedWriteBack(t, source.data());
    return true;
}

}  // namespace calv
