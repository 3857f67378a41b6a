// Exports: Undo and redo: steps hold the changed rectangle of a layer and of the mask.
#include "api/calvcore.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "history/history.h"

using namespace calv;

namespace {

HistoryState& history() { return globalEngine().history; }

}  // namespace

extern "C" {

int32_t CVX_SetUndoLevels(int32_t levels) {
    Engine& e = globalEngine();
    return guarded(e, "ClearUndo Excpt", 0, [&] { return SetUndoLevels(e.history, undoTarget(e), levels); });
}

void CVX_SetUndoMB(int32_t megabytes) { SetUndoMB(history(), globalEngine().canvas, megabytes); }

int32_t CVX_GetTotalUndoMemory(void) { return GetTotalUndoMemory(history(), globalEngine().canvas); }

int32_t CVX_GetCurrentUndoMemory(void) { return history().undoMemoryKB / 1024; }

void CVX_PauseUndo(void) { history().paused = true; }

void CVX_ResumeUndo(void) { history().paused = false; }

int32_t CVX_CanUndo(void) { return CanUndoStep(history()) ? 1 : 0; }

int32_t CVX_CanRedo(void) { return history().redoCount > 0 ? 1 : 0; }

int32_t CVX_GetRedoCount(void) { return history().redoCount; }

int32_t CVX_GetUndoCount(void) { return GetUndoCount(history()); }

void CVX_SaveUndoBackBuffer(int32_t slot) {
    Engine& e = globalEngine();
    SaveUndoBackBuffer(e.history, undoTarget(e), slot);
}

void CVX_SaveUndoBuffer(int32_t saveColour, int32_t saveMask) {
    Engine& e = globalEngine();
    guarded(e, "SaveUndoBuf Excpt", [&] {
        if (!SaveUndoBuffer(e.history, undoTarget(e), flagSet(saveColour), flagSet(saveMask)))
            setLastError(e.process, "SaveUndoBuf Excpt");
    });
}

void CVX_Undo(void) {
    Engine& e = globalEngine();
    ReportTexture(e, Undo(e.history, undoTarget(e)));
}

void CVX_Redo(void) {
    Engine& e = globalEngine();
    ReportTexture(e, Redo(e.history, undoTarget(e)));
}

void CVX_ClearUndo(void) {
    Engine& e = globalEngine();
    guarded(e, "ClearUndo Excpt", [&] { ClearUndo(e.history, undoTarget(e)); });
}

int32_t CVX_ReduceUndo(int32_t amount) {
    Engine& e = globalEngine();
    return guarded(e, "RemoveAdandonedUndo Excpt", 0, [&] { return int32_t(ReduceUndo(e.history, amount)); });
}

}  // extern "C"
