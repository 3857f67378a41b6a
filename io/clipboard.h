// Pictures to and from the clipboard and the screen, and pasting the transfer image into
// the current layer: as it is, or scaled, turned and clipped.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "io/io_state.h"
#include "layers/layer_state.h"
#include "mask/mask_state.h"

namespace calv {

enum class DeviceRead { noDisplay, nothing, read };

// Puts a picture on the clipboard as PNG (alpha kept) and BMP. The current layer whole,
// a rectangle of it given by two corners (clipped to the canvas), or host pixels covering
// the canvas rectangle at (x, y); while the mask gates writes, alpha is weighted by it
// first. False without a display, a layer or a picture. Throw std::bad_alloc.
bool ToClipboard(const CanvasState& canvas, MaskState& mask, const Layer* layer);
bool ToClipboardRect(const CanvasState& canvas, MaskState& mask, const Layer* layer, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2);
bool RGBA32ToClipboardRect(MaskState& mask, ConstBytePicture pixels, int32_t x, int32_t y);

// Reads the clipboard's picture into the transfer image with alpha 255; the transfer
// image is unchanged unless a picture was read. Throws std::bad_alloc.
DeviceRead FromClipboard(TransferState& transfer);
// Reads the whole screen into the transfer image, alpha 255. Throws std::bad_alloc.
DeviceRead ScreenCapture(TransferState& transfer);

// The pastes. Each lays the transfer image (if any) into `layer` and deletes it; true
// when something was laid.
//
// As it is, its top-left corner at (x, y) (moved up and left by half its size when
// centred), through the mask and texture.
bool PasteTransfer(TransferState& transfer, const MaskState& mask, Layer* layer, int32_t x, int32_t y, bool centred);

struct PasteTarget {
    const CanvasState& canvas;
    const LayerState& layers;
    const MaskState& mask;
    Layer* layer;
};
// Scaled by `scale`, turned by `angle` degrees, drawn on a transparent canvas-sized
// picture at (x, y) or centred there, weighted by mask and texture and laid under the
// Normal mode. Throws std::bad_alloc.
bool PasteTransformed(TransferState& transfer, const PasteTarget& target, int32_t x, int32_t y, float scale,
                      int32_t angle, bool centred, bool smooth);
// Scaled so that its longer side is `size` pixels, turned by `angle` degrees, clipped to
// the canvas, weighted by mask and texture over the pasted rectangle only and composited
// there under the Normal mode. Throws std::bad_alloc.
bool PasteSized(TransferState& transfer, const PasteTarget& target, int32_t x, int32_t y, int32_t size, int32_t angle,
                bool centred, bool smooth);

}  // namespace calv
