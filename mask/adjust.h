// Weighting pictures made outside a layer by the paper texture and the mask before they
// are laid into it by alpha.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "mask/mask_state.h"

namespace calv {

// Scales the alpha of each pixel of an RGBA32 picture (a view of four channels) aligned
// with the canvas by the texture-and-mask weight of its canvas pixel. Pixels past the
// canvas are left alone.
void AdjustRGBA32ByMaskAndTexture(const CanvasState& canvas, const MaskState& mask, BytePicture picture);
// The same for a picture holding the canvas rectangle of its size at (x, y), clipped to
// the canvas.
void AdjustRGBA32RectByMaskAndTexture(const CanvasState& canvas, const MaskState& mask, BytePicture picture, int32_t x,
                                      int32_t y);

// Around filters of colour: premultiplies an RGBA32 picture (a view of four channels) by
// its alpha, and divides the alpha back out. Fully transparent and fully opaque pixels are
// left.
void PremultiplyRGBA32(BytePicture picture);
void UnpremultiplyRGBA32(BytePicture picture);
// Divides the alpha out of every pixel of a canvas-sized RGBA32 picture with alpha above 0.
void UnpremultiplyAllRGBA32(const CanvasState& canvas, uint8_t* picture);
// The same pair on RGBA64 pictures (views of four 16-bit channels), for every pixel with
// alpha above 0.
void PremultiplyRGBA64(ChannelView<uint16_t> picture);
void UnpremultiplyRGBA64(ChannelView<uint16_t> picture);

}  // namespace calv
