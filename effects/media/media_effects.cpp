/*
 * Builds artistic and photo effects as recipes over the canvas-sized RGBA32 work images, S the
 * source and D the destination. Recipe binds one call's target and parameters and offers the
 * steps: kit runs, refreshing S from the current layer, masked write-back, premultiplying, and
 * compositing over the layer in a blend mode. A recurring order writes an intermediate into the
 * layer and refreshes S so the next stage starts from it. It then builds a texture in D that is
 * weighted by the mask and composited.
 */
#include "effects/media/media_effects.h"

#include <cmath>
#include <cstring>

#include "core/picture_view.h"
#include "effects/artistic/artistic_kernels.h"
#include "effects/blur/blur_kernels.h"
#include "effects/frames.h"
#include "effects/kit/kit_effects.h"
#include "effects/media/photo_ops.h"
#include "effects/noise/noise_ops.h"
#include "effects/sharpen/sharpen_kernels.h"
#include "effects/work_images.h"
#include "imaging/effect_scripts/numbered_effects.h"
#include "imaging/tone_ops.h"
#include "layers/blend_modes.h"
#include "layers/merge.h"
#include "mask/adjust.h"

namespace calv {
namespace {

uint8_t* AsBytes(RGBA32* p) { return reinterpret_cast<uint8_t*>(p); }
uint8_t* AsBytes(RGB24* p) { return reinterpret_cast<uint8_t*>(p); }

// The steps recipes are made of, on the work images of one effect call.
class Recipe {
public:
    // Holds references to the target and parameters, so a Recipe lives no longer than its call.
    Recipe(const EffectTarget& target, const EffectParams& params)
        : t_(target), p_(params), e_(target.effects), w_(target.canvas.width), h_(target.canvas.height) {}

    // Steps wrap S and D as w_ × h_ packed pictures, so each Step below runs a recipe only after
    // this holds.
    bool ready() const {
        return !e_.source32.empty() && !e_.dest32.empty() && e_.source32.width() == w_ && e_.source32.height() == h_ &&
               e_.dest32.width() == w_ && e_.dest32.height() == h_;
    }
    RGBA32* S() { return e_.source32.data(); }
    RGBA32* D() { return e_.dest32.data(); }
    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    const EffectParams& params() const { return p_; }
    const EffectTarget& target() const { return t_; }

