#include "imaging/numbered_effect_families.h"

namespace calv {

// Not yet built: each reports that it could not run, so callers keep their picture.
bool scriptEdge(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptEmboss(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptMaximum(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptMinimum(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptBump(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }
bool scriptColorize(const ScriptSlots&, uint8_t*, int32_t, int32_t) { return false; }

}  // namespace calv
