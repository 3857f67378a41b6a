// Loading host pixels into a layer, optionally through the mask and the paper texture.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "layers/layer_state.h"
#include "mask/mask_state.h"

namespace calv {

// Writes the RGBA32 picture `src` (rows `srcStride` bytes apart) into `layer` with its
// top-left corner at (x, y), clipped to the layer. Mask and texture weigh the write when
// `useMask` is set and either is in force; they are addressed in canvas coordinates, and
// pixels of a layer that reach past the canvas are loaded as if unmasked.
void LoadRGBA32Layer(const MaskState& mask, const uint8_t* src, int32_t srcStride, Layer& layer, int32_t x, int32_t y,
                     int32_t width, int32_t height, bool useMask);
// The functions below that take a `Layer*` work on the current layer: nothing happens
// when it is null.
// RGB24 into R, G, B of the layer's part on the canvas, alpha untouched.
void LoadRGB24(const CanvasState& canvas, const MaskState& mask, Layer* layer, const uint8_t* src, int32_t srcStride,
               bool useMask);
// The first byte of each RGB24 pixel into the alpha of the layer where alpha > 0.
void LoadRGB24ToAlpha(const CanvasState& canvas, const MaskState& mask, Layer* layer, const uint8_t* src,
                      int32_t srcStride, bool useMask);
// A 24-bit bitmap in B, G, R byte order (a view of three channels), rows top to bottom,
// into the layer: opaque, no mask, no texture. The part past the layer's canvas area is
// left out.
void LoadBGR24(const CanvasState& canvas, Layer* layer, ConstBytePicture src);
// Fills the layer's part on the canvas with (r, g, b, a) x 256: plainly, or through the
// mask's replace rule.
void ClearLayer(const CanvasState& canvas, Layer& layer, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ClearLayerMasked(const CanvasState& canvas, const MaskState& mask, Layer& layer, uint8_t r, uint8_t g, uint8_t b,
                      uint8_t a);
// Fills the layer through the picture-load rule; false when no buffer could be had.
bool ClearMaskedAlpha(const CanvasState& canvas, const MaskState& mask, Layer* layer, uint8_t r, uint8_t g, uint8_t b,
                      uint8_t a);
// Inflates a stored RGBA32 block into `layer`; false when the stream does not give
// exactly width x height pixels (the layer is then left as it was).
bool LoadRGBA32LayerCompressed(const MaskState& mask, const uint8_t* data, int32_t dataLength, Layer& layer);

}  // namespace calv
