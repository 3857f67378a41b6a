/*
 * Writes 8-bit host pictures into a layer's 16-bit pixels, optionally weighted per pixel by the
 * paper texture and the mask plane, both addressed in canvas coordinates. Each loader clips its
 * rectangle and calls the layer's writable() for it, so the painted extent grows before any write.
 * It then splits the rows into bands that ParallelRows runs. WeightRowAt picks the weighting rows
 * for one destination row, LoadWeight combines them into one weight, and LoadBlend mixes source
 * and destination by it. The layer's keepAlpha flag picks template variants that leave alpha
 * untouched.
 */
#include "layers/masked_load.h"

#include <algorithm>
#include <cstring>

#include "core/deflate.h"
#include "core/worker_pool.h"
#include "mask/weights.h"

namespace calv {
namespace {

// new = ((s x w) / 256 + (d x (65535 - w)) / 256) / 256, every product in 32 bits.
inline uint16_t LoadBlend(uint32_t s, uint32_t d, uint32_t w) {
    // Each product fits in 32 bits, since 65535 x 65535 < 2^32. With s = 65535, d = 0 and w =
    // 32768: (65535 x 32768) >> 8 = 8388480, and >> 8 again gives 32767.
    return uint16_t((((s * w) >> 8) + ((d * (kWeightFull - w)) >> 8)) >> 8);
}

// The weighting planes of one destination row: null where a plane is not in force or
// the row lies outside it. `limit` is the first column the planes no longer cover.
struct WeightRow {
    const G8* texture = nullptr;
    const G16* mask = nullptr;
    // A limit of 0 means no column is weighted.
    int32_t limit = 0;
    bool active() const { return texture || mask; }
};

WeightRow WeightRowAt(const MaskState& mask, int32_t y) {
    WeightRow row;
    const Plane<G8>& tex = mask.texture;
    const Plane<G16>& plane = mask.plane;
    int32_t limit = INT32_MAX;
    // A texture shorter than the canvas drops out for rows below it.
    if (!tex.empty() && y < tex.height()) {
        row.texture = tex.row(y);
        limit = std::min(limit, tex.width());
    }
    // The mask counts only while gating() holds, not merely because its plane exists.
    if (mask.gating() && y < plane.height()) {
        row.mask = plane.row(y);
        limit = std::min(limit, plane.width());
    }
    // Limit is the narrower of the planes in force, or 0 when neither is, so callers weigh no
    // columns.
    row.limit = row.active() ? limit : 0;
    return row;
}

// Weight of the picture loads at column x of a weighting row.
inline uint32_t LoadWeight(const WeightRow& row, int32_t x) {
    // Starts at full weight, so with neither plane the load is a plain copy.
    uint32_t w = kWeightFull;
    if (row.texture) w = TextureLoadWeight(row.texture[x]);
    // The mask weighs on top of the texture's weight, through MaskWeight8.
    if (row.mask) w = MaskWeight8(w, row.mask[x]);
    return w;
}

template <bool KeepAlpha>
void CopyRgbA32Row(const RGBA32* src, RGBA64* dst, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const RGBA32 s = src[i];
        // Colour only; alpha stays as the layer had it, even under a transparent source.
        if constexpr (KeepAlpha) {
            dst[i].r = Widen8(s.r);
            dst[i].g = Widen8(s.g);
            dst[i].b = Widen8(s.b);
        } else {
            // Branch-free so the loop vectorises: a transparent source clears all four.
            const uint16_t keep = s.a == 0 ? 0 : 0xFFFF;
            dst[i] = {uint16_t(Widen8(s.r) & keep), uint16_t(Widen8(s.g) & keep), uint16_t(Widen8(s.b) & keep),
                      Widen8(s.a)};
        }
    }
}

// Columns [from, to) of a row through the load weight; columns are in the weighting
// row's coordinates, `src` and `dst` already point at column `from`.
template <bool KeepAlpha>
void WeighRgbA32Row(const WeightRow& weights, int32_t from, int32_t to, const RGBA32* src, RGBA64* dst) {
    for (int32_t x = from; x < to; ++x, ++src, ++dst) {
        const uint32_t w = LoadWeight(weights, x);
        // A zero weight leaves the destination pixel as it was.
        if (w == 0) continue;
        const RGBA32 s = *src;
        RGBA64& d = *dst;
        if (w == kWeightFull) {
            d.r = Widen8(s.r);
            d.g = Widen8(s.g);
            d.b = Widen8(s.b);
            if constexpr (!KeepAlpha) d.a = Widen8(s.a);
        } else if (d.a == 0) {
            d.r = Widen8(s.r);
            d.g = Widen8(s.g);
            d.b = Widen8(s.b);
            if constexpr (!KeepAlpha) d.a = uint16_t((Widen8(s.a) * w) >> 16);
        } else if (s.a == 0) {
            if constexpr (!KeepAlpha) d.a = uint16_t((d.a * (kWeightFull - w)) >> 16);
        } else {
            // Both opaque enough to mix: every channel goes through LoadBlend.
            d.r = LoadBlend(Widen8(s.r), d.r, w);
            d.g = LoadBlend(Widen8(s.g), d.g, w);
            d.b = LoadBlend(Widen8(s.b), d.b, w);
            if constexpr (!KeepAlpha) d.a = LoadBlend(Widen8(s.a), d.a, w);
        }
    }
}

template <bool KeepAlpha>
void LoadRgbA32Rows(const MaskState& mask, const uint8_t* src, int32_t srcStride, Layer& layer, const ClippedRect& c,
                    bool weighted) {
    const HostRows<const RGBA32, const uint8_t> source{src, srcStride};
    // Widened once for the clipped rectangle, before any band starts writing.
    Plane<RGBA64>& pixels = layer.writable(c.x, c.y, c.width, c.height);
    ParallelRows(c.height, RowsPerBandFor(int64_t(c.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t j = first; j < end; ++j) {
            // srcX and srcY skip the part of the picture clipped away on the left and top.
            const RGBA32* s = source.row(c.srcY + j) + c.srcX;
            RGBA64* d = pixels.row(c.y + j) + c.x;
            int32_t split = 0;  // columns before `split` go through the weights
            WeightRow weights;
            if (weighted) {
                weights = WeightRowAt(mask, c.y + j);
                // Weights cover columns below weights.limit. With limit 800, c.x 700 and width
                // 200, split is 100: 100 columns are weighted and the last 100 are copied plainly,
                // which is how layer pixels past the canvas load unmasked.
                split = std::clamp(weights.limit - c.x, 0, c.width);
            }
            if (split > 0) WeighRgbA32Row<KeepAlpha>(weights, c.x, c.x + split, s, d);
            // With split 0 the whole row is copied.
            CopyRgbA32Row<KeepAlpha>(s + split, d + split, c.width - split);
        }
    });
}

// Either plane is enough here; WeightRowAt still drops a plane for rows it does not reach.
bool WeightsInForce(const MaskState& mask) { return mask.gating() || !mask.texture.empty(); }

}  // namespace

