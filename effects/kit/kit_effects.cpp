/*
 * Connects the filter kit to an effect target. KitSurroundingsOf gathers what a kit filter may
 * consult, as callbacks and references into the target. RunKitOnWorkImages runs a named filter
 * from the RGBA32 source into the destination. RunKitEffect fills FilterArgs from the call's
 * parameters, runs the row's filter and lays the destination back through the mask.
 */
#include "effects/kit/kit_effects.h"

#include <algorithm>

#include "core/picture_view.h"
#include "effects/effect_step.h"
#include "effects/frames.h"
#include "layers/canvas_io.h"
#include "layers/masked_load.h"
#include "mask/adjust.h"

namespace calv {

KitSurroundings KitSurroundingsOf(const EffectTarget& t) {
    KitSurroundings around;
    // Both callbacks capture the target by reference, so the surroundings must not outlive it.
    // Without a current layer this returns false and leaves e alone.
    around.paintedExtents = [&t](Extents& e) {
        const Layer* layer = t.layers.currentWithPixels();
        if (layer) e = FindDataExtents(t.canvas, *layer);
        return layer != nullptr;
    };
    // The thresholded picture goes into the current layer only when it covers the canvas
    // pixel for pixel, clipped to the layer.
    around.layThreshold = [&t](const RGBA32* picture, int32_t width, int32_t height) {
        Layer* layer = t.layers.currentWithPixels();
        // A picture of another size than the canvas is dropped without notice.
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
    const int32_t width = e.source32.width();
    return FilterKitRun(e.kit, KitSurroundingsOf(t), PixelView<RGBA32>(e.source32).sub(0, 0, width, height),
                        PixelView<RGBA32>(e.dest32).sub(0, 0, width, height), kitName, args);
}

bool RunKitEffect(const EffectCall& call, const FramePictures&) {
    const EffectTarget& t = call.target;
    const EffectParams& p = call.params;
    EffectsState& e = t.effects;
    FilterArgs args;
    for (int k = 0; k < 6; ++k) args.sliders[k] = p.sliders[k], args.flags[k] = p.flags[k];
    args.option1 = p.option1;
    RunKitOnWorkImages(t, call.row.kitName, args);
    // Back to straight alpha where the row premultiplied the source before the run.
    if (call.row.has(kPremultiply))
        UnpremultiplyRGBA32(
            BytePicture::packed(reinterpret_cast<uint8_t*>(e.dest32.data()), e.dest32.width(), e.dest32.height(), 4));
    MaskedWriteBack(t, e.dest32.data());
    return true;
}

}  // namespace calv
