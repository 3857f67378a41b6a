/*
 * Defines the distortion entries of the numbered effect families, each taking script slots, a
 * pixel buffer, a width and a height. Their parameters are unnamed, so none is read.
 */
#include "imaging/numbered_effect_families.h"

namespace calv {

// Not yet built: each reports that it could not run, so callers keep their picture.
bool scriptTwirl(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
// Gives false for any input, including a null buffer or a zero size, and writes nothing.
bool scriptSineDistortion(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptWaves(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptDivider(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptCarpet(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptVoxel(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptGlass(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptKaleidoscope(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptZoom(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptRotate(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptSeamless(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptTilt(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptScratch(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }

}  // namespace calv
