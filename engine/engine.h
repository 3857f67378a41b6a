// The engine: one state struct per subsystem, aggregated. Internal functions take the
// part they need by reference; only the exports reach the process-wide instance.
#pragma once
#include <cstdint>

#include "brush/brush_state.h"
#include "brush/brush_target.h"
#include "brush/tablet.h"
#include "core/canvas_state.h"
#include "core/worker_pool.h"
#include "effects/effect_call.h"
#include "effects/effects_state.h"
#include "history/history.h"
#include "history/history_state.h"
#include "io/io_state.h"
#include "io/media_state.h"
#include "layers/layer_state.h"
#include "layers/layer_table.h"
#include "mask/mask_state.h"
#include "script/lua_filter.h"
#include "script/script_state.h"

namespace calv {

struct ProcessState {
    char lastError[512] = {};
    char startDir[1024] = {};
    uint32_t randomSeed = 0;
    bool displayChanged = false;
    char systemDir[260] = {};  // the text CVX_GetDirInfo hands out
};

struct Engine {
    CanvasState canvas;
    LayerState layers;
    ViewState view;
    BrushState brush;
    TabletState tablet;
    MaskState mask;
    HistoryState history;
    EffectsState effects;
    TransferState transfer;
    MediaState media;
    ScriptState script;
    ProcessState process;
    WorkerPool workers;  // whole-picture work splits its rows over these
};

// The instance the exports drive; its worker pool is the one installed for row work.
Engine& GlobalEngine();

void SetLastError(ProcessState& process, const char* text);

// The parts of the engine each subsystem works on.
inline UndoTarget UndoTargetOf(Engine& e) { return {e.canvas, e.layers, e.mask}; }
inline BrushTarget BrushTargetOf(Engine& e) { return {e.canvas, e.brush, e.layers, e.mask}; }
inline EffectTarget EffectTargetOf(Engine& e) {
    return {e.canvas, e.effects, e.layers, e.mask, e.brush.settings.colour, e.process.randomSeed};
}

// Steps that span subsystems, composed here so that no subsystem reaches for another.
// Makes `slot` the current layer and copies it and the mask into the under-layer.
void SelectLayer(Engine& engine, int32_t slot);
// A layer whose pixels may come out of old undo steps when memory runs short; false (the
// last-error text set) when none could be had.
bool CreateLayerTakingUndo(Engine& engine, int32_t slot, int32_t width, int32_t height);
// Reports a paper texture that could not be rebuilt.
void ReportTexture(Engine& engine, TextureChange change);
// Runs a Lua filter script over the effect work images with the brush's colours and the
// start folder; a script's failure becomes the last-error text.
void RunLuaFilterStep(Engine& engine, const LuaFilterArgs& args);

// Runs `body`; any exception becomes the last-error text `failureText` and the result
// `onFailure`. Nothing done before the failure is undone.
template <class R, class F>
R Guarded(Engine& engine, const char* failureText, R onFailure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        SetLastError(engine.process, failureText);
        return onFailure;
    }
}
template <class F>
void Guarded(Engine& engine, const char* failureText, F&& body) noexcept {
    try {
        body();
    } catch (...) {
        SetLastError(engine.process, failureText);
    }
}

}  // namespace calv
