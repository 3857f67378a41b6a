// Exports: System queries.
#include "api/calvcore.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "io/system_queries.h"

using namespace calv;

extern "C" {

// The window metrics are fixed constants and are not read from the window system.
uint32_t CVX_GetWindowBackgroundColor(void) { return kWindowBackgroundColour; }

uint32_t CVX_GetWindowTextColor(void) { return kWindowTextColour; }

int32_t CVX_GetWindowCaptionSize(void) { return kWindowCaptionSize; }

int32_t CVX_GetWindowSmallCaptionSize(void) { return kWindowSmallCaptionSize; }

int32_t CVX_GetWindowFixedFrameSize(void) { return kWindowFixedFrameSize; }

// Each memory figure is reported in mebibytes through MemoryMebibytes.
int32_t CVX_GetTotalPhyMemory(void) { return MemoryMebibytes(MemoryFigure::PhysicalTotal); }

int32_t CVX_GetAvailPhyMemory(void) { return MemoryMebibytes(MemoryFigure::PhysicalAvailable); }

int32_t CVX_GetTotalPgMemory(void) { return MemoryMebibytes(MemoryFigure::PageFileTotal); }

int32_t CVX_GetAvailPgMemory(void) { return MemoryMebibytes(MemoryFigure::PageFileAvailable); }

int32_t CVX_GetTotalVirMemory(void) { return MemoryMebibytes(MemoryFigure::VirtualTotal); }

int32_t CVX_GetAvailVirMemory(void) { return MemoryMebibytes(MemoryFigure::VirtualAvailable); }

const char* CVX_GetDirInfo(void) {
    ProcessState& p = GlobalEngine().process;
    // SystemDirectory fills the process state's systemDir buffer and is given its size as the
    // limit.
    return SystemDirectory(p.systemDir, sizeof p.systemDir);
}

// Returns 1 when the rename succeeds and 0 otherwise.
int32_t CVX_RenameFile(const char* oldPath, const char* newPath) { return RenameFile(oldPath, newPath) ? 1 : 0; }

}  // extern "C"