    // One filter-kit run: unchained it copies S to D and reads S; chained it reads D.
    void kit(const char* name, int32_t chained, int32_t a1 = 0, int32_t a2 = 0, int32_t option = 0) {
        // Only the first two sliders and option 1 are set; the rest keep FilterArgs' defaults.
        FilterArgs args;
        args.chained = chained;
        args.sliders[0] = a1, args.sliders[1] = a2;
        args.option1 = option;
        RunKitOnWorkImages(t_, name, args);
    }
    void refresh() { RefreshSource(t_); }
    void write(const RGBA32* picture) { MaskedWriteBack(t_, picture); }
    void write(const RGB24* picture) { MaskedWriteBackRGB24(t_, picture); }
    void premultiply(RGBA32* picture) { PremultiplyRGBA32(BytePicture::packed(AsBytes(picture), w_, h_, 4)); }
    void unpremultiply(RGBA32* picture) { UnpremultiplyRGBA32(BytePicture::packed(AsBytes(picture), w_, h_, 4)); }
    // The mask and paper texture scale the picture's alpha before it is composited.
    void weight(RGBA32* picture) { AdjustRGBA32ByMaskAndTexture(t_.canvas, t_.mask, BytePicture::packed(AsBytes(picture), w_, h_, 4)); }
    // The picture weighted by the mask and texture, then merged over the whole current
    // layer in a blend mode.
    void weightedComposite(RGBA32* picture, const char* mode, int32_t opacity) {
        // Weighting rewrites the picture's alpha in place before the merge.
        weight(picture);
        composite(picture, mode, opacity);
    }
    // The picture merged over the whole current layer in a blend mode.
    void composite(const RGBA32* picture, const char* mode, int32_t opacity) {
        // Without a current layer nothing is composited.
        Layer* layer = t_.layers.currentWithPixels();
        if (!layer) return;
        BlendImageIntoLayer(t_.canvas, t_.layers, reinterpret_cast<const uint8_t*>(picture), *layer, BlendModeId(mode),
                            0, opacity, layer->keepAlpha);
    }
    // The numbered effect 23 (emboss) on S with its slots; true when it ran.
    bool emboss(int32_t depth, int32_t azimuth, int32_t elevation) {
        ScriptRun run;
        // If effect 23 cannot be added nothing runs and false comes back, so callers skip writing
        // S.
        if (!run.add(23)) return false;
        run.set(3, depth), run.set(4, azimuth), run.set(5, elevation), run.set(7, 0);
        return run.execute(BytePicture::packed(AsBytes(S()), w_, h_, 4));
    }

private:
    const EffectTarget& t_;
    const EffectParams& p_;
    EffectsState& e_;
    int32_t w_, h_;
};

// Keeps the low 8 bits, so 0x101 reads as 1; flags are tested this way.
int32_t LowByte(int32_t v) { return uint8_t(v); }

// `top` over `bottom` at `opacity` (0..255) for the bottom, straight alpha.
RGBA32 Over(RGBA32 top, RGBA32 bottom, int32_t opacity) {
    // ba is the bottom's alpha scaled by opacity, so opacity 0 leaves only the top.
    const double ta = top.a / 255.0, ba = bottom.a / 255.0 * opacity / 255.0;
    const double a = ta + ba * (1 - ta);
    // A fully transparent result is returned as zero rather than divided by zero.
    if (a <= 0) return {0, 0, 0, 0};
    // Channels are alpha-weighted and divided by the result alpha, giving straight alpha. For
    // example, red 200 at alpha 128 over opaque black at opacity 255 gives a = 1 and red 200 ×
    // 0.502 + 0.5, truncated to 100.
    auto mix = [&](uint8_t t, uint8_t b) { return uint8_t((t * ta + b * ba * (1 - ta)) / a + 0.5); };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), uint8_t(a * 255 + 0.5)};
}

// The inverted grey of S in D: the dodge, texturize and glow layers start from it.
void InvertedGrey(Recipe& r, int32_t option = 0) {
    // The unchained Grayscale copies S into D; the chained Invert then works on D, so S is left as
    // it was.
    r.kit("Grayscale", 0, 0, 0, option);
    r.kit("Invert", 1, 0, 0, option);
}

// Outlines: the inverted grey of S, value-blurred (a lower slider keeps more of it), laid
// over the layer in a texturizing mode.
void LayOutlines(Recipe& r, int32_t option, int32_t blurSlider, const char* mode) {
    InvertedGrey(r, option);
    // The second blur argument is 1000 minus the slider.
    r.kit("Value Blur", 1, 1000, 1000 - blurSlider);
    r.weightedComposite(r.D(), mode, 255);
}

}  // namespace

// Maps 0..100 % to a factor: 0 gives -2, 50 gives 1 from either branch, 100 gives 3; below about
// 33.3 % it is negative.
double SaturationFactor(double percent) {
    return percent > 50 ? (percent - 50) * 0.02 * 2 + 1 : percent * 0.02 * 3 - 2;
}

bool StepCharcoal(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    r.kit("Grayscale", 0, 0, 0, p.option1);
    // The grey picture goes into the layer and S is refreshed from it, so the inverted blur that
    // follows starts from the masked grey result.
    r.write(r.D());
    r.refresh();
    r.kit("Invert", 0, 0, 0, p.option1);
    r.kit("Value Blur", 1, p.sliders[0], p.sliders[1]);
    r.weightedComposite(r.D(), "Dodge", 255);
    return true;
}

bool StepColourPencil2(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    InvertedGrey(r, p.option1);
    // Depth runs from 1 at 0 % to 256 at 100 %. S still holds the original picture; it is embossed
    // and written only if the script ran, and D's dodge layer is composited either way.
    if (r.emboss(int32_t(std::trunc(double(p.percent(0)) * 2.55 + 1)), 180, 90)) r.write(r.S());
    r.weightedComposite(r.D(), "Dodge", 255);
    return true;
}

