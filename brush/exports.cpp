// Exports of the brush engine.
#include <algorithm>

#include "api/calvcore.h"
#include "brush/blend_buffer.h"
#include "brush/dab.h"
#include "brush/image_brush.h"
#include "brush/settings.h"
#include "brush/tablet.h"
#include "brush/spline.h"
#include "brush/tip.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports.h"
#include "mask/texture.h"
#include "platform/tablet.h"

using namespace calv;

namespace {
// Shorthand for the global engine's brush settings, which most setters below write straight into
// with no further checks.
BrushSettings& brush() { return globalEngine().brush.settings; }

// The planes the blend buffer picks paint up from.
PlaneView layerView(int32_t slot) { return layerPlane(globalEngine().layers, slot); }
PlaneView surfaceView() { return surfacePlane(globalEngine().layers); }
// The history's under-layer copy as a plane. Both the UnderLayer and the History blend-buffer
// exports read this same plane.
PlaneView underLayerView() { return viewOf(globalEngine().history.underLayer); }
// A canvas-sized host plane; one the engine cannot use is no plane.
PlaneView hostView(const uint16_t* plane) {
    // The pointer reaches hostPlane only when packedCanvasBuffer reports a valid buffer for it on
    // this canvas. Otherwise null goes in, and the blend buffer gets no plane to pick up from.
    const CanvasState& c = globalEngine().canvas;
    return hostPlane(c, packedCanvasBuffer(c, plane, 8, 2).valid() ? plane : nullptr);
}

// Dab and brush-window centres: far beyond any canvas a position changes nothing, so it is
// held where the tip's extent added to it cannot overflow.
constexpr int32_t kFarOff = 1 << 30;
// Clamps a centre into [-2^30, 2^30]. For example, at(2147483647) gives 1073741824,
// at(-2147483648) gives -1073741824, and at(-5) stays -5.
int32_t at(int32_t v) { return bounded(v, -kFarOff, kFarOff); }

// Every copy export goes through here. The centre is clamped by at() and the int fill flag becomes
// a bool through flagSet before CopyBlendBuffer runs on the engine's brush target. The layer,
// under-layer, history and trace exports leave opaqueFill at its default of 0.
void copyFrom(PlaneView source, int32_t x, int32_t y, int32_t amount, int32_t opaqueFill = 0) {
    CopyBlendBuffer(brushTarget(globalEngine()), at(x), at(y), source, amount, flagSet(opaqueFill));
}
// Same path as copyFrom, for mixing; MixBlendBuffer takes no fill flag.
void mixFrom(PlaneView source, int32_t x, int32_t y, int32_t amount) {
    MixBlendBuffer(brushTarget(globalEngine()), at(x), at(y), source, amount);
}

// Takes the area a dab reports into the undo area, edges as they are (right and bottom
// exclusive): also for a dab that laid nothing or missed the canvas.
void growUndoArea(HistoryState& h, const ClippedRect& dab) {
    // The box only grows, through min and max. For example, an undo area 10..50 wide and a dab
    // with x = 40 and width = 20 gives right = max(50, 60) = 60. A dab that missed still pulls the
    // edges toward its clipped position.
    h.undoLeft = std::min(h.undoLeft, dab.x);
    h.undoTop = std::min(h.undoTop, dab.y);
    h.undoRight = std::max(h.undoRight, dab.x + dab.width);
    h.undoBottom = std::max(h.undoBottom, dab.y + dab.height);
}
}  // namespace

