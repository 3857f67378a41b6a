/*
 * Runs an effect row's step inside the frame the row names, and handles the work images around it.
 * RGBA32 checks that both images are canvas-sized, prepares the source and runs the step on source
 * and destination. It then un-premultiplies the result where the row premultiplied and lays it
 * back through the mask. RGB24 and Grey allocate their 24-bit buffers and grey planes first and
 * skip the effect if allocation fails; Grey spreads its result plane into dest24 before laying it
 * back. A step returning false leaves the layer untouched.
 */
#include "effects/frames.h"

#include <new>

#include "core/picture_view.h"
#include "core/worker_pool.h"
#include "effects/effect_step.h"
#include "effects/work_images.h"
#include "layers/masked_load.h"
#include "mask/adjust.h"

namespace calv {
namespace {

uint8_t* AsBytes(RGBA32* p) { return reinterpret_cast<uint8_t*>(p); }
uint8_t* AsBytes(RGB24* p) { return reinterpret_cast<uint8_t*>(p); }

// The source work image, refreshed unless the row reads it as held, premultiplied where
// the row asks.
void PrepareSource(const EffectCall& call) {
    Plane<RGBA32>& source = call.target.effects.source32;
    // kAsHeld keeps the source as earlier work left it instead of refilling it from the layer.
    if (!call.row.has(kAsHeld)) RefreshSource(call.target);
    // Premultiplied in place; RunRgbA32 undoes this on whichever image holds the result.
    if (call.row.has(kPremultiply)) PremultiplyRGBA32(BytePicture::packed(AsBytes(source.data()), source.width(), source.height(), 4));
}

// Both RGBA32 work images as the canvas has them: they are allocated canvas-sized, and a
// frame never works on images that disagree with it.
bool WorkImagesFit(const EffectTarget& t) {
    const EffectsState& e = t.effects;
    return !e.source32.empty() && !e.dest32.empty() && e.source32.width() == t.canvas.width &&
           e.source32.height() == t.canvas.height && e.dest32.width() == t.canvas.width &&
           e.dest32.height() == t.canvas.height;
}

void RunOwn(const EffectCall& call) {
    PrepareSource(call);
    // Own steps get no pictures and work on the work images themselves.
    call.row.step(call, FramePictures{});
}

void RunRgbA32(const EffectCall& call) {
    const EffectTarget& t = call.target;
    EffectsState& e = t.effects;
    // Checked before the source is prepared, so a mismatch leaves the work images untouched.
    if (!WorkImagesFit(t)) return;
    PrepareSource(call);
    const int32_t w = t.canvas.width, h = t.canvas.height;
    const FramePictures pictures{w, h, AsBytes(e.source32.data()), AsBytes(e.dest32.data())};
    if (!call.row.step(call, pictures)) return;
    // kOutputDest means the step wrote into dest32; otherwise its result is in the source.
    RGBA32* output = call.row.has(kOutputDest) ? e.dest32.data() : e.source32.data();
    if (call.row.has(kPremultiply)) UnpremultiplyRGBA32(BytePicture::packed(AsBytes(output), w, h, 4));
    MaskedWriteBack(t, output);
}

void RunRgB24(const EffectCall& call) {
    const EffectTarget& t = call.target;
    EffectsState& e = t.effects;
    const bool toDest = call.row.has(kOutputDest);
    Plane<uint8_t> grey;
    try {
        AllocSrcBuffer24(e, t.canvas, t.layers.currentWithPixels());
        if (toDest) AllocDstBuffer24(e, t.canvas);
        if (call.row.has(kGreyPlane)) grey.allocate(t.canvas.width, t.canvas.height);
    } catch (const std::bad_alloc&) {
        return;
    }
    const FramePictures pictures{t.canvas.width, t.canvas.height, AsBytes(e.source24.data()),
                                 toDest ? AsBytes(e.dest24.data()) : nullptr, grey.data()};
    if (!call.row.step(call, pictures)) return;
    MaskedWriteBackRGB24(t, toDest ? e.dest24.data() : e.source24.data());
}

void RunGrey(const EffectCall& call) {
    const EffectTarget& t = call.target;
    EffectsState& e = t.effects;
    const bool fromRGB24 = call.row.has(kFromRGB24);
    // An RGB24 source does not need the RGBA32 work images, so they are checked only otherwise.
    if (!fromRGB24 && !WorkImagesFit(t)) return;
    const int32_t w = t.canvas.width, h = t.canvas.height;
    Plane<uint8_t> grey, grey2;
    try {
        if (fromRGB24) AllocSrcBuffer24(e, t.canvas, t.layers.currentWithPixels());
        grey.allocate(w, h);
        grey2.allocate(w, h);
        // dest24 is needed in both cases because the grey result is spread into it.
        AllocDstBuffer24(e, t.canvas);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!fromRGB24) PrepareSource(call);
    uint8_t* source = fromRGB24 ? AsBytes(e.source24.data()) : AsBytes(e.source32.data());
    if (!call.row.step(call, FramePictures{w, h, source, nullptr, grey.data(), grey2.data()})) return;
    // The plane becomes R, G and B of the picture laid back.
    const uint8_t* plane = call.row.has(kOutputDest) ? grey2.data() : grey.data();
    RGB24* out = e.dest24.data();
    // Each band writes the disjoint index range first × w .. end × w of out, so bands can run in
    // parallel.
    ParallelRows(h, RowsPerBandFor(int64_t(w) * 3), [&](int32_t first, int32_t end) {
        for (std::size_t i = std::size_t(first) * std::size_t(w), n = std::size_t(end) * std::size_t(w); i < n; ++i)
            out[i] = {plane[i], plane[i], plane[i]};
    });
    MaskedWriteBackRGB24(t, out);
}

}  // namespace

void RunInFrame(const EffectCall& call) {
    // A frame value outside the four cases does nothing.
    switch (call.row.frame) {
        case Frame::Own: return RunOwn(call);
        case Frame::RGBA32: return RunRgbA32(call);
        case Frame::RGB24: return RunRgB24(call);
        case Frame::Grey: return RunGrey(call);
    }
}

void RefreshSource(const EffectTarget& t) { UpdateSrcBuffer32(t.effects, t.canvas, t.layers.currentWithPixels()); }

void MaskedWriteBack(const EffectTarget& t, const RGBA32* picture) {
    Layer* layer = t.layers.currentWithPixels();
    if (!layer || !picture) return;
    // Rows of the picture are canvas width × 4 bytes apart; the rectangle laid is the layer's own
    // size from its origin.
    LoadRGBA32Layer(t.mask, reinterpret_cast<const uint8_t*>(picture), t.canvas.width * 4, *layer, 0, 0, layer->width(),
                    layer->height(), true);
}

void MaskedWriteBackRGB24(const EffectTarget& t, const RGB24* picture) {
    if (!picture) return;
    LoadRGB24(t.canvas, t.mask, t.layers.currentWithPixels(), reinterpret_cast<const uint8_t*>(picture),
              t.canvas.width * 3, true);
}

}  // namespace calv