void LoadRGBA32Layer(const MaskState& mask, const uint8_t* src, int32_t srcStride, Layer& layer, int32_t x, int32_t y,
                     int32_t width, int32_t height, bool useMask) {
    if (!src || !layer.hasPixels()) return;
    const ClippedRect c = ClipRect(x, y, width, height, layer.width(), layer.height());
    if (c.empty()) return;
    // useMask only permits weighting; with no plane in force the load takes the plain copy path.
    const bool weighted = useMask && WeightsInForce(mask);
    if (layer.keepAlpha)
        LoadRgbA32Rows<true>(mask, src, srcStride, layer, c, weighted);
    else
        LoadRgbA32Rows<false>(mask, src, srcStride, layer, c, weighted);
}

namespace {

// Calls row(s, d, weights, width) for each canvas row of a layer and the RGB24 host row
// over it, with the weighting row when the mask or texture weigh the load.
template <class Row>
void ForRgB24Rows(const CanvasState& canvas, const MaskState& mask, Layer& layer, const uint8_t* src, int32_t srcStride,
                  bool useMask, Row&& row) {
    // Covers only the layer's part on the canvas, from (0, 0); source rows share the canvas row
    // numbers.
    const ClippedRect c = OnCanvas(canvas, layer);
    const bool weighted = useMask && WeightsInForce(mask);
    const HostRows<const RGB24, const uint8_t> source{src, srcStride};
    Plane<RGBA64>& pixels = layer.writable(0, 0, c.width, c.height);
    ParallelRows(c.height, RowsPerBandFor(int64_t(c.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y)
            row(source.row(y), pixels.row(y), weighted ? WeightRowAt(mask, y) : WeightRow{}, c.width);
    });
}

}  // namespace

