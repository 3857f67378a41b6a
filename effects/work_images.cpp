/*
 * Keeps the effect work images: canvas-sized RGBA32 and RGB24 planes held in the effects state,
 * which the Alloc calls free and make afresh at the current canvas size. The source planes are
 * filled from the current layer through GetRGBA32 or GetRGB24; the destinations are left as
 * allocated. UpdateSrcBuffer32 refills an existing source without reallocating, so it needs an
 * earlier AllocSrcBuffer32, and SetBuffer32 copies host pixels straight in.
 */
#include "effects/work_images.h"

#include <cstring>

#include "layers/canvas_io.h"

namespace calv {
namespace {

// Fills a canvas-sized RGBA32 image from the current layer; false without one.
bool FillFromLayer(const CanvasState& canvas, const Layer* layer, Plane<RGBA32>& image) {
    // The row stride handed over is width x 4 bytes, so the plane's rows are taken as packed; a
    // null layer returns false without calling GetRGBA32.
    return layer && GetRGBA32(canvas, *layer, reinterpret_cast<uint8_t*>(image.data()), image.width() * 4);
}

}  // namespace

void AllocSrcBuffer32(EffectsState& effects, const CanvasState& canvas, const Layer* current) {
    Plane<RGBA32>& image = effects.source32;
    // Freeing first means the old and new images are never held at once.
    image.release();
    image.allocate(canvas.width, canvas.height);
    // Where the layer leaves part of the canvas (or there is none) that part is transparent.
    const bool covered = current && current->width() >= canvas.width && current->height() >= canvas.height;
    // A layer at least as large as the canvas is taken to write every pixel, so the clear is
    // skipped; a 800x500 layer on a 800x600 canvas gets it.
    if (!covered) image.fill({0, 0, 0, 0});
    FillFromLayer(canvas, current, image);
}

int32_t UpdateSrcBuffer32(EffectsState& effects, const CanvasState& canvas, const Layer* current) {
    Plane<RGBA32>& image = effects.source32;
    // An empty image means no source was allocated, and the layer is not read.
    if (image.empty()) return 0;
    return FillFromLayer(canvas, current, image) ? canvas.height : 0;
}

void AllocDstBuffer32(EffectsState& effects, const CanvasState& canvas) {
    Plane<RGBA32>& image = effects.dest32;
    image.release();
    image.allocate(canvas.width, canvas.height);
}

void AllocSrcBuffer24(EffectsState& effects, const CanvasState& canvas, const Layer* current) {
    Plane<RGB24>& image = effects.source24;
    image.release();
    image.allocate(canvas.width, canvas.height);
    // Unlike the RGBA32 source, this one is always cleared, and the result of GetRGB24 is not
    // checked.
    image.fill({0, 0, 0});
    if (current) GetRGB24(canvas, *current, reinterpret_cast<uint8_t*>(image.data()), image.width() * 3);
}

void AllocDstBuffer24(EffectsState& effects, const CanvasState& canvas) {
    Plane<RGB24>& image = effects.dest24;
    image.release();
    image.allocate(canvas.width, canvas.height);
}

void SetBuffer32(Plane<RGBA32>& image, const uint8_t* pixels) {
    if (image.empty() || !pixels) return;
    // Exactly image.bytes() are read, so the host must lay out at least that many in the same
    // packed order.
    std::memcpy(image.data(), pixels, image.bytes());
}

}  // namespace calv
