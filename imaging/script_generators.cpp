/*
 * Defines the generator entries of the numbered effect families, with the same signature as the
 * other script entries: slots, a pixel buffer, its width and its height.
 */
#include "imaging/numbered_effect_families.h"

namespace calv {

// Not yet built: each reports that it could not run, so callers keep their picture.
bool scriptLines(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
// No parameter is named, so the result is false for every input, including a null buffer or a zero
// size, and the buffer is never touched.
bool scriptCircles(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptRectangles(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptSplines(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptPlasma(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptPerlinNoise(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptBlobs(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptNoise(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptSinePlasma(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptWorms(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptPattern(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptPoints(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptFractalPlasma(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptTrees(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptFibers(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }

}  // namespace calv
