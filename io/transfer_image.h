// The transfer image and what the host does with it.
#pragma once
#include <cstdint>

#include "core/picture_view.h"
#include "io/io_state.h"
#include "layers/layer_state.h"
#include "mask/mask_state.h"

namespace calv {

// Replaces the transfer image by an unset width x height one. Throws std::bad_alloc (the
// image is then gone, its size still recorded).
RGBA32* CreateNewRGBA(TransferState& transfer, int32_t width, int32_t height);
void DeleteNewRGBA(TransferState& transfer);
bool IsNewRGBATransparent(const TransferState& transfer);
// Lays it into the current layer at (0, 0) through the mask and texture; nothing without
// a current layer.
void SetInNewRGBA(const TransferState& transfer, const MaskState& mask, Layer* current);
void GetNewRGBA32(const TransferState& transfer, uint8_t* dst);
void GetNewRGBA24(const TransferState& transfer, uint8_t* dst);
// Scaled to the size of dst (a view of three channels), as R, G, B. Throws std::bad_alloc.
void GetResizedNewRGBA24(const TransferState& transfer, BytePicture dst);

}  // namespace calv
