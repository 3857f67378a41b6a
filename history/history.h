// Undo and redo: steps recorded from the under-layer, undone and redone by swapping
// rectangles between the layer, the step and the under-layer.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "history/history_state.h"
#include "layers/layer_table.h"
#include "mask/mask_state.h"

namespace calv {

// What the history records and restores: the layers and the mask of the canvas.
struct UndoTarget {
    const CanvasState& canvas;
    LayerState& layers;
    MaskState& mask;
};

// Kilobytes the two under-layer planes of a canvas count for.
int32_t UnderLayerKb(const CanvasState& canvas);

// Copies layer `slot` and the mask plane into the under-layer planes, each only where
// both exist; nothing while the history is paused.
void SaveUndoBackBuffer(HistoryState& history, const UndoTarget& target, int32_t slot);

// Records the undo rectangle of the current layer (colour) and of the mask as one step,
// then brings the under-layer up to date. False when a step was due but no memory could
// be had for it (the under-layer is brought up to date all the same).
bool SaveUndoBuffer(HistoryState& history, const UndoTarget& target, bool saveColour, bool saveMask);
// Undo and redo select the step's layer first when it is not the current one; what that
// did to the paper texture is returned.
TextureChange Undo(HistoryState& history, const UndoTarget& target);
TextureChange Redo(HistoryState& history, const UndoTarget& target);

// Drops every step and refreshes the under-layer from the current layer.
void ClearUndo(HistoryState& history, const UndoTarget& target);

// Clears the history and keeps at most `levels` steps from now on; returns the new count.
int32_t SetUndoLevels(HistoryState& history, const UndoTarget& target, int32_t levels);
// 0: the budget follows the machine's free memory; otherwise `megabytes`.
void SetUndoMB(HistoryState& history, const CanvasState& canvas, int32_t megabytes);
// The budget in megabytes, recomputed first when automatic.
int32_t GetTotalUndoMemory(HistoryState& history, const CanvasState& canvas);

// True while a step can be undone: the under-layer then serves as the history image.
bool CanUndoStep(const HistoryState& history);
// Steps holding pixels, redo steps included.
int32_t GetUndoCount(const HistoryState& history);

// Frees old steps until `kilobytes` are given back; returns the kilobytes freed.
int64_t ReduceUndo(HistoryState& history, int64_t kilobytes);

}  // namespace calv
