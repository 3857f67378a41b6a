// The layer table and the paint layer.
#pragma once
#include <cstdint>
#include <functional>

#include "core/canvas_state.h"
#include "layers/layer_state.h"
#include "mask/mask_state.h"

namespace calv {

// Largest side a layer may have: that of the largest canvas.
constexpr int32_t kMaxLayerSide = kMaxCanvasSide;

// A slot and size a layer can be made with.
constexpr bool LayerFits(int32_t slot, int32_t width, int32_t height) {
    return IsLayerSlot(slot) && width >= 0 && height >= 0 && width <= kMaxLayerSide && height <= kMaxLayerSide;
}

// Host percentages (0..100) to the engine's 0..256: percent x 2.56, truncated.
uint16_t PercentTo256(int32_t percent);

// Gives back about `kilobytes` of memory held elsewhere (old undo steps); returns what it
// freed, 0 when it has nothing more to give.
using MemoryReclaim = std::function<int64_t(int64_t kilobytes)>;

// Makes slot `slot` a width x height layer (white for the background, else transparent).
// When memory runs out, asks `reclaim` for memory and tries again while it gives some.
// False for a bad slot or size, or when no memory could be had.
bool CreateLayer(LayerState& layers, int32_t slot, int32_t width, int32_t height, const MemoryReclaim& reclaim);
void DeleteLayer(LayerState& layers, int32_t slot);

// What a change of layer options or of the current layer did to the paper texture, which
// follows the visible "Texturize3" layer that is not being painted.
enum class TextureChange { none, rebuilt, failed };

int32_t SetLayerOptions(const CanvasState& canvas, LayerState& layers, MaskState& mask, int32_t slot, bool visible,
                        bool keepAlpha, int32_t opacityPercent, const char* blendName, TextureChange* texture);
// Makes `slot` the current layer; false when it holds no pixels. The caller takes the
// under-layer copy that undo needs.
bool SetLayer(const CanvasState& canvas, LayerState& layers, MaskState& mask, int32_t slot, TextureChange* texture);
int32_t GetLayerCount(const LayerState& layers);
void SwapLayers(LayerState& layers, int32_t a, int32_t b);
void SetAlphaLayerOpacity(LayerState& layers, int32_t percent);

// Throws std::bad_alloc when the paint layer cannot be had.
int32_t CreatePaintLayer(const CanvasState& canvas, LayerState& layers, int32_t opacityPercent, const char* blendName);
void ClearPaintLayer(const CanvasState& canvas, LayerState& layers);
void ClearPaintLayerOld(const CanvasState& canvas, LayerState& layers);
void MergePaintLayer(const CanvasState& canvas, LayerState& layers, int32_t slot);
void DeletePaintLayer(LayerState& layers);

}  // namespace calv