void LoadRGB24(const CanvasState& canvas, const MaskState& mask, Layer* layer, const uint8_t* src, int32_t srcStride,
               bool useMask) {
    if (!src || !layer) return;
    ForRgB24Rows(canvas, mask, *layer, src, srcStride, useMask,
                 [](const RGB24* s, RGBA64* d, const WeightRow& weights, int32_t width) {
                     for (int32_t x = 0; x < width; ++x) {
                         // Alpha is never written here, whatever keepAlpha says.
                         const uint32_t w = weights.active() ? LoadWeight(weights, x) : kWeightFull;
                         if (w == kWeightFull) {
                             d[x].r = Widen8(s[x].r);
                             d[x].g = Widen8(s[x].g);
                             d[x].b = Widen8(s[x].b);
                         } else if (w != 0) {
                             d[x].r = LoadBlend(Widen8(s[x].r), d[x].r, w);
                             d[x].g = LoadBlend(Widen8(s[x].g), d[x].g, w);
                             d[x].b = LoadBlend(Widen8(s[x].b), d[x].b, w);
                         }
                     }
                 });
}

void LoadRGB24ToAlpha(const CanvasState& canvas, const MaskState& mask, Layer* layer, const uint8_t* src,
                      int32_t srcStride, bool useMask) {
    if (!src || !layer) return;
    // The alpha load weighs by the incoming-picture weights, not the picture-load ones.
    ForRgB24Rows(canvas, mask, *layer, src, srcStride, useMask,
                 [](const RGB24* s, RGBA64* d, const WeightRow& weights, int32_t width) {
                     for (int32_t x = 0; x < width; ++x) {
                         // Transparent pixels stay transparent; only painted pixels take the new
                         // alpha.
                         if (d[x].a == 0) continue;
                         uint32_t w = kWeightFull;
                         if (weights.texture) w = TextureWeight(weights.texture[x]);
                         if (weights.mask) w = MaskWeight16(w, weights.mask[x]);
                         // Only the red byte of the source feeds alpha.
                         if (w == kWeightFull)
                             d[x].a = Widen8(s[x].r);
                         else if (w != 0)
                             d[x].a = LoadBlend(Widen8(s[x].r), d[x].a, w);
                     }
                 });
}

void LoadBGR24(const CanvasState& canvas, Layer* layer, ConstBytePicture src) {
    // Only three-channel pictures are loaded.
    if (src.empty() || src.channels != 3 || !layer) return;
    const ClippedRect area = OnCanvas(canvas, *layer);
    // Clipped to both the picture and the canvas area, so a smaller picture leaves the rest of the
    // layer untouched.
    const int32_t w = std::min(area.width, src.width), h = std::min(area.height, src.height);
    Plane<RGBA64>& pixels = layer->writable(0, 0, w, h);
    ParallelRows(h, RowsPerBandFor(int64_t(w) * 8), [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const uint8_t* s = src.row(y);
            RGBA64* d = pixels.row(y);
            // Bytes arrive in B, G, R order, so s[2] is red; alpha is always full.
            for (int32_t x = 0; x < w; ++x, s += 3) d[x] = {Widen8(s[2]), Widen8(s[1]), Widen8(s[0]), kFullAlpha16};
        }
    });
}

