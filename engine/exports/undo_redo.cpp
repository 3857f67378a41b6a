// Exports: Undo and redo: steps hold the changed rectangle of a layer and of the mask.
#include "api/calvcore.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "history/history.h"

using namespace calv;

namespace {

// A shortcut to the engine's history state, used by the exports that need nothing else.
HistoryState& History() { return GlobalEngine().history; }

}  // namespace

extern "C" {

int32_t CVX_SetUndoLevels(int32_t levels) {
    Engine& e = GlobalEngine();
    // Returns 0 if Guarded does not let the call finish.
    return Guarded(e, "ClearUndo Excpt", 0, [&] { return SetUndoLevels(e.history, UndoTargetOf(e), levels); });
}

void CVX_SetUndoMB(int32_t megabytes) { SetUndoMB(History(), GlobalEngine().canvas, megabytes); }

int32_t CVX_GetTotalUndoMemory(void) { return GetTotalUndoMemory(History(), GlobalEngine().canvas); }

// Kilobytes are truncated to megabytes, so 1535 KB reports as 1.
int32_t CVX_GetCurrentUndoMemory(void) { return History().undoMemoryKB / 1024; }

// This is a single flag, not a count: two pauses followed by one resume leave undo running.
void CVX_PauseUndo(void) { History().paused = true; }

void CVX_ResumeUndo(void) { History().paused = false; }

// CanUndo asks CanUndoStep, whereas CanRedo only checks redoCount.
int32_t CVX_CanUndo(void) { return CanUndoStep(History()) ? 1 : 0; }

int32_t CVX_CanRedo(void) { return History().redoCount > 0 ? 1 : 0; }

int32_t CVX_GetRedoCount(void) { return History().redoCount; }

int32_t CVX_GetUndoCount(void) { return GetUndoCount(History()); }

void CVX_SaveUndoBackBuffer(int32_t slot) {
    Engine& e = GlobalEngine();
    SaveUndoBackBuffer(e.history, UndoTargetOf(e), slot);
}

void CVX_SaveUndoBuffer(int32_t saveColour, int32_t saveMask) {
    Engine& e = GlobalEngine();
    Guarded(e, "SaveUndoBuf Excpt", [&] {
        // A false result sets the same text that Guarded is given, so the host sees one message
        // for both.
        if (!SaveUndoBuffer(e.history, UndoTargetOf(e), FlagSet(saveColour), FlagSet(saveMask)))
            SetLastError(e.process, "SaveUndoBuf Excpt");
    });
}

void CVX_Undo(void) {
    Engine& e = GlobalEngine();
    // The result of Undo, and of Redo below, is passed to ReportTexture.
    ReportTexture(e, Undo(e.history, UndoTargetOf(e)));
}

void CVX_Redo(void) {
    Engine& e = GlobalEngine();
    ReportTexture(e, Redo(e.history, UndoTargetOf(e)));
}

void CVX_ClearUndo(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "ClearUndo Excpt", [&] { ClearUndo(e.history, UndoTargetOf(e)); });
}

int32_t CVX_ReduceUndo(int32_t amount) {
    Engine& e = GlobalEngine();
    // ReduceUndo's result is narrowed to int32, with 0 as the fallback.
    return Guarded(e, "RemoveAdandonedUndo Excpt", 0, [&] { return int32_t(ReduceUndo(e.history, amount)); });
}

}  // extern "C"
