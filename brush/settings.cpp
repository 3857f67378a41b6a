/*
 * Setters that write a tool's brush settings, each deriving its helper fields from the value it
 * stores. The variation setters also build random tables, and SetTool stores a whole tool. SetTool
 * reseeds the generator before grit and shape are built, so anything they draw from it follows
 * from the seed.
 */
#include "brush/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/tip.h"

namespace calv {
namespace {

// Only the low 8 bits of v are kept before widening: 300 reads as 44.
uint16_t ByteChannel(int32_t v) { return Widen8(uint8_t(v)); }

}  // namespace

void SetColour(BrushSettings& b, int32_t r, int32_t g, int32_t bl) {
    b.colour = {ByteChannel(r), ByteChannel(g), ByteChannel(bl), kFullAlpha16};
}

void SetColour16(BrushSettings& b, int32_t r, int32_t g, int32_t bl) {
    b.colour = {uint16_t(r), uint16_t(g), uint16_t(bl), kFullAlpha16};
}

// Bank k takes the triple rgb[3k], rgb[3k + 1], rgb[3k + 2], always at full alpha.
void SetColourBanks(BrushSettings& b, const int32_t rgb[12]) {
    for (int k = 0; k < 4; ++k)
        b.banks[size_t(k)] = {ByteChannel(rgb[k * 3]), ByteChannel(rgb[k * 3 + 1]), ByteChannel(rgb[k * 3 + 2]),
                              kFullAlpha16};
}

void SetSize(BrushSettings& b, int32_t n) {
    // The scale map bounds the size; a size beyond the canvas's largest brush is left to
    // the dab, which lays nothing with it, so the setter may come before the canvas.
    n = std::min(n, kMaxTipSide);
    b.size = n;
    b.scaleSize = n;
    // The map is the identity, k to k; a size of 0 or less leaves the map untouched.
    for (int32_t k = 0; k < n; ++k) b.scaleMap[size_t(k)] = k;
}

void SetScaleSize(BrushSettings& b, int32_t n) {
    // Clamped to 1 .. min(size, kMaxTipSide - 1), so the map never samples past the brush.
    n = std::min({std::max(n, 1), std::max(b.size, 1), kMaxTipSide - 1});
    b.scaleSize = n;
    // Each entry samples the middle of its share of the size: for size 10 and n 4, q is 2.5, v
    // runs 1.25, 3.75, 6.25, 8.75, and the map is 1, 3, 6, 8.
    const double q = double(b.size) / n;
    const float step = float(q);
    double v = q * 0.5;
    for (int32_t k = 0; k < n; ++k) {
        b.scaleMap[size_t(k)] = int32_t(v);
        v += step;
    }
}

void SetAlpha(BrushSettings& b, int32_t percent) {
    b.alpha = percent;
    // A percentage scaled to 0..128 and truncated: 100 gives 128, 50 gives 64.
    b.alphaScaled = int32_t(percent * 1.28);
}

bool SetPixColourVary(BrushState& brush, const CanvasState& canvas, uint32_t seed, int32_t v) {
    brush.settings.pixColourVary = v;
    // A v of 0 or less builds nothing and reports success; otherwise the table gets three bytes
    // per pixel of the canvas's largest brush.
    return v <= 0 || MakeRandArrayByte(brush.random, seed, brush.pixColourVaryTable, 1000, 3 * canvas.maxBrushSize);
}

bool SetPixLumVary(BrushState& brush, const CanvasState& canvas, uint32_t seed, int32_t v) {
    brush.settings.pixLumVary = v;
    return v <= 0 || MakeRandArrayByte(brush.random, seed, brush.pixLumVaryTable, 256, 3 * canvas.maxBrushSize);
}

void SetMixMode(BrushSettings& b, int32_t kind, int32_t amount) {
    b.mixMode = kind;
    b.mixAmount = amount;
    b.mixAmountInv = 256 - amount;
    // The shift runs about -16 to 16, truncated toward zero: an amount of 127 gives 0, 255 gives
    // 16 and 0 gives -16.
    b.mixShift = int32_t((amount - 127) * (1.0 / 127) * 16);
}

void SetRotateBrushMode(BrushSettings& b, int32_t flag, int32_t degrees) {
    b.rotateBrushMode = flag;
    b.rotateAngle = degrees;
    // Degrees times 1/180 times an approximate pi, giving radians.
    b.rotateRadians = float(degrees * 0.005555555555555556 * 3.14159);
    b.rotateSin = std::sin(b.rotateRadians);
    b.rotateCos = std::cos(b.rotateRadians);
}

void SetTool(BrushState& brush, const CanvasState& canvas, uint32_t seed, const ToolChoice& t) {
    BrushSettings& b = brush.settings;
    brush.random.seed(seed);
    b.tipScale = t.tipScale;
    b.gritSize = std::max(t.gritSize, 0);  // a negative block side would never end a row
    b.gritBlockThreshold = t.gritBlockThreshold;
    b.gritCellThreshold = t.gritCellThreshold;
    b.softness = t.softness;
    b.colourVary = t.colourVary;
    b.drawingLength = t.drawingLength;
    b.blendStrength = t.blendStrength;
    b.primaryColourStrength = t.primaryColourStrength;
    b.blendRemix = t.blendRemix;
    b.invertShape = t.invertShape;
    b.shapeAngle = t.shapeAngle;
    b.mixMode = kMixNormal;
    if (b.gritSize != 0) BuildGrit(brush, canvas);
    // A grit source is loaded only when its name is longer than one character.
    if (t.gritSource && std::strlen(t.gritSource) > 1) LoadGritSource(brush, canvas, t.gritSource);
    SetBrushShape(brush, t.shapeSource, t.shapeAngle, true);
    // The inverse strengths are recomputed only for positive strengths; a zero or negative
    // strength leaves the previous inverse in place.
    if (b.blendStrength > 0) b.blendStrengthInv = 256 - b.blendStrength;
    if (b.primaryColourStrength > 0) b.primaryColourStrengthInv = 256 - b.primaryColourStrength;
    b.blendDisabledOnce = b.maskMakerOn = b.eraseModeOn = false;
}

}  // namespace calv