void ClearLayer(const CanvasState& canvas, Layer& layer, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!layer.hasPixels()) return;
    const ClippedRect c = OnCanvas(canvas, layer);
    const RGBA64 colour = Widen(RGBA32{r, g, b, a});
    // A layer within the canvas is filled whole, which a transparent fill leaves with no paint.
    if (c.width == layer.width() && c.height == layer.height()) return layer.fill(colour);
    // Otherwise only the on-canvas rows and columns are filled, and the rest of the layer keeps
    // its pixels.
    Plane<RGBA64>& pixels = layer.writable(0, 0, c.width, c.height);
    ParallelRows(c.height, RowsPerBandFor(int64_t(c.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) std::fill_n(pixels.row(y), c.width, colour);
    });
}

void ClearLayerMasked(const CanvasState& canvas, const MaskState& mask, Layer& layer, uint8_t r, uint8_t g, uint8_t b,
                      uint8_t a) {
    if (!layer.hasPixels()) return;
    // Without a gating mask the plain fill applies.
    if (!mask.gating()) return ClearLayer(canvas, layer, r, g, b, a);
    const ClippedRect c = OnCanvas(canvas, layer);
    const RGBA64 colour = Widen(RGBA32{r, g, b, a});
    Plane<RGBA64>& pixels = layer.writable(0, 0, c.width, c.height);
    ParallelRows(c.height, RowsPerBandFor(int64_t(c.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const G16* m = mask.plane.row(y);
            RGBA64* d = pixels.row(y);
            for (int32_t x = 0; x < c.width; ++x) {
                // Where the mask is open the colour and its alpha replace the pixel, and where it
                // is 0 the pixel is unchanged. In between, each colour channel goes through
                // MaskedReplace and alpha is made full.
                if (m[x] == kMaskOpen) {
                    d[x] = colour;
                } else if (m[x] != 0) {
                    d[x] = {MaskedReplace(r, d[x].r, m[x]), MaskedReplace(g, d[x].g, m[x]),
                            MaskedReplace(b, d[x].b, m[x]), kFullAlpha16};
                }
            }
        }
    });
}

bool ClearMaskedAlpha(const CanvasState& canvas, const MaskState& mask, Layer* layer, uint8_t r, uint8_t g, uint8_t b,
                      uint8_t a) {
    // No current layer is not a failure.
    if (!layer) return true;
    if (!mask.gating()) {
        ClearLayer(canvas, *layer, r, g, b, a);
        return true;
    }
    const ClippedRect c = OnCanvas(canvas, *layer);
    // A layer with no part on the canvas needs nothing.
    if (c.empty()) return true;
    // One row of the colour serves every row: the source stride is 0.
    std::unique_ptr<RGBA32[]> row;
    // Only this buffer's allocation failure makes the call return false.
    try {
        row = AllocateBlock<RGBA32>(std::size_t(c.width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::fill_n(row.get(), c.width, RGBA32{r, g, b, a});
    // useMask is true, so the texture weighs the fill as well as the mask, following the
    // picture-load rule.
    LoadRGBA32Layer(mask, reinterpret_cast<const uint8_t*>(row.get()), 0, *layer, 0, 0, c.width, c.height, true);
    return true;
}

bool LoadRGBA32LayerCompressed(const MaskState& mask, const uint8_t* data, int32_t dataLength, Layer& layer) {
    if (!data || dataLength <= 0 || !layer.hasPixels()) return false;
    // 4 bytes per host pixel: the stream must fill width x height RGBA32 pixels.
    const std::size_t bytes = layer.pixels().pixelCount() * sizeof(RGBA32);
    std::unique_ptr<RGBA32[]> buffer = AllocateBlock<RGBA32>(layer.pixels().pixelCount());
    // A failed inflate returns before any write, so the layer stays as it was.
    if (!InflateBuffer(data, std::size_t(dataLength), reinterpret_cast<uint8_t*>(buffer.get()), bytes)) return false;
    // Rows are width x 4 bytes apart, and the load is unweighted whatever the mask holds.
    LoadRGBA32Layer(mask, reinterpret_cast<const uint8_t*>(buffer.get()), layer.width() * 4, layer, 0, 0, layer.width(),
                    layer.height(), false);
    return true;
}

}  // namespace calv