bool StepGlow(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    // Unchained: D becomes the inverse of S, then D is blurred.
    r.kit("Invert", 0);
    r.kit("Value Blur", 1, 1000 - call.params.sliders[0], 1000);
    r.weightedComposite(r.D(), "Subtract", 255);
    return true;
}

bool StepEdge3(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    r.kit("Grayscale", 0, 0, 0, p.option1);
    r.write(r.D());
    r.refresh();
    r.kit("Invert", 0, 0, 0, p.option1);
    // As in StepCharcoal, but both blur arguments are 1000 minus the sliders.
    r.kit("Value Blur", 1, 1000 - p.sliders[0], 1000 - p.sliders[1]);
    r.weightedComposite(r.D(), "Dodge", 255);
    return true;
}

bool StepOutliner1(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    LayOutlines(r, p.option1, p.sliders[0], "Texturize");
    return true;
}

bool StepEmboss3(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    InvertedGrey(r, p.option1);
    // Depth as in StepColourPencil2; the azimuth is 3.6 degrees a per cent, so 25 % gives 90.
    if (r.emboss(int32_t(std::trunc(double(p.percent(0)) * 2.559 + 1)), int32_t(std::trunc(double(p.percent(1)) * 3.6)),
                 45))
        r.write(r.S());
    r.weightedComposite(r.D(), "Dodge", 255);
    return true;
}

bool PhotoPop(const EffectTarget& target, int32_t strength, double saturation, int32_t flag) {
    // Default parameters: the steps below take their values from the arguments.
    EffectParams none;
    Recipe r(target, none);
    if (!r.ready()) return false;
    EffectsState& e = target.effects;
    // A light sharpen of the layer's colour first.
    AllocSrcBuffer24(e, target.canvas, target.layers.currentWithPixels());
    AllocDstBuffer24(e, target.canvas);
    // Sharpened at level 5 from source24 into dest24; the colour is laid back with alpha kept, and
    // both buffers are freed before the kit runs.
    Sharpen(ConstBytePicture::packed(AsBytes(e.source24.data()), r.width(), r.height(), 3),
            BytePicture::packed(AsBytes(e.dest24.data()), r.width(), r.height(), 3), 5);
    r.write(e.dest24.data());
    e.source24.release();
    e.dest24.release();
    // Each write is followed by a refresh, so the next stage reads the layer as the mask left it.
    r.refresh();
    // A low flag byte of exactly 1 adds a Hyper Contrast pass at 1 before the one at strength.
    if (LowByte(flag) == 1) {
        r.kit("Hyper Contrast", 0, 1);
        r.write(r.D());
        r.refresh();
    }
    r.kit("Hyper Contrast", 0, strength);
    r.write(r.D());
    r.refresh();
    // S is scaled in place by the factor of the saturation percentage, then laid back.
    ScaleSaturation(BytePicture::packed(AsBytes(r.S()), r.width(), r.height(), 4), SaturationFactor(saturation));
    r.write(r.S());
    return true;
}

bool StepPhotoPop(const EffectCall& call, const FramePictures&) {
    const EffectParams& p = call.params;
    // Slider 1 gives the strength, slider 2's percentage the saturation, flag 1 the extra contrast
    // pass.
    return PhotoPop(call.target, p.sliders[0], double(p.percent(1)), p.flags[0]);
}

