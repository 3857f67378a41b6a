// Helpers shared by the exports of every section of the header.
#pragma once
#include <cstdint>

#include "core/host_buffer.h"
#include "engine/engine.h"

namespace calv {

// Flags from the host are tested on their low byte only.
constexpr bool FlagSet(int32_t flag) { return uint8_t(flag) != 0; }
// 8-bit channel arguments are taken by their low byte.
constexpr uint8_t ByteArg(int32_t v) { return uint8_t(v); }

// Whether an export may use a host buffer. One given but described wrongly also sets the
// export's failure text; a missing one is refused quietly.
inline bool Usable(Engine& engine, const HostBuffer& buffer, const char* failureText) {
    if (buffer.wrong()) SetLastError(engine.process, failureText);
    return buffer.valid();
}

// Dab and brush-window centres: far beyond any canvas a position changes nothing, so it is
// held where the tip's extent added to it cannot overflow.
constexpr int32_t kFarOff = 1 << 30;
inline int32_t DabCentre(int32_t v) { return Bounded(v, -kFarOff, kFarOff); }

inline BrushSettings& GlobalBrushSettings() { return GlobalEngine().brush.settings; }
inline MaskState& GlobalMaskState() { return GlobalEngine().mask; }
inline const CanvasState& GlobalCanvasState() { return GlobalEngine().canvas; }
inline EffectsState& GlobalEffectsState() { return GlobalEngine().effects; }

// The current layer's pixels for a writer that may touch all of them; null without pixels.
inline Plane<RGBA64>* CurrentPixelsToWrite() {
    Layer* layer = GlobalEngine().layers.currentWithPixels();
    return layer ? &layer->writableAll() : nullptr;
}

// Canvas-sized packed RGBA32 pictures.
inline bool CanvasPicture(const void* picture) { return PackedCanvasBuffer(GlobalCanvasState(), picture, 4).valid(); }

}  // namespace calv
