#include "engine/engine.h"

#include <cstring>

namespace calv {

Engine& globalEngine() {
    static Engine engine;
    static const bool installed = (installWorkerPool(&engine.workers), true);
    (void)installed;
    return engine;
}

void SelectLayer(Engine& engine, int32_t slot) {
    TextureChange texture = TextureChange::none;
    if (SetLayer(engine.canvas, engine.layers, engine.mask, slot, &texture))
        SaveUndoBackBuffer(engine.history, undoTarget(engine), slot);
    ReportTexture(engine, texture);
}

bool CreateLayerTakingUndo(Engine& engine, int32_t slot, int32_t width, int32_t height) {
    HistoryState& history = engine.history;
    if (CreateLayer(engine.layers, slot, width, height, [&](int64_t kb) { return ReduceUndo(history, kb); }))
        return true;
    if (layerFits(slot, width, height)) setLastError(engine.process, "CreateLayer Excpt");
    return false;
}

void ReportTexture(Engine& engine, TextureChange change) {
    if (change == TextureChange::failed) setLastError(engine.process, "CreateTexture Excpt");
}

void setLastError(ProcessState& process, const char* text) {
    if (!text) text = "";
    std::strncpy(process.lastError, text, sizeof process.lastError - 1);
    process.lastError[sizeof process.lastError - 1] = '\0';
}

}  // namespace calv
