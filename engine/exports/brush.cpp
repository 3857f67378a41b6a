// Exports: Brush: colours 16-bit unless said; 8-bit setters store v x 256.
#include <algorithm>

#include "api/calvcore.h"
#include "brush/dab.h"
#include "brush/settings.h"
#include "brush/tip.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"

using namespace calv;

namespace {

// Takes the area a dab reports into the undo area, edges as they are (right and bottom
// exclusive): also for a dab that laid nothing or missed the canvas.
void GrowUndoArea(HistoryState& h, const ClippedRect& dab) {
    // The area only ever grows: with an undo area of (10,10)-(50,50) and a dab reported at x=40,
    // y=5, width 20, height 10, it becomes (10,5)-(60,50).
    h.undoLeft = std::min(h.undoLeft, dab.x);
    h.undoTop = std::min(h.undoTop, dab.y);
    h.undoRight = std::max(h.undoRight, dab.x + dab.width);
    h.undoBottom = std::max(h.undoBottom, dab.y + dab.height);
}

}  // namespace

extern "C" {

void CVX_SetColor(int32_t r, int32_t g, int32_t b) { SetColour(GlobalBrushSettings(), r, g, b); }

void CVX_SetColor16(int32_t r, int32_t g, int32_t b) { SetColour16(GlobalBrushSettings(), r, g, b); }

void CVX_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                       int32_t b2, int32_t r3, int32_t g3, int32_t b3) {
    // The four banks go on as one array of twelve values, red, green and blue for bank 0 first,
    // then banks 1 to 3 in turn.
    const int32_t rgb[12] = {r0, g0, b0, r1, g1, b1, r2, g2, b2, r3, g3, b3};
    SetColourBanks(GlobalBrushSettings(), rgb);
}

void CVX_SetSize(int32_t size) { SetSize(GlobalBrushSettings(), size); }

void CVX_SetScaleSize(int32_t size) { SetScaleSize(GlobalBrushSettings(), size); }

// Stored as given, with no range applied here.
void CVX_SetShapeBlur(int32_t blur) { GlobalBrushSettings().shapeBlur = blur; }

// The percentage is held to 0..100 before SetAlpha sees it: 150 becomes 100 and -5 becomes 0.
void CVX_SetAlpha(int32_t percent) { SetAlpha(GlobalBrushSettings(), Bounded(percent, 0, 100)); }

// Grit values are bytes: a density below 0 or above 256 lays what 0 or 256 lay.
void CVX_SetDensity(int32_t density) { GlobalBrushSettings().densityLimit = Bounded(density, 0, 256) - 1; }

void CVX_SetColorVary(int32_t vary) { GlobalBrushSettings().colourVary = vary; }

// SetPixColourVary works from the canvas and the engine's shared random seed. A false result only
// leaves the failure text, since the export returns nothing to the host.
void CVX_SetPixColorVary(int32_t vary) {
    Engine& e = GlobalEngine();
    if (!SetPixColourVary(e.brush, e.canvas, e.process.randomSeed, vary))
        SetLastError(e.process, "MakeRandArrayByte Excpt");
}

// Same pattern as the colour variance setter, with the luminance variant and the same failure
// text.
void CVX_SetPixLumVary(int32_t vary) {
    Engine& e = GlobalEngine();
    if (!SetPixLumVary(e.brush, e.canvas, e.process.randomSeed, vary))
        SetLastError(e.process, "MakeRandArrayByte Excpt");
}

// The inverse is updated only for a strength above 0: 64 gives 192. A strength of 0 or below
// leaves the earlier inverse as it was.
void CVX_SetBlendStrength(int32_t strength) {
    GlobalBrushSettings().blendStrength = strength;
    if (strength > 0) GlobalBrushSettings().blendStrengthInv = 256 - strength;
}

void CVX_SetBlendPrimaryColorStrength(int32_t strength) {
    // Same rule as the blend strength: the inverse follows only a positive strength, so 100 gives
    // 156.
    GlobalBrushSettings().primaryColourStrength = strength;
    if (strength > 0) GlobalBrushSettings().primaryColourStrengthInv = 256 - strength;
}

void CVX_SetBlendRemix(int32_t flag) { GlobalBrushSettings().blendRemix = FlagSet(flag); }

// The amount is held to 0..256 (300 becomes 256). The kind is passed on unchecked.
void CVX_SetMixMode(int32_t kind, int32_t amount) { SetMixMode(GlobalBrushSettings(), kind, Bounded(amount, 0, 256)); }

