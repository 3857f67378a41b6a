// Exports: Blend buffer: the paint the brush carries (size x size, RGBA64).
#include "api/calvcore.h"
#include "brush/blend_buffer.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"

using namespace calv;

namespace {

// The planes the blend buffer picks paint up from.
PlaneView LayerView(int32_t slot) { return LayerPlaneOf(GlobalEngine().layers, slot); }

PlaneView SurfaceView() { return SurfacePlane(GlobalEngine().layers); }

// The under-layer is the copy SelectLayer saves of the current layer.
PlaneView UnderLayerView() { return ViewOf(GlobalEngine().history.underLayer); }

// A canvas-sized host plane; one the engine cannot use is no plane.
PlaneView HostView(const uint16_t* plane) {
    const CanvasState& c = GlobalEngine().canvas;
    // A host plane whose description fails for the canvas size becomes a null plane handed to the
    // copy or mix, with no error text.
    return HostPlane(c, PackedCanvasBuffer(c, plane, 8, 2).valid() ? plane : nullptr);
}

void CopyFrom(PlaneView source, int32_t x, int32_t y, int32_t amount, int32_t opaqueFill = 0) {
    // Host coordinates go through DabCentre; opaqueFill defaults to 0, so the layer, under-layer
    // and trace copies always pass it as off.
    CopyBlendBuffer(BrushTargetOf(GlobalEngine()), DabCentre(x), DabCentre(y), source, amount, FlagSet(opaqueFill));
}

void MixFrom(PlaneView source, int32_t x, int32_t y, int32_t amount) {
    // Mixing takes no opaque-fill flag.
    MixBlendBuffer(BrushTargetOf(GlobalEngine()), DabCentre(x), DabCentre(y), source, amount);
}

}  // namespace

extern "C" {

void CVX_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount, int32_t opaqueFill) {
    // The host plane is checked on each call, not once.
    CopyFrom(HostView(plane), x, y, amount, opaqueFill);
}

void CVX_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t amount, int32_t opaqueFill) {
    // Only the surface and host copies let the host set opaqueFill.
    CopyFrom(SurfaceView(), x, y, amount, opaqueFill);
}

void CVX_CopyBlendBufferLayer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
    // A slot without pixels gives whatever plane LayerPlaneOf returns for it.
    CopyFrom(LayerView(slot), x, y, amount);
}

void CVX_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) { CopyFrom(UnderLayerView(), x, y, amount); }

// Reads the same under-layer as CVX_CopyBlendBufferUnderLayer, so the two exports behave alike.
void CVX_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t amount) { CopyFrom(UnderLayerView(), x, y, amount); }

// The trace picture is the layer in kTraceSlot.
void CVX_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t amount) { CopyFrom(LayerView(kTraceSlot), x, y, amount); }

void CVX_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t amount) {
    // The mask copy reads the engine's mask through the brush target, not a plane.
    CopyBlendBufferMask(BrushTargetOf(GlobalEngine()), DabCentre(x), DabCentre(y), amount);
}

void CVX_DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount) {
    MixFrom(HostView(plane), x, y, amount);
}

void CVX_MixBlendBufferSurface(int32_t x, int32_t y, int32_t amount) { MixFrom(SurfaceView(), x, y, amount); }

void CVX_MixBlendBufferLayer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
    MixFrom(LayerView(slot), x, y, amount);
}

void CVX_MixBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) { MixFrom(UnderLayerView(), x, y, amount); }

// Like the copy pair, history and under-layer mixes read one plane.
void CVX_MixBlendBufferHistory(int32_t x, int32_t y, int32_t amount) { MixFrom(UnderLayerView(), x, y, amount); }

void CVX_MixBlendBufferTrace(int32_t x, int32_t y, int32_t amount) { MixFrom(LayerView(kTraceSlot), x, y, amount); }

// The unnamed sixth argument is ignored; only red, green and blue reach the buffer.
void CVX_DoColorBlendBuffer(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t, int32_t amount) {
    ColourBlendBuffer(BrushTargetOf(GlobalEngine()), DabCentre(x), DabCentre(y), r, g, b, amount);
}

void CVX_ClearBlendBuffer(void) { ClearBlendBuffer(GlobalEngine().brush); }

// The first three arguments are ignored; only value fills the buffer.
void CVX_FillBlendBuffer(int32_t, int32_t, int32_t, int32_t value) { FillBlendBuffer(GlobalEngine().brush, value); }

// Kind and level are passed on without checks here.
void CVX_FilterBlendBuffer(int32_t kind, int32_t level) { FilterBlendBuffer(BrushTargetOf(GlobalEngine()), kind, level); }

}  // extern "C"