namespace {

// "Color Pencil": a bas relief, hyper contrast, then the saturation.
void ColourPencil(Recipe& r) {
    const EffectParams& p = r.params();
    // Bas Relief at 300, unchained from S into D.
    r.kit("Bas Relief", 0, 300, 0, p.option1);
    r.write(r.D());
    r.refresh();
    r.kit("Hyper Contrast", 0, p.sliders[0]);
    r.write(r.D());
    r.refresh();
    ScaleSaturation(BytePicture::packed(AsBytes(r.S()), r.width(), r.height(), 4), SaturationFactor(double(p.percent(1))));
    r.write(r.S());
}

// "Crayon": the pencil, then a value blur of the saturated picture.
void Crayon(Recipe& r) {
    const EffectParams& p = r.params();
    ColourPencil(r);
    // S holds the saturated picture ColourPencil just wrote, so the blur reads it without a
    // refresh; slider 3 gives both arguments.
    r.kit("Value Blur", 0, p.sliders[2], p.sliders[2]);
    r.write(r.D());
}

// "Contrast Mask"; `flagged` says whether flag 1 reaches the contrast mask.
void ContrastMaskRecipe(Recipe& r, bool flagged) {
    const EffectParams& p = r.params();
    // A non-zero option builds a soft-light layer from the blurred inverted grey instead of
    // calling ContrastMask.
    if (p.option1 != 0) {
        InvertedGrey(r, p.option1);
        // Premultiplied for the Gaussian blur and un-premultiplied after, so transparent pixels'
        // colours do not spread. The radius runs from 0.6 at 0 % to 40.6 at 100 %.
        r.premultiply(r.D());
        GaussianBlur(ConstBytePicture::packed(AsBytes(r.D()), r.width(), r.height(), 4),
                     BytePicture::packed(AsBytes(r.S()), r.width(), r.height(), 4), double(p.percent(0)) * 0.4 + 0.6);
        r.unpremultiply(r.S());
        r.weightedComposite(r.S(), "Soft Light", 255);
        return;
    }
    r.refresh();
    // Flag 1 turns on the strong mode only when the caller passes flagged.
    const bool strong = flagged && LowByte(p.flags[0]) != 0;
    // The amount runs from 2 at 0 % to about 7.6 at 100 %; S is laid back only when ContrastMask
    // reports success.
    if (ContrastMask(BytePicture::packed(AsBytes(r.S()), r.width(), r.height(), 4), strong,
                     double(p.percent(0)) / 18 + 2))
        r.write(r.S());
}

}  // namespace

bool StepColourPencil(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    // Reports true whether or not the recipe ran.
    if (r.ready()) ColourPencil(r);
    return true;
}

bool StepCrayon(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (r.ready()) Crayon(r);
    return true;
}

bool StepPointillism(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    Crayon(r);
    // Refreshed so the noise goes onto the layer as Crayon left it.
    r.refresh();
    // The amount in hundredths of a level of spread, as "Add Gaussian Noise" takes it.
    const int32_t amount = int32_t(std::trunc(double(p.percent(3)) * 200));
    AddNoiseRgbA32(BytePicture::packed(AsBytes(r.S()), r.width(), r.height(), 4), NoiseKind::Gaussian, amount / 100.0,
                   LowByte(p.flags[0]) != 0, call.seed());
    r.write(r.S());
    return true;
}

bool StepWatercolourAndInk(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    const EffectTarget& t = call.target;
    // PhotoPop leaves its result in S and, through the mask, in the layer; the ink layer below
    // starts from it.
    PhotoPop(t, p.sliders[0], double(p.percent(1)), p.flags[0]);
    InvertedGrey(r);
    // Ink: the inverted grey scribbled over, its colour back into D with D's alpha kept.
    EffectsState& e = t.effects;
    // No layer is passed: the buffer is filled from D's colour just below.
    AllocSrcBuffer24(e, t.canvas, nullptr);
    AllocDstBuffer24(e, t.canvas);
    const size_t n = size_t(r.width()) * size_t(r.height());
    for (size_t i = 0; i < n; ++i) e.source24.data()[i] = {r.D()[i].r, r.D()[i].g, r.D()[i].b};
    // The scribble reads the grey and writes dest24; its colour then replaces D's, keeping D's
    // alpha.
    ScribbleRgB24(ConstBytePicture::packed(AsBytes(e.source24.data()), r.width(), r.height(), 3),
                  BytePicture::packed(AsBytes(e.dest24.data()), r.width(), r.height(), 3), 0, LowByte(p.flags[1]) != 0,
                  100, call.seed());
    for (size_t i = 0; i < n; ++i) {
        const RGB24 c = e.dest24.data()[i];
        r.D()[i].r = c.r, r.D()[i].g = c.g, r.D()[i].b = c.b;
    }
    e.source24.release();
    e.dest24.release();
    // A chained blur on the inked D, which is then composited in Texturize2.
    r.kit("Value Blur", 1, 1000, 1000 - p.sliders[2]);
    r.weightedComposite(r.D(), "Texturize2", 255);
    return true;
}

