// Exports: Utilities.
#include <cstdlib>
#include <cstring>

#include "api/calvcore.h"
#include "core/convert.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "platform/x11_screen.h"

using namespace calv;

extern "C" {

// A negative size gives null. A size of 0 reaches malloc, which may return null or a unique
// pointer.
void* CVX_Alloc(int32_t size) { return size < 0 ? nullptr : std::malloc(std::size_t(size)); }

void CVX_Free(void* block) { std::free(block); }

void CVX_Memcpy(void* dst, const void* src, int32_t count) {
    // Nothing is copied when either pointer is null or the count is 0 or less. The two blocks must
    // not overlap.
    if (dst && src && count > 0) std::memcpy(dst, src, std::size_t(count));
}

// Returns its argument unchanged.
intptr_t BankAdrs(intptr_t value) { return value; }

void CVX_SetStartDir(const char* path) {
    ProcessState& p = GlobalEngine().process;
    // The path is copied only if it and its terminator fit. A longer path leaves the previous
    // startDir as it was.
    if (path && std::strlen(path) < sizeof p.startDir) std::strcpy(p.startDir, path);
}

void CVX_SetRandomSeed(int32_t seed) {
    Engine& e = GlobalEngine();
    e.process.randomSeed = uint32_t(seed);
    // The seed is stored and the brush generator is reseeded, so the same seed gives the same
    // sequence.
    e.brush.random.seed(e.process.randomSeed);
}

// A no-op that always returns 0, as does RedrawWindow below.
int32_t CVX_SetWindowRedraw(void*, int32_t) { return 0; }

int32_t CVX_RedrawWindow(void*) { return 0; }

int32_t CVX_IsDisplayChanged(void) {
    ProcessState& p = GlobalEngine().process;
    // Screen-change notices that arrived since the last call are taken now.
    const bool changed = p.displayChanged || platform::TakeDisplayChanges();
    // The flag is cleared after reading, so each change is reported only once.
    p.displayChanged = false;
    return changed ? 1 : 0;
}

}  // extern "C"
