#include "history/history.h"

#include <algorithm>
#include <new>

#include "core/copy_rect.h"
#include "platform/memory_status.h"

namespace calv {
namespace {

// Kilobytes a plane of `pixels` pixels of `bytesPerPixel` counts for (truncated).
int32_t PlaneKb(int64_t pixels, int32_t bytesPerPixel) { return int32_t(pixels * bytesPerPixel / 1024); }

int32_t StepKb(const UndoStep& s) {
    return PlaneKb(int64_t(s.colour.pixelCount()), sizeof(RGBA64)) + PlaneKb(int64_t(s.mask.pixelCount()), sizeof(G16));
}

void Release(HistoryState& h, UndoStep& s) {
    h.undoMemoryKB = std::max(h.undoMemoryKB - StepKb(s), 0);
    s = UndoStep{};
}

void ResetUndoRect(HistoryState& h, const CanvasState& canvas) {
    h.undoLeft = canvas.width - 1;
    h.undoTop = canvas.height - 1;
    h.undoRight = h.undoBottom = 0;
}

// The budget from what the machine has free: the smaller of free physical memory and free
// memory with swap, 85 per cent of it plus what the history already holds, less 20 bytes a
// canvas pixel for the rest of the engine, but never below 15 bytes a canvas pixel.
void UpdateAutoBudget(HistoryState& h, const CanvasState& canvas) {
    if (!h.budgetAuto) return;
    const platform::MemoryStatus status = platform::ReadMemoryStatus();
    const uint64_t freeBytes = std::min(status.physicalBytes, status.withSwapBytes);
    const double x = double(freeBytes / 1024) * 0.85 + h.undoMemoryKB;
    const int64_t e = int64_t(canvas.width) * canvas.height / 1024;
    const int64_t budget = std::max(int64_t(x) - 20 * e, 15 * e);
    h.budgetKB = int32_t(std::min<int64_t>(budget, INT32_MAX));
}

// Drops the steps that have been undone; the older ones move up to the front.
void DiscardRedo(HistoryState& h) {
    if (h.redoCount <= 0) return;
    const auto first = h.steps.begin(), used = first + h.levels;
    for (auto it = first; it != first + h.redoCount; ++it) Release(h, *it);
    std::rotate(first, first + h.redoCount, used);
    h.redoCount = 0;
}

// The three copies of undo and redo: the step's pixels go into the layer and the mask,
// what was there goes into the step, and the under-layer follows the layer.
TextureChange SwapStep(HistoryState& h, const UndoTarget& t, UndoStep& s) {
    TextureChange texture = TextureChange::none;
    if (s.layer != t.layers.currentLayer && SetLayer(t.canvas, t.layers, t.mask, s.layer, &texture))
        SaveUndoBackBuffer(h, t, s.layer);
    const int32_t w = s.right - s.left + 1, ht = s.bottom - s.top + 1;
    // A step whose layer has since been deleted leaves the other layers alone.
    Layer* layer = t.layers.currentLayer == s.layer ? t.layers.currentWithPixels() : nullptr;
    if (!s.colour.empty() && layer) {
        CopyRect(s.colour, 0, 0, w, ht, layer->writable(s.left, s.top, w, ht), s.left, s.top);
        CopyRect(h.underLayer, s.left, s.top, w, ht, s.colour, 0, 0);
        CopyRect(layer->pixels(), s.left, s.top, w, ht, h.underLayer, s.left, s.top);
    }
    if (!s.mask.empty()) {
        CopyRect(s.mask, 0, 0, w, ht, t.mask.plane, s.left, s.top);
        CopyRect(h.underMask, s.left, s.top, w, ht, s.mask, 0, 0);
        CopyRect(t.mask.plane, s.left, s.top, w, ht, h.underMask, s.left, s.top);
    }
    return texture;
}

// Obtains a plane for a new step, counting it; false when memory cannot be had.
template <class Px>
bool Obtain(HistoryState& h, Plane<Px>& plane, int32_t w, int32_t ht) {
    try {
        plane.allocate(w, ht);
    } catch (const std::bad_alloc&) {
        return false;
    }
    h.undoMemoryKB += PlaneKb(int64_t(w) * ht, sizeof(Px));
    return true;
}

}  // namespace

int32_t UnderLayerKb(const CanvasState& canvas) { return PlaneKb(int64_t(canvas.width) * canvas.height, 10); }

void SaveUndoBackBuffer(HistoryState& h, const UndoTarget& t, int32_t slot) {
    if (h.paused) return;
    if (Layer* layer = t.layers.withPixels(slot); layer && !h.underLayer.empty())
        CopyRect(layer->pixels(), 0, 0, layer->pixels().width(), layer->pixels().height(), h.underLayer, 0, 0);
    if (!t.mask.plane.empty() && !h.underMask.empty())
        CopyRect(t.mask.plane, 0, 0, t.mask.plane.width(), t.mask.plane.height(), h.underMask, 0, 0);
}

bool SaveUndoBuffer(HistoryState& h, const UndoTarget& t, bool saveColour, bool saveMask) {
    if (h.paused) return true;
    const CanvasState& c = t.canvas;
    // Dabs leave exclusive right and bottom edges, read here as inclusive: the step covers
    // one column and row more than the dabs touched. An empty or one-pixel-thin area means
    // an operation on the whole picture.
    int32_t left = std::max(h.undoLeft, 0), top = std::max(h.undoTop, 0);
    int32_t right = std::min(h.undoRight, c.width - 1), bottom = std::min(h.undoBottom, c.height - 1);
    if (left >= right || top >= bottom) left = 0, top = 0, right = c.width - 1, bottom = c.height - 1;
    const int32_t w = right - left + 1, ht = bottom - top + 1;
    if (w < 1 || ht < 1) return true;
    // A step with neither plane could never be undone and would hide every older step.
    if (!saveColour && !saveMask) {
        ResetUndoRect(h, c);
        return true;
    }

    DiscardRedo(h);
    UpdateAutoBudget(h, c);

    // Drop the oldest steps until the new one fits the budget (the newest old step stays
    // while it fits or is the only one left) and for as long as memory cannot be had.
    UndoStep step;
    const int32_t newKB = PlaneKb(int64_t(w) * ht, 10);
    bool obtained = false;
    for (int32_t n = h.levels; n >= 1 && !obtained; --n) {
        Release(h, h.steps[size_t(n - 1)]);
        if (h.undoMemoryKB + newKB >= h.budgetKB && n > 1) continue;
        const bool colourOk = !saveColour || !step.colour.empty() || Obtain(h, step.colour, w, ht);
        const bool maskOk = !saveMask || !step.mask.empty() || Obtain(h, step.mask, w, ht);
        obtained = colourOk && maskOk;
    }

    if (obtained) {
        std::move_backward(h.steps.begin(), h.steps.begin() + h.levels - 1, h.steps.begin() + h.levels);
        step.left = left, step.top = top, step.right = right, step.bottom = bottom;
        step.layer = t.layers.currentLayer;
        if (saveColour) CopyRect(h.underLayer, left, top, w, ht, step.colour, 0, 0);
        if (saveMask) CopyRect(h.underMask, left, top, w, ht, step.mask, 0, 0);
        h.steps[0] = std::move(step);
    } else {
        Release(h, step);
    }

    // The under-layer follows the change whether or not a step could be kept, so the next
    // step starts from the right pixels.
    if (Layer* layer = t.layers.currentWithPixels(); layer && saveColour)
        CopyRect(layer->pixels(), left, top, w, ht, h.underLayer, left, top);
    if (saveMask) CopyRect(t.mask.plane, left, top, w, ht, h.underMask, left, top);
    ResetUndoRect(h, c);
    return obtained || h.levels == 0;
}

TextureChange Undo(HistoryState& h, const UndoTarget& t) {
    if (h.paused || !CanUndoStep(h)) return TextureChange::none;
    const TextureChange texture = SwapStep(h, t, h.steps[size_t(h.redoCount)]);
    ++h.redoCount;
    return texture;
}

TextureChange Redo(HistoryState& h, const UndoTarget& t) {
    if (h.paused || h.redoCount <= 0) return TextureChange::none;
    --h.redoCount;
    return SwapStep(h, t, h.steps[size_t(h.redoCount)]);
}

void ClearUndo(HistoryState& h, const UndoTarget& t) {
    ResetUndoRect(h, t.canvas);
    h.paused = false;
    h.redoCount = 0;
    for (UndoStep& s : h.steps) s = UndoStep{};
    h.undoMemoryKB = UnderLayerKb(t.canvas);
    SaveUndoBackBuffer(h, t, t.layers.currentLayer);
    UpdateAutoBudget(h, t.canvas);
}

int32_t SetUndoLevels(HistoryState& h, const UndoTarget& t, int32_t levels) {
    ClearUndo(h, t);
    h.levels = std::clamp(levels, 0, kMaxUndoLevels);
    return h.levels;
}

void SetUndoMB(HistoryState& h, const CanvasState& canvas, int32_t megabytes) {
    h.budgetAuto = megabytes == 0;
    if (h.budgetAuto)
        UpdateAutoBudget(h, canvas);
    else
        h.budgetKB = int32_t(std::clamp<int64_t>(int64_t(megabytes) * 1024, 0, INT32_MAX));
}

int32_t GetTotalUndoMemory(HistoryState& h, const CanvasState& canvas) {
    UpdateAutoBudget(h, canvas);
    return h.budgetKB / 1024;
}

bool CanUndoStep(const HistoryState& h) { return h.redoCount < h.levels && h.steps[size_t(h.redoCount)].holdsPlanes(); }

int32_t GetUndoCount(const HistoryState& h) {
    const auto& s = h.steps;
    return int32_t(std::count_if(s.begin(), s.end(), [](const UndoStep& step) { return step.holdsPlanes(); }));
}

int64_t ReduceUndo(HistoryState& h, int64_t kilobytes) {
    DiscardRedo(h);
    int64_t freed = 0;
    for (int32_t n = h.levels; n >= 1 && freed < kilobytes; --n) {
        UndoStep& s = h.steps[size_t(n - 1)];
        if (s.colour.empty()) continue;  // steps of the mask alone are kept
        freed += StepKb(s);
        Release(h, s);
    }
    return freed;
}

}  // namespace calv
