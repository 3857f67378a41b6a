#include "effects/dispatcher.h"

#include <algorithm>
#include <cstring>

#include "effects/work_images.h"
#include "filters/filter_kit.h"
#include "layers/canvas_io.h"
#include "layers/masked_load.h"
#include "mask/adjust.h"
#include "mask/mask_ops.h"

namespace calv {
namespace {

// Effects that run one filter of the kit: the kit's name, and whether the colour is
// premultiplied around it.
constexpr struct {
    const char* effect;
    const char* kitName;
    bool premultiplied;
} kKitEffects[] = {
    {"Anti Alias", "Anti Alias", true},
    {"Smart Blur", "Noise Reduction", true},
    {"Adaptive Blur", "Adaptive Blur", true},
    {"Detail Blur", "Detail Blur", true},
    {"Value Blur", "Value Blur", true},
    {"Noise Reduction", "Noise Reduction", true},
    {"Noise Reduction RGB", "Noise Reduction RGB", true},
    {"Hyper Contrast", "Hyper Contrast", false},
    {"Adjust Lab", "Adjust Lab", false},
    {"Channel", "Channel", false},
    {"Fader", "Fader", false},
    {"Basic Threshold", "Basic Threshold", false},
    {"Line Art Cleaner", "Line Art Cleaner", false},
    {"Clamp", "Clamp", false},
    {"Bas Relief", "Bas Relief", false},
    {"Vignette", "Vignette", false},
    {"Borderize", "Borderize", false},
    {"Reflection", "Reflection", false},
    {"Mask Detail", "Mask Detail", false},
};

// An RGBA32 picture of the canvas's size into the current layer through the mask.
void maskedWriteBack(const EffectTarget& t, const RGBA32* picture, int32_t stride) {
    Layer* layer = t.layers.currentWithPixels();
    if (!layer) return;
    LoadRGBA32Layer(t.mask, reinterpret_cast<const uint8_t*>(picture), stride, *layer, 0, 0, layer->width(),
                    layer->height(), true);
}

}  // namespace

KitSurroundings KitSurroundingsOf(const EffectTarget& t) {
    KitSurroundings around;
    around.paintedExtents = [&t](Extents& e) {
        const Layer* layer = t.layers.currentWithPixels();
        if (layer) e = FindDataExtents(t.canvas, *layer);
        return layer != nullptr;
    };
    // The thresholded picture goes into the current layer only when it covers the canvas
    // pixel for pixel, clipped to the layer.
    around.layThreshold = [&t](const RGBA32* picture, int32_t width, int32_t height) {
        Layer* layer = t.layers.currentWithPixels();
        if (!layer || width != t.canvas.width || height != t.canvas.height) return;
        LoadRGBA32Layer(t.mask, reinterpret_cast<const uint8_t*>(picture), width * 4, *layer, 0, 0,
                        std::min(layer->width(), width), std::min(layer->height(), height), true);
    };
    around.detail = &t.mask.plane;
    around.brushColour = t.brushColour;
    return around;
}

bool RunKitOnWorkImages(const EffectTarget& t, const char* kitName, const FilterArgs& args) {
    EffectsState& e = t.effects;
    if (e.source32.empty() || e.dest32.empty()) return false;
    // Both are allocated canvas-sized; should they ever differ, the kit covers what both hold.
    if (e.source32.width() != e.dest32.width()) return false;
    const int32_t height = std::min(e.source32.height(), e.dest32.height());
    FilterKitRun(e.kit, KitSurroundingsOf(t), e.source32.data(), e.dest32.data(), e.source32.width(), height, kitName,
                 args);
    return true;
}

namespace {

void runKitEffect(const EffectTarget& t, const char* kitName, bool premultiplied, const EffectParams& p) {
    EffectsState& e = t.effects;
    UpdateSrcBuffer32(e, t.canvas, t.layers.currentWithPixels());
    if (premultiplied) PremultiplyRGBA32(reinterpret_cast<uint8_t*>(e.source32.data()), e.source32.width(), e.source32.height());
    if (std::strcmp(kitName, "Mask Detail") == 0 && uint8_t(p.flags[0]) == 1) ClearMask(t.mask, 0, 0, 0);
    FilterArgs args;
    for (int k = 0; k < 6; ++k) args.sliders[k] = p.sliders[k], args.flags[k] = p.flags[k];
    args.option1 = p.option1;
    RunKitOnWorkImages(t, kitName, args);
    if (premultiplied) UnpremultiplyRGBA32(reinterpret_cast<uint8_t*>(e.dest32.data()), e.dest32.width(), e.dest32.height());
    maskedWriteBack(t, e.dest32.data(), e.dest32.width() * 4);
}

}  // namespace

bool ImageProcess(const EffectTarget& target, const char* name, const EffectParams& params) {
    EffectsState& e = target.effects;
    if (e.source32.empty() || e.dest32.empty()) return false;
    if (name)
        for (const auto& k : kKitEffects)
            if (std::strcmp(name, k.effect) == 0) runKitEffect(target, k.kitName, k.premultiplied, params);
    e.source24.release();
    e.dest24.release();
    return true;
}

}  // namespace calv