bool StepContrastMask(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (r.ready()) ContrastMaskRecipe(r, true);
    return true;
}

bool StepPhotoDetailer(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    // Flag 1 does not reach the contrast mask here. PhotoPop then takes the second slider and
    // third percentage, and the outlines take the fourth slider.
    ContrastMaskRecipe(r, false);
    r.refresh();
    PhotoPop(call.target, p.sliders[1], double(p.percent(2)), 0);
    LayOutlines(r, 0, p.sliders[3], "Texturize");
    return true;
}

bool StepRadiant(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    // S is premultiplied for the blur into D and left so; only D, back in straight alpha, is
    // composited.
    r.premultiply(r.S());
    GaussianBlur(ConstBytePicture::packed(AsBytes(r.S()), r.width(), r.height(), 4),
                 BytePicture::packed(AsBytes(r.D()), r.width(), r.height(), 4), double(p.percent(0)) * 0.4 + 0.6);
    r.unpremultiply(r.D());
    // The Overlay opacity is 2.5 a per cent, so 100 % gives 250.
    r.weightedComposite(r.D(), "Overlay", int32_t(std::trunc(double(p.percent(1)) * 2.5)));
    return true;
}

bool StepRadiant2(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    // A fixed ContrastMask amount on S; the inverse of the treated S then goes into D.
    ContrastMask(BytePicture::packed(AsBytes(r.S()), r.width(), r.height(), 4), false, 4.777777777777778);
    r.kit("Invert", 0);
    // 100 % gives opacity 255.
    r.weightedComposite(r.D(), "Texturize", int32_t(std::trunc(double(call.params.percent(0)) * 2.559)));
    return true;
}

bool StepOutliner2(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    // The outlines are built from S as PhotoPop left it.
    PhotoPop(call.target, p.sliders[0], double(p.percent(1)), p.flags[0]);
    LayOutlines(r, p.option1, p.sliders[2], "Texturize");
    return true;
}

bool StepDropShadow(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    const int32_t w = r.width(), h = r.height();
    // 50 % casts the shadow straight under the layer; 0 and 100 % a whole canvas away.
    const int64_t dx = int64_t(std::trunc(2.0 * w * double(p.percent(0)) / 100 - w));
    const int64_t dy = int64_t(std::trunc(2.0 * h * double(p.percent(1)) / 100 - h));
    OffsetPicture(ConstBytePicture::packed(AsBytes(r.S()), w, h, 4), BytePicture::packed(AsBytes(r.D()), w, h, 4), dx, dy,
                  RGB8{uint8_t(p.red), uint8_t(p.green), uint8_t(p.blue)});
    // The shadow's shape: black where the moved layer has alpha.
    const size_t n = size_t(w) * size_t(h);
    // Colour dropped and alpha kept: the shadow is black wherever the moved layer has alpha.
    for (size_t i = 0; i < n; ++i) r.D()[i].r = r.D()[i].g = r.D()[i].b = 0;
    r.premultiply(r.D());
    GaussianBlur(ConstBytePicture::packed(AsBytes(r.D()), w, h, 4), BytePicture::packed(AsBytes(r.S()), w, h, 4),
                 double(p.percent(2)) * 0.4 + 0.6);
    r.unpremultiply(r.S());
    // The blurred shadow is copied into D because the refresh below overwrites S with the layer.
    std::memcpy(r.D(), r.S(), n * sizeof(RGBA32));
    // The layer as it was, over its shadow at the opacity of slider 4, laid back through the
    // mask: where the mask is closed nothing changes, and the layer's own translucent
    // pixels are not laid twice.
    r.refresh();
    // 100 % gives 255; each layer pixel goes over its shadow pixel with Over before the
    // write-back.
    const int32_t opacity = int32_t(std::trunc(double(p.percent(3)) * 2.559));
    for (size_t i = 0; i < n; ++i) r.D()[i] = Over(r.S()[i], r.D()[i], opacity);
    r.write(r.D());
    return true;
}

}  // namespace calv
