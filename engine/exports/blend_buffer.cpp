// Exports: Blend buffer: the paint the brush carries (size x size, RGBA64).
#include "api/calvcore.h"
#include "brush/blend_buffer.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"

using namespace calv;

namespace {

// The planes the blend buffer picks paint up from.
PlaneView layerView(int32_t slot) { return layerPlane(globalEngine().layers, slot); }

PlaneView surfaceView() { return surfacePlane(globalEngine().layers); }

PlaneView underLayerView() { return viewOf(globalEngine().history.underLayer); }

// A canvas-sized host plane; one the engine cannot use is no plane.
PlaneView hostView(const uint16_t* plane) {
    const CanvasState& c = globalEngine().canvas;
    return hostPlane(c, packedCanvasBuffer(c, plane, 8, 2).valid() ? plane : nullptr);
}

void copyFrom(PlaneView source, int32_t x, int32_t y, int32_t amount, int32_t opaqueFill = 0) {
    CopyBlendBuffer(brushTarget(globalEngine()), dabCentre(x), dabCentre(y), source, amount, flagSet(opaqueFill));
}

void mixFrom(PlaneView source, int32_t x, int32_t y, int32_t amount) {
    MixBlendBuffer(brushTarget(globalEngine()), dabCentre(x), dabCentre(y), source, amount);
}

}  // namespace

extern "C" {

void CVX_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount, int32_t opaqueFill) {
    copyFrom(hostView(plane), x, y, amount, opaqueFill);
}

void CVX_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t amount, int32_t opaqueFill) {
    copyFrom(surfaceView(), x, y, amount, opaqueFill);
}

void CVX_CopyBlendBufferLayer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
    copyFrom(layerView(slot), x, y, amount);
}

void CVX_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) { copyFrom(underLayerView(), x, y, amount); }

void CVX_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t amount) { copyFrom(underLayerView(), x, y, amount); }

void CVX_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t amount) { copyFrom(layerView(kTraceSlot), x, y, amount); }

void CVX_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t amount) {
    CopyBlendBufferMask(brushTarget(globalEngine()), dabCentre(x), dabCentre(y), amount);
}

void CVX_DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount) {
    mixFrom(hostView(plane), x, y, amount);
}

void CVX_MixBlendBufferSurface(int32_t x, int32_t y, int32_t amount) { mixFrom(surfaceView(), x, y, amount); }

void CVX_MixBlendBufferLayer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
    mixFrom(layerView(slot), x, y, amount);
}

void CVX_MixBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) { mixFrom(underLayerView(), x, y, amount); }

void CVX_MixBlendBufferHistory(int32_t x, int32_t y, int32_t amount) { mixFrom(underLayerView(), x, y, amount); }

void CVX_MixBlendBufferTrace(int32_t x, int32_t y, int32_t amount) { mixFrom(layerView(kTraceSlot), x, y, amount); }

void CVX_DoColorBlendBuffer(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t, int32_t amount) {
    ColourBlendBuffer(brushTarget(globalEngine()), dabCentre(x), dabCentre(y), r, g, b, amount);
}

void CVX_ClearBlendBuffer(void) { ClearBlendBuffer(globalEngine().brush); }

void CVX_FillBlendBuffer(int32_t, int32_t, int32_t, int32_t value) { FillBlendBuffer(globalEngine().brush, value); }

void CVX_FilterBlendBuffer(int32_t kind, int32_t level) { FilterBlendBuffer(brushTarget(globalEngine()), kind, level); }

}  // extern "C"
