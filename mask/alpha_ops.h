// Whole-picture operations on alpha: of a layer's pixels (a slot, the current layer, the
// paint layer) or of an RGBA32 picture of the host's. A null or empty layer is ignored.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "core/pixel.h"
#include "core/plane.h"

namespace calv {

// A canvas-sized RGBA32 picture: alpha a becomes 255 - a.
void InvertAlphaRGBA32(const CanvasState& canvas, uint8_t* picture);
void InvertAlpha(Plane<RGBA64>* layer);
// Pixels of the current layer with alpha below 0x100 take the colour (component x 257)
// and alpha 0.
void SetColourAlpha(Plane<RGBA64>* layer, int32_t r, int32_t g, int32_t b);
// An RGBA32 picture (a view of four channels): the colour of pixels whose alpha is 0 / of
// every pixel.
void SetColourAlphaRGBA32(BytePicture picture, int32_t r, int32_t g, int32_t b);
void SetColourRGBA32(BytePicture picture, int32_t r, int32_t g, int32_t b);
void SetLayerAlpha(Plane<RGBA64>* layer, int32_t value);
// Bakes a layer's opacity (0..256) into its alpha; the caller then sets it to 100 %.
void NormalizeLayerAlpha(Plane<RGBA64>* layer, uint32_t opacity);
// Softens the paint layer's alpha edge; the stroke's opaque interior stays opaque.
// Throws std::bad_alloc.
void BlurPaintLayerAlpha(Plane<RGBA64>& paint);
// A canvas-sized RGBA32 picture: pixels of exactly the key colour become transparent.
void SetAlphaFromRGBAColour(const CanvasState& canvas, uint8_t* picture, int32_t r, int32_t g, int32_t b);
// Turns a layer into a blob: grey (mode other than 1) or colour pulled toward the middle
// (mode 1), with an alpha that rises with luminance where the pixel was not nearly clear.
void CreateBlobFromImage(Plane<RGBA64>* layer, int32_t mode);

}  // namespace calv