void CVX_SetImageBrushMode(int32_t flag) { GlobalBrushSettings().imageBrushMode = flag; }

void CVX_SetSolidBrushMode(int32_t flag) { GlobalBrushSettings().solidBrushMode = flag; }

void CVX_SetRotateBrushMode(int32_t flag, int32_t degrees) { SetRotateBrushMode(GlobalBrushSettings(), flag, degrees); }

void CVX_SetAlphaLocked(int32_t flag) { GlobalBrushSettings().alphaLocked = flag; }

void CVX_SetColorLocked(int32_t flag) { GlobalBrushSettings().colourLocked = flag; }

void CVX_SetBlobLocked(int32_t flag) { GlobalBrushSettings().blobLocked = flag; }

void CVX_SetAlphaLevel(int32_t level) { GlobalBrushSettings().alphaLevel = level; }

// This setter and the next two only turn their flag on; no export in this file turns any of them
// off.
void CVX_TempDisableBlend(void) { GlobalBrushSettings().blendDisabledOnce = true; }

void CVX_SetMaskMakerOn(void) { GlobalBrushSettings().maskMakerOn = true; }

void CVX_SetEraseModeOn(void) { GlobalBrushSettings().eraseModeOn = true; }

// The count is decremented with no lower bound here.
void CVX_DecDrawingLength(void) { --GlobalBrushSettings().drawingLengthLeft; }

void CVX_SetTool(float tipScale, int32_t gritSize, int32_t gritBlockThreshold, int32_t gritCellThreshold,
                 int32_t softness, int32_t colourVary, int32_t drawingLength, int32_t blendStrength,
                 int32_t primaryColourStrength, int32_t blendRemix, int32_t, int32_t invertShape, int32_t,
                 const char* gritSource, const char* shapeSource, int32_t shapeAngle) {
    Engine& e = GlobalEngine();
    // The tip scale is a fraction 0..1 of full strength: beyond it a tip value leaves the
    // 16-bit range. NaN counts as 0.
    tipScale = tipScale > 0 ? std::min(tipScale, 1.0f) : 0.0f;
    Guarded(e, "SetTool Excpt", [&] {
        // The two unnamed int parameters are ignored. Softness goes through ByteArg, blendRemix
        // and invertShape become flags, and the rest pass through as given. Any failure inside
        // leaves "SetTool Excpt".
        SetTool(e.brush, e.canvas, e.process.randomSeed,
                {tipScale, gritSize, gritBlockThreshold, gritCellThreshold, ByteArg(softness), colourVary,
                 drawingLength, blendStrength, primaryColourStrength, FlagSet(blendRemix), FlagSet(invertShape),
                 gritSource, shapeSource, shapeAngle});
    });
}

void CVX_SetBrushShape(const char* source, int32_t angle) {
    Engine& e = GlobalEngine();
    // This export and the _ORIGINAL one differ only in the last argument to SetBrushShape: true
    // here, false there.
    Guarded(e, "SetBrushShape Excpt", [&] { SetBrushShape(e.brush, source, angle, true); });
}

void CVX_SetBrushShape_ORIGINAL(const char* source, int32_t angle) {
    Engine& e = GlobalEngine();
    Guarded(e, "SetBrushShape Excpt", [&] { SetBrushShape(e.brush, source, angle, false); });
}

int32_t CVX_DrawDabGrit(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    Engine& e = GlobalEngine();
    // The dab's colour (the high bytes) becomes the brush colour, which the mask dab, the
    // blend buffer and the effects paint with afterwards.
    const RGBA64 colour{uint16_t(r & 65280), uint16_t(g & 65280), uint16_t(b & 65280), kFullAlpha16};
    // Stored before drawing so that later mask dabs reuse it. For example, r = 0x12AB keeps only
    // 0x1200, and alpha is always full.
    e.brush.settings.colour = colour;
    // DabCentre maps each coordinate. The rectangle the dab reports widens the undo area, and the
    // export always returns 0.
    GrowUndoArea(e.history, DrawDabGrit(BrushTargetOf(e), DabCentre(x), DabCentre(y), colour));
    return 0;
}

int32_t CVX_DrawDabGritMask(int32_t x, int32_t y) {
    Engine& e = GlobalEngine();
    // Paints with whatever colour is stored in the settings, so it follows the last
    // CVX_DrawDabGrit or colour setter.
    GrowUndoArea(e.history, DrawDabGritMask(BrushTargetOf(e), DabCentre(x), DabCentre(y), e.brush.settings.colour));
    return 0;
}

}  // extern "C"
