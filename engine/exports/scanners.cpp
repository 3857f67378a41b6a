// Exports: Scanners (through SANE; no dialogs).
#include "api/calvcore.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "io/scanning.h"
#include "io/system_queries.h"

using namespace calv;

extern "C" {

int32_t CVX_IsTwain(void) {
    // Each scanner export runs inside Guarded with its own failure text and 0 as the fallback
    // result. A true result from the scanner call becomes 1, and false becomes 0.
    return Guarded(GlobalEngine(), "IsTwain Excpt", 0, [] { return IsScannerThere() ? 1 : 0; });
}

int32_t CVX_TwainSelectSource(void) {
    Engine& e = GlobalEngine();
    // Selecting and acquiring both work on the engine's transfer state.
    return Guarded(e, "TwainSelectSource Excpt", 0, [&] { return SelectScanner(e.transfer) ? 1 : 0; });
}

int32_t CVX_TwainAcquire(void) {
    Engine& e = GlobalEngine();
    return Guarded(e, "TwainAcquire Excpt", 0, [&] { return AcquireScan(e.transfer) ? 1 : 0; });
}

}  // extern "C"
