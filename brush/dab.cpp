#include "brush/dab.h"

#include <algorithm>
#include <cmath>

#include "brush/blend_buffer.h"
#include "brush/mix_modes.h"
#include "brush/over_row.h"
#include "mask/grey.h"
#include "mask/weights.h"

namespace calv {
namespace {

constexpr uint32_t kMax = 65535;
constexpr uint32_t kBlobAlpha = 8191;   // the blob lock's "already opaque" threshold
constexpr uint32_t kBlobFloor = 9215;   // the least alpha an erase leaves under the blob lock


// Per-pixel luminance variation: the factor a table byte gives at amount p ...
double LuminanceFactor(uint32_t p, uint8_t byte) { return (128.0 - double(p >> 1) + double(byte % p)) * (1.0 / 256); }

// ... moves each channel towards white (f above one half) or black.
void LuminanceStep(double f, uint32_t& r, uint32_t& g, uint32_t& b) {
    auto one = [&](uint32_t v) -> uint32_t {
        if (f > 0.5) return uint32_t((kMax - v) * ((f - 0.5) * 2) + v);
        return uint32_t(v - v * ((0.5 - f) * 2));
    };
    r = one(r), g = one(g), b = one(b);
}

// Per-pixel colour variation: the offset the table byte gives, centred on 0.
int64_t ColourVaryOffset(uint32_t vary, uint8_t byte) {
    return (int64_t(vary & ~1u) - 2 * int64_t(byte % vary)) * 128;
}

// The lookups for these amounts (0 for an amount not in use).
const VariationLookups& VariationLookupsFor(BrushState& brush, uint32_t colourVary, uint32_t lumVary) {
    VariationLookups& v = brush.variation;
    if (colourVary > 0 && v.colourVary != colourVary) {
        for (uint32_t k = 0; k < 256; ++k) v.colourOffset[k] = ColourVaryOffset(colourVary, uint8_t(k));
        v.colourVary = colourVary;
    }
    if (lumVary > 0 && v.lumVary != lumVary) {
        for (uint32_t k = 0; k < 256; ++k) v.lumFactor[k] = LuminanceFactor(lumVary, uint8_t(k));
        v.lumVary = lumVary;
    }
    return v;
}

// A running read position in a variation table, wrapping at its end.
struct VaryCursor {
    const RandomByteTable* table = nullptr;
    int32_t pos = -1;  // unset at the start of a dab

    bool active() const { return table && table->data && table->length > 0; }
    void startRow(RandomGenerator& random, int32_t n, int32_t scaleSize) {
        if (pos < 0 || pos + scaleSize >= table->length - 1) pos = random.draw() % std::max(n, 1);
        if (pos >= table->length) pos = 0;
    }
    uint8_t next() {
        const uint8_t v = table->data[size_t(pos)];
        if (++pos == table->length) pos = 0;
        return v;
    }
};

// A dab's per-pixel variation: the two table cursors, which of them are in use, and what
// each table byte does. At a row start the colour cursor draws before the luminance one.
struct PixelVariation {
    VaryCursor colourCursor, lumCursor;
    bool colour = false, lum = false;  // in use for this dab
    const VariationLookups* lookups = nullptr;

