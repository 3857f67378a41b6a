#include "engine/canvas.h"

#include <algorithm>

#include "brush/random_tables.h"
#include "history/history.h"
#include "layers/layer_table.h"
#include "mask/texture.h"

namespace calv {
namespace {

constexpr int32_t kOutOfRangeSide = 100;
constexpr int32_t kGritTableLength = 1'000'000;

// Geometry shared by create and resize. A negative brush size counts as 0; the brush work
// areas are sized for what a tip can use, so a larger one counts as the largest tip.
void StoreGeometry(Engine& engine, void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize) {
    CanvasState& c = engine.canvas;
    c.hostWindow = hostWindow;
    c.width = ClampCanvasSide(width);
    c.height = ClampCanvasSide(height);
    c.stride = c.width * 4;
    c.maxBrushSize = std::clamp(maxBrushSize, 0, kMaxTipSide);
    c.brushStride = c.maxBrushSize * 4;
    engine.view.scale = 1;
    engine.view.zoom = 1.0f;
    engine.view.offsetX = engine.view.offsetY = 0;
}

// The brush work areas for the largest brush, all clean: until a tool is chosen the tip is
// empty and dabs lay nothing, instead of whatever the new memory held.
void AllocateBrushAreas(Engine& engine) {
    BrushState& b = engine.brush;
    const int32_t n = engine.canvas.maxBrushSize;
    for (auto& buffer : b.workBuffers) {
        buffer.allocate(n + kBrushWorkMargin, n + kBrushWorkMargin);
        buffer.fill(0);
    }
    b.shapePlane.allocate(n, n);
    b.shapePlane.fill(0);
    b.blendBuffer.allocate(n, n);
    b.blendBuffer.fill(RGBA64{0, 0, 0, 0});
}

// The mask (open everywhere, enabled) and the under-layer planes.
void AllocateCanvasPlanes(Engine& engine) {
    const CanvasState& c = engine.canvas;
    engine.mask.plane.allocate(c.width, c.height);
    engine.mask.plane.fill(kMaskOpen);
    engine.mask.enabled = true;
    engine.view.tracingMode = false;
    engine.history.underLayer.allocate(c.width, c.height);
    engine.history.underMask.allocate(c.width, c.height);
}

void BuildGritTables(Engine& engine) {
    BrushState& b = engine.brush;
    const uint32_t seed = engine.process.randomSeed;
    if (!MakeRandArrayByte(b.random, seed, b.gritPlacementTable, 255, kGritTableLength) ||
        !MakeRandArrayByte(b.random, seed, b.gritValueTable, 254, kGritTableLength))
        SetLastError(engine.process, "MakeRandArrayByte Excpt");
}

// What resize and delete free alike: the canvas planes, the history and the brush areas.
void ReleaseCanvasPlanes(Engine& engine) {
    engine.mask.plane.release();
    DeleteTexture(engine.mask);
    engine.history.underLayer.release();
    engine.history.underMask.release();
    ClearUndo(engine.history, UndoTargetOf(engine));
    engine.history.undoMemoryKB = 0;
    engine.brush.releaseWorkAreas();
    engine.layers.paint.release();
    engine.effects.releaseAll();
}

}  // namespace

int32_t ClampCanvasSide(int32_t side) { return side < 0 || side > kMaxCanvasSide ? kOutOfRangeSide : side; }

void CreateImage(Engine& engine, void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize) {
    // A canvas made over a live one starts from nothing: the old one's texture, paint layer,
    // history and work images belong to its size and its pixels (a texture of a smaller
    // canvas would be read past its end).
    ReleaseCanvasPlanes(engine);
    StoreGeometry(engine, hostWindow, width, height, maxBrushSize);
    for (Layer& layer : engine.layers.table) layer.release();
    engine.layers.currentRecord = nullptr;
    AllocateBrushAreas(engine);
    AllocateCanvasPlanes(engine);
    ClearUndo(engine.history, UndoTargetOf(engine));
    engine.history.undoMemoryKB = UnderLayerKb(engine.canvas);
    BuildGritTables(engine);
    engine.effects.releaseAll();
}

void NewSize(Engine& engine, void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize) {
    ReleaseCanvasPlanes(engine);
    StoreGeometry(engine, hostWindow, width, height, maxBrushSize);
    AllocateBrushAreas(engine);
    AllocateCanvasPlanes(engine);
    ClearUndo(engine.history, UndoTargetOf(engine));
    engine.history.undoMemoryKB = UnderLayerKb(engine.canvas);
    BuildGritTables(engine);
}

void DeleteImage(Engine& engine) {
    ReleaseCanvasPlanes(engine);
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) DeleteLayer(engine.layers, slot);
}

}  // namespace calv