extern "C" {

// A slot without pixels returns null before any work is done. Otherwise guarded runs CreateTexture
// from the canvas, the mask state and that layer's pixels, with null as its fallback value.
uint8_t* CVX_CreateTexture(int32_t slot) {
    Engine& e = globalEngine();
    const Layer* layer = e.layers.withPixels(slot);
    if (!layer) return nullptr;
    return guarded(e, "CreateTexture Excpt", static_cast<uint8_t*>(nullptr),
                   [&] { return CreateTexture(e.canvas, e.mask, layer->pixels()); });
}

void CVX_DeleteTexture(void) { DeleteTexture(globalEngine().mask); }

void CVX_SetColor(int32_t r, int32_t g, int32_t b) { SetColor(brush(), r, g, b); }
void CVX_SetColor16(int32_t r, int32_t g, int32_t b) { SetColor16(brush(), r, g, b); }
void CVX_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                       int32_t b2, int32_t r3, int32_t g3, int32_t b3) {
    // Packs the twelve arguments in argument order as four r, g, b triples, the flat array
    // SetColorBanks takes.
    const int32_t rgb[12] = {r0, g0, b0, r1, g1, b1, r2, g2, b2, r3, g3, b3};
    SetColorBanks(brush(), rgb);
}
void CVX_SetSize(int32_t size) { SetSize(brush(), size); }
void CVX_SetScaleSize(int32_t size) { SetScaleSize(brush(), size); }
void CVX_SetShapeBlur(int32_t blur) { brush().shapeBlur = blur; }
// Out-of-range percentages are clamped before SetAlpha, so 150 becomes 100 and -3 becomes 0.
void CVX_SetAlpha(int32_t percent) { SetAlpha(brush(), bounded(percent, 0, 100)); }
// Grit values are bytes: a density below 0 or above 256 lays what 0 or 256 lay.
void CVX_SetDensity(int32_t density) { brush().densityLimit = bounded(density, 0, 256) - 1; }
void CVX_SetColorVary(int32_t vary) { brush().colorVary = vary; }
void CVX_SetPixColorVary(int32_t vary) {
    Engine& e = globalEngine();
    if (!SetPixColorVary(e.brush, e.canvas, e.process.randomSeed, vary))
        setLastError(e.process, "MakeRandArrayByte Excpt");
}
void CVX_SetPixLumVary(int32_t vary) {
    Engine& e = globalEngine();
    if (!SetPixLumVary(e.brush, e.canvas, e.process.randomSeed, vary))
        setLastError(e.process, "MakeRandArrayByte Excpt");
}
// The complement is taken out of 256: strength 64 gives 192. It is written only for a positive
// strength, so 0 or a negative value leaves the previous complement in place.
void CVX_SetBlendStrength(int32_t strength) {
    brush().blendStrength = strength;
    if (strength > 0) brush().blendStrengthInv = 256 - strength;
}
// Same rule as the blend strength: strength 200 gives a complement of 56, and a value of 0 or less
// keeps the old complement.
void CVX_SetBlendPrimaryColorStrength(int32_t strength) {
    brush().primaryColorStrength = strength;
    if (strength > 0) brush().primaryColorStrengthInv = 256 - strength;
}
void CVX_SetBlendRemix(int32_t flag) { brush().blendRemix = flagSet(flag); }
// The amount is clamped to 0..256 before SetMixMode, so 300 arrives as 256.
void CVX_SetMixMode(int32_t kind, int32_t amount) { SetMixMode(brush(), kind, bounded(amount, 0, 256)); }
void CVX_SetImageBrushMode(int32_t flag) { brush().imageBrushMode = flag; }
void CVX_SetSolidBrushMode(int32_t flag) { brush().solidBrushMode = flag; }
void CVX_SetRotateBrushMode(int32_t flag, int32_t degrees) { SetRotateBrushMode(brush(), flag, degrees); }
void CVX_SetAlphaLocked(int32_t flag) { brush().alphaLocked = flag; }
void CVX_SetColorLocked(int32_t flag) { brush().colorLocked = flag; }
void CVX_SetBlobLocked(int32_t flag) { brush().blobLocked = flag; }
void CVX_SetAlphaLevel(int32_t level) { brush().alphaLevel = level; }
void CVX_TempDisableBlend(void) { brush().blendDisabledOnce = true; }
// While this is set, DrawDabGrit sends its dab to DrawDabGritMask. No export in this file clears
// it.
void CVX_SetMaskMakerOn(void) { brush().maskMakerOn = true; }
void CVX_SetEraseModeOn(void) { brush().eraseModeOn = true; }
// Counts the remaining length down by one per call, with no lower bound here.
void CVX_DecDrawingLength(void) { --brush().drawingLengthLeft; }