    explicit PixelVariation(BrushState& brush)
        : colourCursor{&brush.pixColourVaryTable}, lumCursor{&brush.pixLumVaryTable} {
        const uint32_t colourVary = uint32_t(std::max(brush.settings.pixColourVary, 0));
        const uint32_t lumVary = uint32_t(std::max(brush.settings.pixLumVary, 0));
        colour = colourVary > 0 && colourCursor.active();
        lum = lumVary > 0 && lumCursor.active();
        lookups = &VariationLookupsFor(brush, colour ? colourVary : 0, lum ? lumVary : 0);
    }
    bool any() const { return colour || lum; }
    void startRow(RandomGenerator& random, int32_t n, int32_t scaleSize) {
        if (colour) colourCursor.startRow(random, n, scaleSize);
        if (lum) lumCursor.startRow(random, n, scaleSize);
    }
    int64_t nextColourOffset() { return lookups->colourOffset[colourCursor.next()]; }
    double nextLumFactor() { return lookups->lumFactor[lumCursor.next()]; }
};

// The random shift of a whole dab's colour under colour variation (colourVary > 0).
int64_t DrawColourShift(BrushState& brush) {
    const int32_t v = brush.settings.colourVary;
    return int64_t(v / 2 - brush.random.draw() % v) * 256;
}

// The one-dab controls a dab laid into a layer consumes.
void FinishDab(BrushSettings& s) { s.blendDisabledOnce = s.maskMakerOn = s.eraseModeOn = false; }

// A new grit window once the drawing length is used up.
void TakeGritWindow(BrushState& brush, int32_t n) {
    BrushSettings& s = brush.settings;
    if (s.gritSize == 0 || s.drawingLengthLeft >= 1) return;
    RandomGenerator& random = brush.random;
    int32_t k = random.draw() % kBrushWorkBuffers;
    while (k == s.gritBuffer) k = random.draw() % kBrushWorkBuffers;
    s.gritBuffer = k;
    const int32_t row = random.draw() % 25;
    s.gritOffset = row * n + random.draw() % 25;
    s.drawingLengthLeft = s.drawingLength;
}

// ---- Where the dab lies ---------------------------------------------------------------

// The dab's square centred on (x, y), clipped to the canvas: (x, y) its first canvas column
// and row, (srcX, srcY) the dab column and row they are. A dab that misses the canvas keeps
// the edges the clip gives it, with a width or height of 0 or less.
ClippedRect PlaceDab(const BrushSettings& s, const CanvasState& canvas, int32_t x, int32_t y) {
    const int32_t half = s.scaleSize / 2;
    const int32_t x0 = x - half, y0 = y - half;
    const int32_t xs = std::max(x0, 0), ys = std::max(y0, 0);
    const int32_t xe = int32_t(std::min<int64_t>(int64_t(x0) + s.scaleSize, canvas.width));
    const int32_t ye = int32_t(std::min<int64_t>(int64_t(y0) + s.scaleSize, canvas.height));
    ClippedRect d;
    d.srcX = xs - x0, d.srcY = ys - y0;
    d.x = xs, d.y = ys;
    d.width = int32_t(int64_t(xe) - xs), d.height = int32_t(int64_t(ye) - ys);
    return d;
}

// The placed dab cut at the right and bottom edges of a layer smaller than the canvas.
ClippedRect ClipToLayer(ClippedRect d, const Layer& layer) {
    d.width = int32_t(std::min<int64_t>(int64_t(d.x) + d.width, layer.width()) - d.x);
    d.height = int32_t(std::min<int64_t>(int64_t(d.y) + d.height, layer.height()) - d.y);
    return d;
}

// Takes the placed dab into the paint layer's stroke rectangle, edges as they are.
void GrowStroke(DirtyRect& r, const ClippedRect& d) {
    r.left = std::min(r.left, d.x);
    r.top = std::min(r.top, d.y);
    r.right = std::max(r.right, d.x + d.width);
    r.bottom = std::max(r.bottom, d.y + d.height);
}

// The tip, the scale map and the grit window lie inside their planes.
bool TipFits(const BrushState& brush) {
    const BrushSettings& s = brush.settings;
    bool fits = s.size > 0 && s.size <= brush.shapePlane.width() && s.scaleSize <= kMaxTipSide &&
                !brush.workBuffers[0].empty();
    for (int32_t k = 0; fits && k < s.scaleSize; ++k) fits = s.scaleMap[size_t(k)] >= 0 && s.scaleMap[size_t(k)] < s.size;
    return fits;
}

// ---- The coverage of a row -------------------------------------------------------------

// The tip pixel a dab pixel samples.
struct TipSample {
    int32_t row, col;
};

// One canvas row y of a placed dab, ready to lay: for each of its `width` pixels from the
// dab's first column, the coverage (0 where the grit holds the paint back, otherwise the
// tip value after the opacity, the paper texture, a gating mask and the solid mode) and
// the tip pixel it samples. Lives on the stack: a dab allocates nothing.
struct DabRow {
    int32_t y = 0, width = 0;
    bool turned = false;
    int32_t tipRow = 0;                // unturned tips: the tip row of the whole canvas row
    const int32_t* tipCols = nullptr;  // the tip column of each pixel
    uint32_t coverage[kMaxTipSide];
    int32_t turnedRows[kMaxTipSide], turnedCols[kMaxTipSide];  // turned tips only

