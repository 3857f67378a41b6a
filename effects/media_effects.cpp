/*
 * Builds natural-media steps from a Recipe, a thin wrapper over one effect call's work images S
 * and D and its layer services. Each step checks that both images match the canvas, runs
 * filter-kit passes that leave their result in D, and may write a picture back into the layer. It
 * then weights D by mask and texture and composites it into the current layer in a blend mode. A
 * write-back is followed by refresh before the next unchained run, which reads S.
 */
#include "effects/media_effects.h"

#include <cmath>
#include <cstring>

#include "effects/frames.h"
#include "effects/kit_effects.h"
#include "effects/work_images.h"
#include "imaging/numbered_effects.h"
#include "layers/blend_modes.h"
#include "layers/merge.h"
#include "mask/adjust.h"

namespace calv {
namespace {

uint8_t* bytes(RGBA32* p) { return reinterpret_cast<uint8_t*>(p); }
uint8_t* bytes(RGB24* p) { return reinterpret_cast<uint8_t*>(p); }

// The steps recipes are made of, on the work images of one effect call.
class Recipe {
public:
    // Holds references, so a Recipe must not outlive the target or params it was built from; the
    // size is taken from the canvas once.
    Recipe(const EffectTarget& target, const EffectParams& params)
        : t_(target), p_(params), e_(target.effects), w_(target.canvas.width), h_(target.canvas.height) {}

    // Each step returns false here, before any run or write, when either image is missing or sized
    // unlike the canvas.
    bool ready() const {
        return !e_.source32.empty() && !e_.dest32.empty() && e_.source32.width() == w_ &&
               e_.source32.height() == h_ && e_.dest32.width() == w_ && e_.dest32.height() == h_;
    }
    RGBA32* S() { return e_.source32.data(); }
    RGBA32* D() { return e_.dest32.data(); }
    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    const EffectParams& params() const { return p_; }
    const EffectTarget& target() const { return t_; }

    // One filter-kit run: unchained it copies S to D and reads S; chained it reads D.
    void kit(const char* name, int32_t chained, int32_t a1 = 0, int32_t a2 = 0, int32_t option = 0) {
        FilterArgs args;
        args.chained = chained;
        args.sliders[0] = a1, args.sliders[1] = a2;
        args.option1 = option;
        RunKitOnWorkImages(t_, name, args);
    }
    void refresh() { RefreshSource(t_); }
    void write(const RGBA32* picture) { MaskedWriteBack(t_, picture); }
    void write(const RGB24* picture) { MaskedWriteBackRGB24(t_, picture); }
    void premultiply(RGBA32* picture) { PremultiplyRGBA32(bytes(picture), w_, h_); }
    void unpremultiply(RGBA32* picture) { UnpremultiplyRGBA32(bytes(picture), w_, h_); }
    // The mask and paper texture scale the picture's alpha before it is composited.
    void weight(RGBA32* picture) { AdjustRGBA32ByMaskAndTexture(t_.canvas, t_.mask, bytes(picture), w_, h_); }
    // The picture merged over the whole current layer in a blend mode.
    void composite(const RGBA32* picture, const char* mode, int32_t opacity) {
        // Without a current layer that has pixels, the composite is skipped silently and the step
        // still returns true.
        Layer* layer = t_.layers.currentWithPixels();
        if (!layer) return;
        BlendImageIntoLayer(t_.canvas, t_.layers, reinterpret_cast<const uint8_t*>(picture), *layer,
                            blendModeId(mode), 0, opacity, layer->keepAlpha);
    }
    // The numbered effect 23 (emboss) on S with its slots; true when it ran.
    bool emboss(int32_t depth, int32_t azimuth, int32_t elevation) {
        ScriptRun run;
        if (!run.add(23)) return false;
        // Slots 3, 4 and 5 take depth, azimuth and elevation, and slot 7 is set to 0. The effect
        // embosses S, not D.
        run.set(3, depth), run.set(4, azimuth), run.set(5, elevation), run.set(7, 0);
        return run.execute(bytes(S()), w_, h_);
    }

private:
    const EffectTarget& t_;
    const EffectParams& p_;
    EffectsState& e_;
    int32_t w_, h_;
};

// Keeps the low eight bits: 300 gives 44.
int32_t lowByte(int32_t v) { return uint8_t(v); }

// The inverted grey of S in D: the dodge, texturize and glow layers start from it.
void invertedGrey(Recipe& r, int32_t option = 0) {
    r.kit("Grayscale", 0, 0, 0, option);
    // Grayscale runs unchained, so S keeps its pixels and D holds the grey; Invert then runs
    // chained on D.
    r.kit("Invert", 1, 0, 0, option);
}

}  // namespace

// Two slopes meet at 50: 0.06 per per cent below it and 0.04 above, so 25 gives -0.5 and 75 gives
// 2.
double SaturationFactor(double percent) { return percent > 50 ? (percent - 50) * 0.02 * 2 + 1 : percent * 0.02 * 3 - 2; }

bool StepCharcoal(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    r.kit("Grayscale", 0, 0, 0, p.option1);
    // The grey goes into the layer first, so the later dodge lands on a grey base rather than on
    // the colours.
    r.write(r.D());
    r.refresh();
    r.kit("Invert", 0, 0, 0, p.option1);
    r.kit("Value Blur", 1, p.sliders[0], p.sliders[1]);
    r.weight(r.D());
    r.composite(r.D(), "Dodge", 255);
    return true;
}

bool StepColorPencil2(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    invertedGrey(r, p.option1);
    // The depth comes from percent(0): 10 gives trunc(26.5) = 26. The embossed S reaches the layer
    // only when the effect ran; the dodge of D follows either way.
    if (r.emboss(int32_t(std::trunc(double(p.percent(0)) * 2.55 + 1)), 180, 90)) r.write(r.S());
    r.weight(r.D());
    r.composite(r.D(), "Dodge", 255);
    return true;
}

bool StepGlow(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    r.kit("Invert", 0);
    // A higher slider 1 gives a smaller first blur argument; at 1000 it becomes 0.
    r.kit("Value Blur", 1, 1000 - call.params.sliders[0], 1000);
    r.weight(r.D());
    r.composite(r.D(), "Subtract", 255);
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
    // The same chain as charcoal, but both sliders are reversed, so 200 and 300 pass 800 and 700.
    r.kit("Value Blur", 1, 1000 - p.sliders[0], 1000 - p.sliders[1]);
    r.weight(r.D());
    r.composite(r.D(), "Dodge", 255);
    return true;
}

bool StepOutliner1(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    invertedGrey(r, p.option1);
    r.kit("Value Blur", 1, 1000, 1000 - p.sliders[0]);
    r.weight(r.D());
    // There is no write-back here: the layer changes only through the Texturize composite.
    r.composite(r.D(), "Texturize", 255);
    return true;
}

bool StepEmboss3(const EffectCall& call, const FramePictures&) {
    Recipe r(call.target, call.params);
    if (!r.ready()) return false;
    const EffectParams& p = call.params;
    invertedGrey(r, p.option1);
    // The azimuth is percent(1) * 3.6, so 50 gives 180. The depth uses 2.559, so 10 gives 26. The
    // elevation is fixed at 45.
    if (r.emboss(int32_t(std::trunc(double(p.percent(0)) * 2.559 + 1)), int32_t(std::trunc(double(p.percent(1)) * 3.6)),
                 45))
        r.write(r.S());
    r.weight(r.D());
    r.composite(r.D(), "Dodge", 255);
    return true;
}

}  // namespace calv