// The two unnamed int parameters are accepted and ignored. softness passes through byteArg,
// blendRemix and invertShape become bools through flagSet, and the rest enter SetTool's argument
// struct in order, along with the process's random seed.
void CVX_SetTool(float tipScale, int32_t gritSize, int32_t gritBlockThreshold, int32_t gritCellThreshold,
                 int32_t softness, int32_t colorVary, int32_t drawingLength, int32_t blendStrength,
                 int32_t primaryColorStrength, int32_t blendRemix, int32_t, int32_t invertShape, int32_t,
                 const char* gritSource, const char* shapeSource, int32_t shapeAngle) {
    Engine& e = globalEngine();
    // The tip scale is a fraction 0..1 of full strength: beyond it a tip value leaves the
    // 16-bit range. NaN counts as 0.
    tipScale = tipScale > 0 ? std::min(tipScale, 1.0f) : 0.0f;
    // Any failure inside SetTool is caught by guarded under the label shown.
    guarded(e, "SetTool Excpt", [&] {
        SetTool(e.brush, e.canvas, e.process.randomSeed,
                {tipScale, gritSize, gritBlockThreshold, gritCellThreshold, byteArg(softness), colorVary, drawingLength,
                 blendStrength, primaryColorStrength, flagSet(blendRemix), flagSet(invertShape), gritSource,
                 shapeSource, shapeAngle});
    });
}

// Both shape exports call SetBrushShape with the same source and angle. They differ only in the
// last argument: true here, false in the _ORIGINAL variant.
void CVX_SetBrushShape(const char* source, int32_t angle) {
    Engine& e = globalEngine();
    guarded(e, "SetBrushShape Excpt", [&] { SetBrushShape(e.brush, source, angle, true); });
}

void CVX_SetBrushShape_ORIGINAL(const char* source, int32_t angle) {
    Engine& e = globalEngine();
    guarded(e, "SetBrushShape Excpt", [&] { SetBrushShape(e.brush, source, angle, false); });
}

// Always returns 0. Masking with 65280 keeps each channel's high byte: r = 0x12AB gives 0x1200,
// and r = 300 gives 256. Alpha is set to full even though the dab does not read it.
int32_t CVX_DrawDabGrit(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    Engine& e = globalEngine();
    // The dab's colour (the high bytes) becomes the brush colour, which the mask dab, the
    // blend buffer and the effects paint with afterwards.
    const RGBA64 colour{uint16_t(r & 65280), uint16_t(g & 65280), uint16_t(b & 65280), kFullAlpha16};
    // Stored before the dab is drawn, and the dab leaves it unchanged. So a later
    // CVX_DrawDabGritMask paints with this same colour.
    e.brush.settings.color = colour;
    // The clamped centre goes to the dab. The clipped area the dab returns, empty or not, then
    // widens the undo box.
    growUndoArea(e.history, DrawDabGrit(brushTarget(e), at(x), at(y), colour));
    return 0;
}

// Paints with whatever colour the settings hold now, for example the one the last CVX_DrawDabGrit
// stored. Always returns 0.
int32_t CVX_DrawDabGritMask(int32_t x, int32_t y) {
    Engine& e = globalEngine();
    growUndoArea(e.history, DrawDabGritMask(brushTarget(e), at(x), at(y), e.brush.settings.color));
    return 0;
}