    TipSample sample(int32_t i) const { return {turned ? turnedRows[i] : tipRow, tipCols[i]}; }
};

// Fills the tip sampling and coverage of canvas row y into `r` (whose width is above 0).
void CoverageRow(const BrushTarget& scene, const ClippedRect& d, int32_t y, DabRow& r) {
    const BrushState& brush = scene.brush;
    const BrushSettings& s = brush.settings;
    const size_t n = size_t(scene.canvas.maxBrushSize);
    const int32_t size = s.size, width = r.width;
    const bool useGrit = s.gritSize != 0;
    const int32_t limit = s.densityLimit;  // grit values above it hold the paint back
    const G8* gritWindow = brush.workBuffers[size_t(s.gritBuffer)].data() + s.gritOffset;
    const G16* tip = brush.shapePlane.data();
    const int32_t t = s.scaleMap[size_t(d.srcY + (y - d.y))];
    const int32_t* cols = s.scaleMap.data() + d.srcX;
    uint32_t* cov = r.coverage;
    r.y = y;
    r.tipRow = t;
    r.tipCols = cols;
    if (!r.turned) {
        const G16* tipRow = tip + size_t(t) * n;
        if (useGrit) {
            const G8* gritRow = gritWindow + size_t(t) * n;
            for (int32_t i = 0; i < width; ++i) cov[i] = int32_t(gritRow[cols[i]]) > limit ? 0 : tipRow[cols[i]];
        } else {
            for (int32_t i = 0; i < width; ++i) cov[i] = tipRow[cols[i]];
        }
    } else {
        const int32_t hs = size / 2;
        for (int32_t i = 0; i < width; ++i) {
            int32_t row = t, col = cols[i];
            const int32_t dx = col - hs, dy = row - hs;
            const int32_t cx = int32_t(s.rotateCos * float(dx) - s.rotateSin * float(dy)) + hs;
            const int32_t cy = int32_t(s.rotateSin * float(dx) + s.rotateCos * float(dy)) + hs;
            if (cx >= 0 && cx < size && cy >= 0 && cy < size) row = cy, col = cx;
            const size_t at = size_t(row) * n + size_t(col);
            cov[i] = useGrit && int32_t(gritWindow[at]) > limit ? 0 : tip[at];
            r.turnedRows[i] = row, r.turnedCols[i] = col;
        }
        r.tipCols = r.turnedCols;
    }
    if (s.alpha < 100) {
        const uint32_t alphaScaled = uint32_t(std::max(s.alphaScaled, 0));
        for (int32_t i = 0; i < width; ++i) cov[i] = (cov[i] * alphaScaled) >> 7;
    }
    if (!scene.mask.texture.empty()) {
        const G8* tex = scene.mask.texture.row(y) + d.x;
        for (int32_t i = 0; i < width; ++i)
            if (tex[i] < 255) cov[i] = (cov[i] * tex[i]) >> 8;
    }
}

// The walk every dab takes over its rows, top to bottom: the per-pixel variation starts
// each row, then a row with pixels on the canvas gets its coverage, weighed by `gate` (a
// gating mask, or null) and made all-or-nothing by the solid mode, and goes to layRow.
template <class LayRow>
void WalkRows(const BrushTarget& scene, const ClippedRect& d, PixelVariation& vary, const Plane<G16>* gate,
              LayRow&& layRow) {
    BrushState& brush = scene.brush;
    const BrushSettings& s = brush.settings;
    const int32_t n = scene.canvas.maxBrushSize;
    const bool solid = s.solidBrushMode != 0;
    DabRow r;
    r.width = d.width;
    r.turned = s.rotateBrushMode == 1;
    for (int32_t y = d.y; y < d.y + d.height; ++y) {
        vary.startRow(brush.random, n, s.scaleSize);  // even for a row with nothing on the canvas
        if (r.width <= 0) continue;
        CoverageRow(scene, d, y, r);
        uint32_t* cov = r.coverage;
        if (gate) {
            const G16* m = gate->row(y) + d.x;
            for (int32_t i = 0; i < r.width; ++i) cov[i] = MaskWeight16(cov[i], m[i]);
        }
        if (solid)
            for (int32_t i = 0; i < r.width; ++i) cov[i] = cov[i] != 0 ? kMax : 0;
        layRow(r);
    }
}

// ---- Laying the rows into a layer ------------------------------------------------------

// A dab's paint: its colour after the whole-dab shift (or the erase's transparent white),
// and what the settings and the target layer make of it.
struct LayerDab {
    uint32_t paint[4] = {0, 0, 0, 0};  // r g b a
    uint32_t pcs = 0;                  // primary colour strength 0..256 ...
    uint32_t pcsPaint[4] = {0, 0, 0, 0};  // ... times the paint
    uint32_t bs = 0;                   // blend strength 0..256
    bool erase = false;
    bool blendActive = false;  // the paint comes from the blend buffer
    bool alphaFixed = false;   // the layer's alpha stays
};

// The dab's colour, shifted as a whole under colour variation (one random draw).
LayerDab DabPaint(BrushState& brush, RGBA64 colour) {
    const BrushSettings& s = brush.settings;
    LayerDab p;
    int64_t c[4] = {colour.r, colour.g, colour.b, kMax};
    if (s.colourVary > 0) {
        const int64_t o = DrawColourShift(brush);
        for (auto& v : c) v = ClampTo16(v + o);
    }
    p.erase = s.eraseModeOn;
    if (p.erase) c[0] = c[1] = c[2] = kMax, c[3] = 0;
    for (int k = 0; k < 4; ++k) p.paint[k] = uint32_t(c[k]);
    p.pcs = uint32_t(std::clamp(s.primaryColourStrength, 0, 256));
    for (int k = 0; k < 4; ++k) p.pcsPaint[k] = p.pcs * p.paint[k];
    p.bs = uint32_t(std::clamp(s.blendStrength, 0, 256));
    return p;
}

// Paint carried in the blend buffer, laid normally and not written back (image brushes):
// each pixel from the buffer pixel its tip pixel samples. The arithmetic of LayMixedRow for
// these settings, without its per-pixel choices.
void LayBufferRow(const BrushState& brush, bool alphaFixed, const DabRow& r, RGBA64* out) {
    const BrushSettings& s = brush.settings;
    const bool imageMode = s.imageBrushMode != 0, levelled = s.alphaLevel > 0;
    const uint32_t level = uint32_t(s.alphaLevel);
    const uint32_t* cov = r.coverage;
    const int32_t* cols = r.tipCols;
    const RGBA64* paintRow = brush.blendBuffer.row(r.tipRow);
    for (int32_t i = 0; i < r.width; ++i) {
        uint32_t w = cov[i];
        if (w == 0) continue;
        const RGBA64 P = paintRow[cols[i]];
        uint32_t Pa = P.a;
        if (imageMode && Pa < kMax) {
            w = (w * Pa) >> 16;
            Pa = kMax;
            if (w == 0) w = 1;
        }
        RGBA64& px = out[i];
        const uint32_t Da = px.a;
        uint32_t Na;
        if (Da == 0) {
            px.r = P.r, px.g = P.g, px.b = P.b;
            Na = (w * Pa) >> 16;
        } else {
            const uint32_t keep = 65536 - w;
            Na = (((keep * Da) >> 8) + ((w * Pa) >> 8)) >> 8;
            if (Pa != 0) {
                px.r = uint16_t((((keep * px.r) >> 8) + ((w * P.r) >> 8)) >> 8);
                px.g = uint16_t((((keep * px.g) >> 8) + ((w * P.g) >> 8)) >> 8);
                px.b = uint16_t((((keep * px.b) >> 8) + ((w * P.b) >> 8)) >> 8);
            }
        }
        if (!alphaFixed) px.a = uint16_t(levelled ? level : Na);
    }
}

// Any paint, pixel by pixel: from the blend buffer or the dab's colour, varied per pixel,
// laid by the mix mode, erased, written back into the buffer (remix) and held by the locks.
void LayMixedRow(BrushState& brush, const LayerDab& dab, PixelVariation& vary, const DabRow& r, RGBA64* row) {
    // The settings each pixel reads, held in registers for the row: the pixel writes below
    // leave the compiler unsure whether they change.
    const BrushSettings& s = brush.settings;
    const bool imageBrushMode = s.imageBrushMode, blendRemix = s.blendRemix, blobLocked = s.blobLocked,
               colourLocked = s.colourLocked, varyColour = vary.colour, varyLum = vary.lum;
    const int32_t mixMode = s.mixMode, alphaLevel = s.alphaLevel;
    const uint32_t R0 = dab.paint[0], G0 = dab.paint[1], B0 = dab.paint[2], A0 = dab.paint[3];
    const uint32_t pcs = dab.pcs, bs = dab.bs;
    const bool erase = dab.erase, blendActive = dab.blendActive;
    for (int32_t i = 0; i < r.width; ++i) {
        uint32_t w = r.coverage[i];
        if (w == 0) continue;
        RGBA64* out = row + i;

        uint32_t P[4];
        RGBA64* blendPixel = nullptr;
        if (blendActive) {
            const TipSample sample = r.sample(i);
            blendPixel = brush.blendBuffer.row(sample.row) + sample.col;
            P[0] = blendPixel->r, P[1] = blendPixel->g, P[2] = blendPixel->b, P[3] = blendPixel->a;
            if (imageBrushMode && P[3] < kMax) {
                w = (w * P[3]) >> 16;
                P[3] = kMax;
                if (w == 0) w = 1;
            }
            if (varyColour) {
                const int64_t o = vary.nextColourOffset();
                for (int c = 0; c < 3; ++c) P[c] = ClampTo16(int64_t(P[c]) + o);
            }
            if (varyLum) LuminanceStep(vary.nextLumFactor(), P[0], P[1], P[2]);
            if (pcs > 0)
                for (int c = 0; c < 4; ++c) P[c] = (P[c] * (256 - pcs) + dab.pcsPaint[c]) >> 8;
        } else {
            P[0] = R0, P[1] = G0, P[2] = B0, P[3] = A0;
            if (varyColour) {
                const int64_t o = vary.nextColourOffset();
                for (int c = 0; c < 4; ++c) P[c] = ClampTo16(int64_t(P[c]) + o);
            }
            if (varyLum) {
                P[0] = R0, P[1] = G0, P[2] = B0;
                LuminanceStep(vary.nextLumFactor(), P[0], P[1], P[2]);
            }
        }

        const uint32_t D[4] = {out->r, out->g, out->b, out->a};
        const uint32_t Da = D[3];
        uint32_t colour[3], Na, Dadj[3] = {D[0], D[1], D[2]};
        if (mixMode > kMixMultiply) {
            const MixResult mr = MixPixel(s, P, w, D, erase);
            for (int c = 0; c < 3; ++c) colour[c] = mr.out[c], Dadj[c] = mr.dest[c];
            Na = mr.alpha;
        } else if (Da == 0) {
            for (int c = 0; c < 3; ++c) colour[c] = P[c], Dadj[c] = 0;
            Na = (w * P[3]) >> 16;
        } else if (blendActive && mixMode == kMixNormal) {
            Na = ((((65536 - w) * Da) >> 8) + ((w * P[3]) >> 8)) >> 8;
            for (int c = 0; c < 3; ++c)
                colour[c] = P[3] == 0 ? D[c] : ((((65536 - w) * D[c]) >> 8) + ((w * P[c]) >> 8)) >> 8;
        } else if (erase) {
            Na = ((kMax - w) * Da) >> 16;
            colour[0] = D[0], colour[1] = D[1], colour[2] = D[2];
        } else {
            Na = LayOver(P, w, D, mixMode == kMixNormal, colour);
        }

        if (blendPixel && blendRemix) {
            RGBA64& bp = *blendPixel;
            if (P[3] == 0) {
                bp = {uint16_t(Dadj[0]), uint16_t(Dadj[1]), uint16_t(Dadj[2]), uint16_t(((256 - bs) * Da) >> 8)};
            } else if (Da == 0) {
                bp = {uint16_t(P[0]), uint16_t(P[1]), uint16_t(P[2]), uint16_t((bs * P[3]) >> 8)};
            } else {
                auto ch = [&](int c) {
                    return uint16_t(std::min((((256 - bs) * Dadj[c] + bs * P[c]) >> 8) + 1, kMax));
                };
                bp = {ch(0), ch(1), ch(2), uint16_t(((256 - bs) * Da + bs * P[3]) >> 8)};
            }
        }

        if (erase) {
            if (blobLocked) {
                if (Da > kBlobAlpha) out->a = uint16_t(std::max(Na, kBlobFloor));
            } else {
                out->a = uint16_t(Na);
            }
            continue;
        }
        if (!colourLocked) out->r = uint16_t(colour[0]), out->g = uint16_t(colour[1]), out->b = uint16_t(colour[2]);
        if (dab.alphaFixed || (blobLocked && (Da <= kBlobAlpha || Na <= kBlobAlpha))) continue;
        out->a = uint16_t(alphaLevel > 0 ? uint32_t(alphaLevel) : Na);
    }
}

// Lays the placed dab `d` (clipped to the target) into `target`, each row by the simplest
// of three ways that suits the paint: the row kernel for paint of one colour laid normally
// or multiplied, the buffer row for image brushes, the mixed row for everything else.
void LayIntoLayer(const BrushTarget& scene, Layer& target, bool toPaintLayer, const ClippedRect& d, LayerDab dab) {
    BrushState& brush = scene.brush;
    const BrushSettings& s = brush.settings;
    dab.blendActive = s.blendStrength != 0 && !s.blendDisabledOnce && !brush.blendBuffer.empty();
    // Alpha stays when dabs go straight into a locked layer or the trace and background.
    dab.alphaFixed = !toPaintLayer && (target.keepAlpha || s.alphaLocked != 0 || scene.layers.currentLayer <= 1);
    PixelVariation vary(brush);
    Plane<RGBA64>& pixels = target.writable(d.x, d.y, d.width, d.height);
    const Plane<G16>* gate = scene.mask.gating() ? &scene.mask.plane : nullptr;
    const auto outRow = [&](const DabRow& r) { return pixels.row(r.y) + d.x; };

    const bool plainRows = !dab.blendActive && !vary.any() && !dab.erase && s.mixMode <= kMixMultiply &&
                           !s.colourLocked && !s.blobLocked;
    const bool bufferRows = dab.blendActive && !vary.any() && dab.pcs == 0 && !dab.erase && s.mixMode == kMixNormal &&
                            !s.colourLocked && !s.blobLocked && !s.blendRemix && s.rotateBrushMode != 1;
    if (plainRows) {
        const LayOverRowFn layOverRow = ActiveDabRowKernels().layOver;
        OverRowPaint paint;
        paint.colour[0] = dab.paint[0], paint.colour[1] = dab.paint[1], paint.colour[2] = dab.paint[2];
        paint.alpha = dab.paint[3];  // below 65535 when the dab's colour shift lowered it
        paint.multiply = s.mixMode != kMixNormal;
        paint.alphaFixed = dab.alphaFixed;
        paint.alphaLevelled = s.alphaLevel > 0;
        paint.alphaLevel = uint16_t(s.alphaLevel);
        WalkRows(scene, d, vary, gate, [&](const DabRow& r) { layOverRow(outRow(r), r.coverage, r.width, paint); });
    } else if (bufferRows) {
        WalkRows(scene, d, vary, gate, [&](const DabRow& r) { LayBufferRow(brush, dab.alphaFixed, r, outRow(r)); });
    } else {
        WalkRows(scene, d, vary, gate, [&](const DabRow& r) { LayMixedRow(brush, dab, vary, r, outRow(r)); });
    }
}

// ---- Laying the rows into the mask -----------------------------------------------------

// A mask dab's value: the paint's mask value after the whole-dab shift, and what the
// blend settings make of it.
struct MaskDab {
    uint32_t value = 0;
    uint32_t pcs = 0, pcsValue = 0;  // primary colour strength 0..256, and it times the value
    uint32_t bs = 0;                 // blend strength 0..256
    bool blendActive = false;        // the value comes from the buffer's single-channel view
};

// The mask value of `colour` (dark opens, light protects), shifted as a whole under colour
// variation (one random draw); an erase opens fully.
MaskDab MaskDabOf(BrushState& brush, RGBA64 colour) {
    const BrushSettings& s = brush.settings;
    int64_t value = MaskFromColour(colour.r, colour.g, colour.b);
    if (s.colourVary > 0) value = ClampTo16(value + DrawColourShift(brush));
    if (s.eraseModeOn) value = kMax;
    MaskDab m;
    m.value = uint32_t(value);
    m.pcs = uint32_t(std::clamp(s.primaryColourStrength, 0, 256));
    m.pcsValue = m.pcs * m.value;
    m.bs = uint32_t(std::clamp(s.blendStrength, 0, 256));
    m.blendActive = s.blendStrength != 0 && !s.blendDisabledOnce && !brush.blendBuffer.empty();
    return m;
}

// The dab's value (or the one from the blend buffer), varied per pixel and laid at the
// pixel's coverage.
void LayMaskRow(BrushState& brush, const MaskDab& dab, PixelVariation& vary, const DabRow& r, G16* row) {
    const bool remix = brush.settings.blendRemix;
    const uint32_t M0 = dab.value, pcs = dab.pcs, bs = dab.bs;
    auto lumStep = [&](uint32_t v) {
        uint32_t g = v, b = v;
        LuminanceStep(vary.nextLumFactor(), v, g, b);
        return v;
    };
    for (int32_t i = 0; i < r.width; ++i) {
        const uint32_t w = r.coverage[i];
        if (w == 0) continue;
        G16& m = row[i];
        uint32_t I;
        uint16_t* blend = nullptr;
        if (dab.blendActive) {
            const TipSample sample = r.sample(i);
            blend = BlendChannelRow(brush, sample.row) + sample.col;
            I = *blend;
            if (vary.colour) I = ClampTo16(int64_t(I) + vary.nextColourOffset());
            if (vary.lum) I = lumStep(I);
            if (pcs > 0) I = ((256 - pcs) * I + dab.pcsValue) >> 8;
        } else {
            I = M0;
            if (vary.colour) I = ClampTo16(int64_t(I) + vary.nextColourOffset());
            if (vary.lum) I = lumStep(M0);
        }
        if (blend && remix) *blend = uint16_t(std::min((((256 - bs) * m + bs * I) >> 8) + 1, kMax));
        // Full coverage lays the value itself, so black paint opens the mask completely.
        m = uint16_t(w == kMax ? I : ((((65536 - w) * m) >> 8) + ((w * I) >> 8)) >> 8);
    }
}

}  // namespace

ClippedRect DrawDabGrit(const BrushTarget& scene, int32_t x, int32_t y, RGBA64 colour) {
    BrushState& brush = scene.brush;
    BrushSettings& s = brush.settings;
    if (s.maskMakerOn) return DrawDabGritMask(scene, x, y, colour);  // dabs paint the mask until the next tool
    const LayerDab dab = DabPaint(brush, colour);
    TakeGritWindow(brush, scene.canvas.maxBrushSize);
    const ClippedRect area = PlaceDab(s, scene.canvas, x, y);
    Layer& paint = scene.layers.paint;
    if (paint.hasPixels()) GrowStroke(paint.dirty, area);
    Layer* target = paint.hasPixels() ? &paint : scene.layers.currentWithPixels();
    if (target && TipFits(brush)) LayIntoLayer(scene, *target, target == &paint, ClipToLayer(area, *target), dab);
    FinishDab(s);
    return area;
}

ClippedRect DrawDabGritMask(const BrushTarget& scene, int32_t x, int32_t y, RGBA64 colour) {
    BrushState& brush = scene.brush;
    const MaskDab dab = MaskDabOf(brush, colour);
    TakeGritWindow(brush, scene.canvas.maxBrushSize);
    const ClippedRect area = PlaceDab(brush.settings, scene.canvas, x, y);
    Plane<G16>& mask = scene.mask.plane;
    if (!mask.empty() && TipFits(brush)) {
        PixelVariation vary(brush);
        // The mask does not gate its own dab.
        WalkRows(scene, area, vary, nullptr,
                 [&](const DabRow& r) { LayMaskRow(brush, dab, vary, r, mask.row(r.y) + area.x); });
    }
    brush.settings.blendDisabledOnce = false;
    return area;
}

}  // namespace calv
