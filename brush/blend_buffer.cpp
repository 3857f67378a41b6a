/*
 * Fills and reworks the brush's blend buffer, a square of RGBA64 cells that covers the brush
 * around a dab centre. BrushWindowAt maps the size x size square onto the canvas and gives the
 * clipped rectangle with its offset into the buffer. The copy, mix and colour functions return at
 * once unless BlendActive holds, and then walk that rectangle. When part of the square lies off
 * the canvas, CopyBlendBuffer and CopyBlendBufferMask first prefill the whole square, so those
 * cells still hold defined values. ClearBlendBuffer, FillBlendBuffer and FilterBlendBuffer work on
 * the buffer directly and check only that it is not empty.
 */
#include "brush/blend_buffer.h"

#include <algorithm>
#include <cstring>

#include "brush/mix_modes.h"
#include "mask/grey.h"
#include "mask/weights.h"

namespace calv {
namespace {

// Full 16-bit value; opaque alpha.
constexpr uint32_t kMax = 65535;
// 255 << 8, the cap put on colour channels.
constexpr uint32_t kWhite = 65280;

// The brush window: a size x size square centred on (x, y) (integer halving), clipped to
// the canvas and the source; buffer row and column = canvas row and column - (y0, x0).
struct BrushWindow {
    // Top-left of the square on the canvas; size 5 at x = 10 gives x0 = 10 - 2 = 8.
    int32_t x0 = 0, y0 = 0, size = 0;
    ClippedRect onCanvas;
    bool clipped = false;  // part of the square lies off the canvas
};

// The window of the current brush, or nothing (size 0) when the buffer cannot hold it.
BrushWindow BrushWindowAt(const BrushTarget& scene, int32_t x, int32_t y, int32_t planeWidth, int32_t planeHeight) {
    BrushWindow w;
    const int32_t size = scene.brush.settings.size;
    // A size below 1 or wider than the buffer leaves size at 0, and every caller returns on that.
    if (size < 1 || size > scene.brush.blendBuffer.width()) return w;
    w.size = size;
    w.x0 = x - size / 2, w.y0 = y - size / 2;
    // Clips against the smaller of canvas and plane, so no read goes past either one.
    const int32_t width = std::min(scene.canvas.width, planeWidth), height = std::min(scene.canvas.height, planeHeight);
    w.onCanvas = ClipRect(w.x0, w.y0, size, size, width, height);
    // Any loss of width or height means part of the square lies outside the canvas.
    w.clipped = w.onCanvas.width != size || w.onCanvas.height != size;
    return w;
}

// The mask values from (x, y) on that scale picked-up alpha, or null without a gating mask.
const G16* MaskRow(const BrushTarget& scene, int32_t x, int32_t y) {
    // Offset to column x, so index i lines up with source column x + i.
    return scene.mask.gating() ? scene.mask.plane.row(y) + x : nullptr;
}

// Calls fn(sourcePixel, sourceAlpha, bufferPixel) for every canvas pixel of the window,
// the source alpha weighted by a gating mask.
template <class Fn>
void ForWindowPixels(const BrushTarget& scene, const BrushWindow& w, PlaneView source, Fn&& fn) {
    const ClippedRect& r = w.onCanvas;
    for (int32_t j = 0; j < r.height; ++j) {
        // Source row at canvas position (r.x, r.y + j), with a stride of source.width.
        const RGBA64* s = source.pixels + std::size_t(r.y + j) * std::size_t(source.width) + r.x;
        const G16* m = MaskRow(scene, r.x, r.y + j);
        // srcX and srcY place the clipped rectangle inside the buffer.
        RGBA64* b = scene.brush.blendBuffer.row(r.srcY + j) + r.srcX;
        // With a gating mask, the source alpha is scaled by the mask value for that pixel.
        for (int32_t i = 0; i < r.width; ++i) fn(s[i], m ? MaskedSourceAlpha(s[i].a, m[i]) : s[i].a, b[i]);
    }
}

// Blending is off at strength 0 and without a buffer.
bool BlendActive(const BrushTarget& scene) {
    return scene.brush.settings.blendStrength != 0 && !scene.brush.blendBuffer.empty();
}

}  // namespace

void CopyBlendBuffer(const BrushTarget& scene, int32_t x, int32_t y, PlaneView source, int32_t amount,
                     bool opaqueFill) {
    if (!BlendActive(scene) || !source.pixels) return;
    const BrushWindow w = BrushWindowAt(scene, x, y, source.width, source.height);
    if (w.size == 0) return;
    BrushState& brush = scene.brush;
    const RGBA64 col = brush.settings.colour;
    // The amount becomes a 0..255 weight c for the brush colour; ci = 256 - c weights the source.
    // Amount 64 gives c = 64 and ci = 192.
    const uint32_t c = uint32_t(std::clamp(amount, 0, 255)), ci = 256 - c;
    // Prefill: with opaqueFill only the alpha is made full and the colour is kept; otherwise each
    // cell gets the brush colour with alpha c << 8.
    if (w.clipped) {
        for (int32_t t = 0; t < w.size; ++t) {
            RGBA64* b = brush.blendBuffer.row(t);
            for (int32_t k = 0; k < w.size; ++k) {
                if (opaqueFill)
                    b[k].a = uint16_t(kMax);
                else
                    b[k] = {col.r, col.g, col.b, uint16_t(c << 8)};
            }
        }
    }
    // Alpha used where the source is empty. For c = 64 it is 192 << 8 with opaqueFill and 64 << 8
    // without; c = 0 with opaqueFill gives ci = 256, which masks to 0.
    const uint16_t emptyAlpha = uint16_t(((opaqueFill ? ci : c) & 255) << 8);
    // A weighted mean over 256, plus 1, capped at kWhite. s = 65535, v = 0, c = 0 gives 65536,
    // which the cap turns into 65280.
    auto tint = [&](uint32_t s, uint32_t v) { return uint16_t(std::min(((s * ci + c * v) >> 8) + 1, kWhite)); };
    ForWindowPixels(scene, w, source, [&](const RGBA64& s, uint32_t sa, RGBA64& b) {
        if (sa == 0)
            b = {col.r, col.g, col.b, emptyAlpha};
        else
            b = {tint(s.r, col.r), tint(s.g, col.g), tint(s.b, col.b), uint16_t((sa * ci + c * col.a) >> 8)};
    });
}

// Works like CopyBlendBuffer but on the single channel behind BlendChannelRow, with the grey mask
// as source.
void CopyBlendBufferMask(const BrushTarget& scene, int32_t x, int32_t y, int32_t amount) {
    const Plane<G16>& mask = scene.mask.plane;
    if (!BlendActive(scene) || mask.empty()) return;
    const BrushWindow w = BrushWindowAt(scene, x, y, mask.width(), mask.height());
    if (w.size == 0) return;
    BrushState& brush = scene.brush;
    const RGBA64 col = brush.settings.colour;
    // Grey mask value of the brush colour; it is the target the mask is blended toward.
    const uint32_t M = MaskFromColour(col.r, col.g, col.b);
    // At a = 256 the mask counts for nothing and every cell becomes min(M + 1, kWhite).
    const uint32_t a = uint32_t(std::clamp(amount, 0, 256));
    if (w.clipped)
        for (int32_t t = 0; t < w.size; ++t) std::fill_n(BlendChannelRow(brush, t), w.size, uint16_t(M));
    const ClippedRect& r = w.onCanvas;
    for (int32_t j = 0; j < r.height; ++j) {
        const G16* m = mask.row(r.y + j) + r.x;
        uint16_t* v = BlendChannelRow(brush, r.srcY + j) + r.srcX;
        // (m * (256 - a) + M * a) / 256 + 1, capped at kWhite.
        for (int32_t i = 0; i < r.width; ++i) v[i] = uint16_t(std::min(((m[i] * (256 - a) + M * a) >> 8) + 1, kWhite));
    }
}

void MixBlendBuffer(const BrushTarget& scene, int32_t x, int32_t y, PlaneView source, int32_t amount) {
    // Mixing nothing in leaves the buffer as it is.
    if (!BlendActive(scene) || !source.pixels || amount <= 0) return;
    const BrushWindow w = BrushWindowAt(scene, x, y, source.width, source.height);
    if (w.size == 0) return;
    BrushState& brush = scene.brush;
    const BrushSettings& s = brush.settings;
    // The amount scaled to 16 bits and capped: 1 gives 256, 255 gives 65280, and 256 or more gives
    // 65535. Ni is the weight the buffer keeps.
    const uint32_t N = uint32_t(std::min<int64_t>(int64_t(amount) * 256, kMax)), Ni = 65536 - N;
    ForWindowPixels(scene, w, source, [&](const RGBA64& src, uint32_t sa, RGBA64& B) {
        if (sa == 0) {  // the buffer fades where the source is empty
            // Keeps Ni / 65536 of the alpha; N = 65535 leaves alpha * 1 / 65536, which is 0.
            B.a = uint16_t((Ni * B.a) >> 16);
            return;
        }
        const uint32_t S[3] = {src.r, src.g, src.b};
        // An empty cell takes the source colour, capped at kWhite, and the source alpha, with no
        // mixing.
        if (B.a == 0) {
            B = {uint16_t(std::min(S[0], kWhite)), uint16_t(std::min(S[1], kWhite)), uint16_t(std::min(S[2], kWhite)),
                 uint16_t(sa)};
            return;
        }
        // The mode's value with the source as the pixel and the buffer as the paint.
        const uint32_t P[3] = {B.r, B.g, B.b};
        uint32_t f[3] = {P[0], P[1], P[2]}, ab = B.a;
        // Multiply scales the buffer colour by the source colour over 65536; modes below it keep
        // the buffer colour as it is.
        if (s.mixMode == kMixMultiply) {
            for (int c = 0; c < 3; ++c) f[c] = (S[c] * P[c]) >> 16;
        } else if (s.mixMode > kMixMultiply) {
            const uint32_t L = (P[0] + P[1] + P[2]) / 3;
            const ModeValue v = MixModeValue(s, s.mixMode, P, S, L, ModeSite::BlendBuffer);
            // Keep makes the mixed value the source itself, alpha included.
            if (v.kind == ModeValue::Keep) {
                for (int c = 0; c < 3; ++c) f[c] = S[c];
                ab = sa;
            } else {
                for (int c = 0; c < 3; ++c) f[c] = v.f[c];
                // A Grey result also uses the luminance L in place of the alpha.
                if (v.kind == ModeValue::Grey) ab = L;
            }
        }
        // Blends f and the source by Ni and N, plus 1, capped. With N = 32768, f = 0 and S = 65280
        // the result is 32640 + 1 = 32641.
        auto ch = [&](int c) { return uint16_t(std::min(((((f[c] * Ni) >> 8) + ((N * S[c]) >> 8)) >> 8) + 1, kWhite)); };
        B = {ch(0), ch(1), ch(2), uint16_t((((ab * Ni) >> 8) + ((N * sa) >> 8)) >> 8)};
    });
}

void ColourBlendBuffer(const BrushTarget& scene, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t amount) {
    if (!BlendActive(scene)) return;
    // Clipped against the canvas alone, because no source plane is involved.
    const BrushWindow w = BrushWindowAt(scene, x, y, scene.canvas.width, scene.canvas.height);
    if (w.size == 0) return;
    // Same scaling as MixBlendBuffer, but negative amounts clamp to 0, which leaves cells with
    // alpha unchanged except for the +1 rounding.
    const uint32_t F = uint32_t(std::clamp<int64_t>(int64_t(amount) * 256, 0, kMax)), Fi = 65536 - F;
    // Only the low byte of each component is used, moved to the high byte: 200 becomes 51200.
    const uint32_t C[3] = {uint32_t(r & 255) << 8, uint32_t(g & 255) << 8, uint32_t(b & 255) << 8};
    auto tint = [&](int c, uint32_t v) {
        return uint16_t(std::min(((((C[c] * F) >> 8) + ((v * Fi) >> 8)) >> 8) + 1, kWhite));
    };
    const ClippedRect& rc = w.onCanvas;
    for (int32_t j = 0; j < rc.height; ++j) {
        RGBA64* p = scene.brush.blendBuffer.row(rc.srcY + j) + rc.srcX;
        for (int32_t i = 0; i < rc.width; ++i) {
            // Cells with alpha are moved toward the colour; empty cells take the colour exactly,
            // and their alpha stays 0.
            if (p[i].a != 0)
                p[i].r = tint(0, p[i].r), p[i].g = tint(1, p[i].g), p[i].b = tint(2, p[i].b);
            else
                p[i].r = uint16_t(C[0]), p[i].g = uint16_t(C[1]), p[i].b = uint16_t(C[2]);
        }
    }
}

void ClearBlendBuffer(BrushState& brush) {
    // Sets every cell, including those outside the current brush size.
    if (!brush.blendBuffer.empty()) brush.blendBuffer.fill(RGBA64{0, 0, 0, 0});
}

void FillBlendBuffer(BrushState& brush, int32_t value) {
    // Every byte gets the low byte of value, so 255 makes each channel 65535 and 0 clears the
    // buffer.
    if (!brush.blendBuffer.empty()) std::memset(brush.blendBuffer.data(), value & 255, brush.blendBuffer.bytes());
}

// Works on the buffer's top-left size x size square whatever the dab position; level 50 gives a
// threshold e = 32767.
void FilterBlendBuffer(const BrushTarget& scene, int32_t kind, int32_t level) {
    BrushState& brush = scene.brush;
    const int32_t size = std::min(brush.settings.size, brush.blendBuffer.width());
    const uint32_t e = uint32_t(std::clamp(int64_t(level * 655.35), int64_t(0), int64_t(kMax)));
    auto each = [&](auto&& fn) {
        for (int32_t t = 0; t < size; ++t) {
            RGBA64* p = brush.blendBuffer.row(t);
            for (int32_t c = 0; c < size; ++c) fn(p[c]);
        }
    };
    auto channels = [&](auto&& fn) { each([&](RGBA64& p) { p.r = fn(p.r), p.g = fn(p.g), p.b = fn(p.b); }); };
    switch (kind) {
    // 289 sets each colour channel to the average of the three, and alpha is left alone.
    case 289:
        each([](RGBA64& p) { p.r = p.g = p.b = uint16_t((uint32_t(p.r) + p.g + p.b) / 3); });
        break;
    // 290 inverts each colour channel.
    case 290: channels([](uint16_t v) { return uint16_t(kMax - v); }); break;
    // 291 sets a channel below the threshold to 0.
    case 291: channels([e](uint16_t v) { return v < e ? uint16_t(0) : v; }); break;
    // 292 raises a channel above the threshold to kWhite, so values above 65280 come down to
    // 65280.
    case 292: channels([e](uint16_t v) { return v > e ? uint16_t(kWhite) : v; }); break;
    // Any other kind leaves the buffer unchanged.
    default: break;
    }
}

}  // namespace calv