// A host plane that fails the hostView check reaches CopyBlendBuffer as no plane.
void CVX_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount, int32_t opaqueFill) {
    copyFrom(hostView(plane), x, y, amount, opaqueFill);
}
void CVX_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t amount, int32_t opaqueFill) {
    copyFrom(surfaceView(), x, y, amount, opaqueFill);
}
void CVX_CopyBlendBufferLayer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
    copyFrom(layerView(slot), x, y, amount);
}
void CVX_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) { copyFrom(underLayerView(), x, y, amount); }
// Reads the same under-layer plane as CVX_CopyBlendBufferUnderLayer.
void CVX_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t amount) { copyFrom(underLayerView(), x, y, amount); }
void CVX_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t amount) { copyFrom(layerView(kTraceSlot), x, y, amount); }
// The mask copy takes no source plane; CopyBlendBufferMask reads from the brush target itself.
void CVX_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t amount) {
    CopyBlendBufferMask(brushTarget(globalEngine()), at(x), at(y), amount);
}

void CVX_DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount) {
    mixFrom(hostView(plane), x, y, amount);
}
void CVX_MixBlendBufferSurface(int32_t x, int32_t y, int32_t amount) { mixFrom(surfaceView(), x, y, amount); }
void CVX_MixBlendBufferLayer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
    mixFrom(layerView(slot), x, y, amount);
}
void CVX_MixBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) { mixFrom(underLayerView(), x, y, amount); }
void CVX_MixBlendBufferHistory(int32_t x, int32_t y, int32_t amount) { mixFrom(underLayerView(), x, y, amount); }
void CVX_MixBlendBufferTrace(int32_t x, int32_t y, int32_t amount) { mixFrom(layerView(kTraceSlot), x, y, amount); }

// The unnamed sixth argument is ignored. The colour goes to ColorBlendBuffer as given, not cut to
// its high byte as in CVX_DrawDabGrit.
void CVX_DoColorBlendBuffer(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t, int32_t amount) {
    ColorBlendBuffer(brushTarget(globalEngine()), at(x), at(y), r, g, b, amount);
}
void CVX_ClearBlendBuffer(void) { ClearBlendBuffer(globalEngine().brush); }
// Only the last argument is used; the first three are ignored.
void CVX_FillBlendBuffer(int32_t, int32_t, int32_t, int32_t value) { FillBlendBuffer(globalEngine().brush, value); }
void CVX_FilterBlendBuffer(int32_t kind, int32_t level) { FilterBlendBuffer(brushTarget(globalEngine()), kind, level); }

