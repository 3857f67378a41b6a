// Whole-plane operations on the selection mask.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "mask/mask_state.h"

namespace calv {

void InvertMask(MaskState& mask);
// Fills the mask with the value of the colour (16-bit channels).
void ClearMask(MaskState& mask, int32_t r, int32_t g, int32_t b);
// Writes the mask as a canvas-sized grey picture of 3 bytes a pixel.
void SaveMask(const MaskState& mask, uint8_t* dst, int32_t stride);
// Reads a grey picture of 3 channels (their mean) into the mask; the part outside the
// canvas is left out.
void LoadMask(MaskState& mask, ConstBytePicture src);

// Between the mask and a layer's pixels (the current layer's), over the part of the layer
// on the canvas. Nothing happens without the layer or the mask.
void CreateImageFromMask(const CanvasState& canvas, MaskState& mask, Plane<RGBA64>* layer);
void CreateAlphaFromMask(const CanvasState& canvas, MaskState& mask, Plane<RGBA64>* layer);
void CreateMaskFromImage(const CanvasState& canvas, MaskState& mask, const Plane<RGBA64>* layer);
void CreateMaskFromAlpha(const CanvasState& canvas, MaskState& mask, const Plane<RGBA64>* layer);

// The protection (65535 - m) at (x, y) while the mask gates writes, else 0.
int32_t GetMask64(const MaskState& mask, int32_t x, int32_t y);

}  // namespace calv
