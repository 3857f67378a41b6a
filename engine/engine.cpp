/*
 * Holds the one engine the exports drive and the steps that join subsystems. GlobalEngine builds
 * it on first use and installs its worker pool once. Layer selection, layer creation and Lua
 * filter runs each call into one subsystem and turn its failure into the last-error text through
 * SetLastError, which truncates to fit the buffer.
 */
#include "engine/engine.h"

#include <array>
#include <cstring>

#include "core/pixel.h"

namespace calv {

Engine& GlobalEngine() {
    static Engine engine;
    // The comma expression ties installation to the one-time initialisation of a static bool, so
    // the pool is installed once, on the first call, after the engine is built.
    static const bool installed = (InstallWorkerPool(&engine.workers), true);
    (void)installed;
    return engine;
}

void SelectLayer(Engine& engine, int32_t slot) {
    TextureChange texture = TextureChange::none;
    // The undo back buffer is saved only when SetLayer succeeds.
    if (SetLayer(engine.canvas, engine.layers, engine.mask, slot, &texture))
        SaveUndoBackBuffer(engine.history, UndoTargetOf(engine), slot);
    // Runs whether or not the layer changed; texture stays none unless SetLayer sets it.
    ReportTexture(engine, texture);
}

bool CreateLayerTakingUndo(Engine& engine, int32_t slot, int32_t width, int32_t height) {
    HistoryState& history = engine.history;
    // The callback lets CreateLayer free old undo steps, asking for kb kilobytes.
    if (CreateLayer(engine.layers, slot, width, height, [&](int64_t kb) { return ReduceUndo(history, kb); }))
        return true;
    // The error text is set only when the size fitted the slot, so a request LayerFits refuses
    // fails quietly.
    if (LayerFits(slot, width, height)) SetLastError(engine.process, "CreateLayer Excpt");
    return false;
}

void ReportTexture(Engine& engine, TextureChange change) {
    if (change == TextureChange::failed) SetLastError(engine.process, "CreateTexture Excpt");
}

void RunLuaFilterStep(Engine& engine, const LuaFilterArgs& args) {
    // The script sees the colours as 8-bit components.
    const auto eightBit = [](const RGBA64& c) {
        return std::array<uint8_t, 3>{Narrow16(c.r), Narrow16(c.g), Narrow16(c.b)};
    };
    LuaFilterSetup setup;
    const BrushSettings& brush = engine.brush.settings;
    setup.colour = eightBit(brush.colour);
    for (size_t i = 0; i < 4; ++i) setup.banks[i] = eightBit(brush.banks[i]);
    setup.startDir = engine.process.startDir;
    const LuaFilterOutcome outcome = RunLuaFilter(EffectTargetOf(engine), engine.script, args, setup);
    // A script that did not run leaves the last error alone.
    if (outcome.ran && !outcome.succeeded) SetLastError(engine.process, outcome.error.c_str());
}

void SetLastError(ProcessState& process, const char* text) {
    if (!text) text = "";
    // At most 511 characters are copied; a 600-character text keeps its first 511, and the next
    // line ends it since strncpy then writes no terminator.
    std::strncpy(process.lastError, text, sizeof process.lastError - 1);
    process.lastError[sizeof process.lastError - 1] = '\0';
}

}  // namespace calv