// The window handle is passed on as an integer, and guarded returns 0 as its fallback.
int32_t CVX_InitTablet(void* window) {
    Engine& e = globalEngine();
    return guarded(e, "InitTablet Excpt", 0, [&] {
        return InitTablet(e.tablet, platform::systemTabletSource(), reinterpret_cast<uintptr_t>(window));
    });
}
// Exports that talk to the device take the platform's system tablet source. The per-packet readers
// below take only the stored tablet state and an index.
void CVX_CloseTablet(void) { CloseTablet(globalEngine().tablet, platform::systemTabletSource()); }
void CVX_SetTabletOrigin(void) { SetTabletOrigin(globalEngine().tablet, platform::systemTabletSource()); }
int32_t CVX_ReadTabletPackets(void) { return ReadTabletPackets(globalEngine().tablet, platform::systemTabletSource()); }
void CVX_ResetTabletPressure(void) { ResetTabletPressure(globalEngine().tablet, platform::systemTabletSource()); }
int32_t CVX_ReadTabletPressure(uint32_t index) { return ReadTabletPressure(globalEngine().tablet, index); }
int32_t CVX_ReadRawTabletPressure(uint32_t index) { return ReadRawTabletPressure(globalEngine().tablet, index); }
int32_t CVX_IsPacketInvert(uint32_t index) { return IsPacketInvert(globalEngine().tablet, index); }
// The status value is cast to int32 for the C interface.
int32_t CVX_PacketStatus(uint32_t index) { return static_cast<int32_t>(PacketStatus(globalEngine().tablet, index)); }
int32_t CVX_ReadTabletX(uint32_t index) { return ReadTabletX(globalEngine().tablet, index); }
int32_t CVX_ReadTabletY(uint32_t index) { return ReadTabletY(globalEngine().tablet, index); }
// Each image-brush load uses the canvas's maxBrushSize as its size limit.
void CVX_LoadImageBrush(const char* path) {
    Engine& e = globalEngine();
    guarded(e, "LoadImageBrush Excpt", [&] { LoadImageBrush(e.brush, e.canvas.maxBrushSize, path); });
}
void CVX_LoadImageBrushArray(const char* path) {
    Engine& e = globalEngine();
    guarded(e, "LoadImageBrushArray Excpt", [&] { LoadImageBrushArray(e.brush, e.canvas.maxBrushSize, path); });
}
void CVX_LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height) {
    Engine& e = globalEngine();
    guarded(e, "LoadImageBrushFromRGBA32 Excpt",
            [&] { LoadImageBrushFromRGBA32(e.brush, e.canvas.maxBrushSize, pixels, width, height); });
}
void CVX_SaveImageBrush(const char* path) {
    Engine& e = globalEngine();
    guarded(e, "SaveImageBrush Excpt", [&] { SaveImageBrush(e.brush, path); });
}
void CVX_SizeImageBrush(void) {
    Engine& e = globalEngine();
    guarded(e, "SizeImageBrush Excpt", [&] { SizeImageBrush(e.brush); });
}
void CVX_ColorImageBrush(int32_t r, int32_t g, int32_t b) {
    Engine& e = globalEngine();
    guarded(e, "ColorImageBrush Excpt", [&] { ColorImageBrush(e.brush, r, g, b); });
}
void CVX_FillImageBrush(int32_t r, int32_t g, int32_t b) {
    Engine& e = globalEngine();
    guarded(e, "FillImageBrush Excpt", [&] { FillImageBrush(e.brush, r, g, b); });
}
void CVX_RotateImageBrush(int32_t degrees) {
    Engine& e = globalEngine();
    guarded(e, "RotateImageBrush Excpt", [&] { RotateImageBrush(e.brush, degrees); });
}
// This export wraps CopyFromImageBrush, which sizes the picture first; guarded catches failures
// from both steps.
void CVX_CopyFromImageBrush(int32_t percent) {
    Engine& e = globalEngine();
    guarded(e, "SizeImageBrush Excpt", [&] { CopyFromImageBrush(e.brush, percent); });
}
// Unlike its neighbours, this export runs without guarded.
void CVX_CopyFromImageBrushRotate(int32_t percent) { CopyFromImageBrushRotate(globalEngine().brush, percent); }
void CVX_CopyFromImageBrushArray(float position) {
    Engine& e = globalEngine();
    guarded(e, "CopyFromImageBrushArray Excpt", [&] { CopyFromImageBrushArray(e.brush, position); });
}
void CVX_CopyToImageBrush(void) {
    Engine& e = globalEngine();
    guarded(e, "CopyToImageBrush Excpt", [&] { CopyToImageBrush(e.brush); });
}

// Coordinates are read as unsigned: only those at 0 and beyond are meaningful.
int32_t CVX_CalcSpline3(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t) {
    // The cast makes a negative coordinate large: -1 is read as 4294967295.0. The seventh argument
    // is ignored, and the call always returns 1.
    auto c = [](int32_t v) { return double(uint32_t(v)); };
    CalcSpline3(globalEngine().brush.spline, {c(x1), c(x2), c(x3)}, {c(y1), c(y2), c(y3)});
    return 1;
}
int32_t CVX_GetSplinePointCount(void) { return globalEngine().brush.spline.count; }
// The index is passed on as unsigned, so -1 arrives as 4294967295.
int32_t CVX_GetSplinePointX(int32_t index) { return SplinePointX(globalEngine().brush.spline, uint32_t(index)); }
int32_t CVX_GetSplinePointY(int32_t index) { return SplinePointY(globalEngine().brush.spline, uint32_t(index)); }

}  // extern "C"
