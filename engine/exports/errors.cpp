// Exports: Errors.
#include "api/calvcore.h"
#include "engine/engine.h"
#include "engine/exports/support.h"

using namespace calv;

extern "C" {

// The text goes into the engine's process state, where every export's failure text is kept.
void CVX_SetLastError(const char* text) { SetLastError(GlobalEngine().process, text); }

// Hands back the stored text as the engine holds it.
const char* CVX_GetLastError(void) { return GlobalEngine().process.lastError; }

}  // extern "C"
