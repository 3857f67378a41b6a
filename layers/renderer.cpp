#include "layers/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/host_buffer.h"
#include "core/worker_pool.h"
#include "layers/blend_math.h"
#include "layers/blend_modes.h"
#include "layers/compositor.h"
#include "layers/view_run.h"

namespace calv {
namespace {

using namespace blend;
using view::NextPainted;
using view::Running;
using view::RunningRow;

constexpr int32_t kMaxEntries = kLayerSlots + 1;  // the slots and the paint layer

struct Entry {
    const Layer* layer;
    bool background;
    int32_t maskEntry;  // index of the "Layer Mask" entry masking this one, or -1
    const RGBA64* row;  // the row being rendered, null when the layer does not reach it
    const RGBA64* nextRow;  // the row below it, if the layer has one
    DirtyRect laid;     // the part of the layer that can show: its painted extent where clear pixels show nothing
};

Entry EntryFor(const Layer& layer, bool background) {
    Entry e{&layer, background, -1, nullptr, nullptr, {}};
    e.laid = background ? DirtyRect{0, 0, layer.width(), layer.height()}
                        : LayingArea(layer, layer.blendMode, 0, 0, layer.width(), layer.height());
    return e;
}

struct RenderList {
    std::array<Entry, kMaxEntries> entries;
    int32_t count = 0;
    bool allNormal = false;  // every entry in "Normal" mode (so none has a layer mask)
};

// Slots 1..63 with pixels, visible and not the paper layer, in slot order, with the paint
// layer right after the current layer's slot (visible or not).
RenderList BuildList(const LayerState& ls) {
    RenderList list;
    int32_t currentEntry = -1;
    for (int32_t slot = kBackgroundSlot; slot < kLayerSlots; ++slot) {
        const Layer& layer = ls.table[size_t(slot)];
        const bool current = &layer == ls.currentRecord;
        if (layer.hasPixels() && layer.visible && layer.blendMode != kBlendTexturize3) {
            if (current) currentEntry = list.count;
            list.entries[size_t(list.count++)] = EntryFor(layer, slot == kBackgroundSlot);
        }
        if (current && ls.paint.hasPixels()) list.entries[size_t(list.count++)] = EntryFor(ls.paint, false);
    }
    // An entry is masked by the entry after it in "Layer Mask" mode; the current layer
    // looks past the paint layer.
    for (int32_t i = 0; i < list.count; ++i) {
        const int32_t next = i + (i == currentEntry && ls.paint.hasPixels() ? 2 : 1);
        if (next < list.count && list.entries[size_t(next)].layer->blendMode == kBlendLayerMask)
            list.entries[size_t(i)].maskEntry = next;
    }
    list.allNormal = std::all_of(list.entries.begin(), list.entries.begin() + list.count,
                                 [](const Entry& e) { return e.layer->blendMode == kBlendNormal; });
    return list;
}

// Canvas pixels are flattened a row chunk at a time, one list entry after another, so
// that each entry's mode is fixed for the whole chunk.
constexpr int32_t kChunk = view::kRunLength;

// A band's working memory, left uninitialised where it is written before it is read (the
// running pixels are cleared for each chunk that uses them).
struct Chunk {
    Chunk() { cx.fill(0); }
    // The canvas column of each pixel (one group of kernel lanes more, for the kernels).
    std::array<int32_t, kChunk + view::kLanes> cx;
    RunningRow acc;
    std::array<RGBA64, kChunk> sampled;  // a layer's pixels at cx, for the reduced views
    int32_t count = 0;
    bool contiguous = false;  // cx[i] = cx[0] + i, the 1:1 and magnified views
};

template <int Mode>
void LayEntry(const Entry& e, const Entry* maskEntry, Chunk& chunk, uint16_t P) {
    // A stroke in the paper mode leaves the view as it is, as it leaves the layer.
    if constexpr (Mode == kBlendTexturize3) return;
    const int32_t left = e.laid.left, right = e.laid.right;  // the columns that can show
    const RGBA64* maskRow = maskEntry && !e.background ? maskEntry->row : nullptr;
    if constexpr (Mode == kBlendNormal) {
        // The usual entry: the entry's own choices made once, outside the loop, by the view's
        // row kernel (the same results as the general loop below). The reduced views sample
        // the layer's pixels first; their columns only grow along the chunk.
        if (!maskRow) {
            const int32_t* cx = chunk.cx.data();
            const int32_t from = chunk.contiguous ? std::max(left - cx[0], 0)
                                                  : int32_t(std::lower_bound(cx, cx + chunk.count, left) - cx);
            const int32_t to = chunk.contiguous ? std::min(chunk.count, right - cx[0])
                                                : int32_t(std::lower_bound(cx, cx + chunk.count, right) - cx);
            if (from >= to) return;
            const RGBA64* pixels = e.row + cx[0] + from;
            if (!chunk.contiguous) {
                for (int32_t i = from; i < to; ++i) chunk.sampled[size_t(i - from)] = e.row[cx[i]];
                pixels = chunk.sampled.data();
            }
            const RGBA64* ahead = chunk.contiguous && e.nextRow ? e.nextRow + cx[0] + from : nullptr;
            return view::ActiveViewKernels().layNormalRun(pixels, ahead, to - from, e.layer->opacity, e.background, chunk.acc,
                                                    from);
        }
    }
    // Views that walk canvas rows in order ask for this entry's part of the next row while
    // this one is laid, so that it is in the cache when its turn comes (the Normal kernel
    // asks a group of pixels at a time as it goes).
    if (chunk.contiguous && e.nextRow) {
        const int32_t from = std::max(left, chunk.cx[0]), to = std::min(chunk.cx[0] + chunk.count, right);
        const char* next = reinterpret_cast<const char*>(e.nextRow + from);
        for (int32_t k = 0; k < (to - from) * int32_t(sizeof(RGBA64)); k += 64) __builtin_prefetch(next + k);
    }
    const int32_t maskWidth = maskRow ? maskEntry->layer->width() : 0;
    const int32_t opacity = e.layer->opacity;
    const bool background = e.background;
    auto lay = [&](int32_t i, int32_t cx, RGBA64 px) {
        const int32_t rawAlpha = background ? 65535 : px.a;
        if constexpr (Mode <= kLastSeparableMode) {
            if (rawAlpha == 0) return;
        }
        const uint16_t* mask = cx < maskWidth ? &maskRow[cx].r : nullptr;
        Source s{px.r, px.g, px.b, ApplyMaskAndOpacity(rawAlpha, mask, opacity), Mode};
        if constexpr (Mode > kLastSeparableMode) PrepareAlphaMode(s, Mode, false, P);
        Running acc = chunk.acc.load(i);
        if (acc.empty() || s.destEmpty)
            acc.copy(s, IsTextureMode(s.h));
        else if (s.sa == 0)
            return;
        else if (s.sa >= 65280 && s.h == kBlendNormal)
            acc.copy(s, false);
        else if constexpr (Mode == kBlendNormal)
            acc.blendNormal(s);
        else
            acc.blend(s);
        chunk.acc.store(i, acc);
    };
    if (chunk.contiguous) {
        const int32_t x0 = chunk.cx[0];
        const int32_t from = std::max(left - x0, 0), n = std::min(chunk.count, right - x0);
        const RGBA64* row = e.row + x0;
        // Transparent pixels of the separable and texture modes are passed over in runs.
        const bool skipClear = Mode <= kLastSeparableMode && !background;
        for (int32_t i = skipClear ? NextPainted(row, from, n) : from; i < n;
             i = skipClear ? NextPainted(row, i + 1, n) : i + 1)
            lay(i, x0 + i, row[i]);
        return;
    }
    for (int32_t i = 0; i < chunk.count; ++i) {
        const int32_t cx = chunk.cx[size_t(i)];
        if (cx >= left && cx < right) lay(i, cx, e.row[cx]);
    }
}

using LayEntryFn = void (*)(const Entry&, const Entry*, Chunk&, uint16_t);

template <std::size_t... Modes>
constexpr std::array<LayEntryFn, sizeof...(Modes)> LayTable(std::index_sequence<Modes...>) {
    return {&LayEntry<int(Modes)>...};
}

constexpr auto kLayByMode = LayTable(std::make_index_sequence<kBlendModeCount>());

void FlattenChunk(const RenderList& list, Chunk& chunk, uint16_t P) {
    chunk.acc.clear(chunk.count);
    for (int32_t i = 0; i < list.count; ++i) {
        const Entry& e = list.entries[size_t(i)];
        if (!e.row) continue;
        const int32_t mode = e.layer->blendMode;
        const Entry* mask = e.maskEntry >= 0 && list.entries[size_t(e.maskEntry)].row
                                ? &list.entries[size_t(e.maskEntry)]
                                : nullptr;
        kLayByMode[std::size_t(mode >= 0 && mode < kBlendModeCount ? mode : kBlendNormal)](e, mask, chunk, P);
    }
}

struct Finisher {
    const MaskState& mask;
    const Layer* trace;  // slot 0 when tracing, else null
    bool tint;           // the selection overlay is shown
    bool tintOpenPixels; // the scaled views tint fully selected pixels too

    // The view pixel of canvas pixel (cx, cy) as B, G, R bytes.
    CALV_HOT void operator()(RGBA64 v, int32_t cx, int32_t cy, uint8_t* out) const {
        uint32_t c[3] = {v.r, v.g, v.b};
        if (trace && trace->pixels().contains(cx, cy)) {
            const RGBA64 t = trace->pixels().at(cx, cy);
            c[0] = (c[0] + t.r) / 2, c[1] = (c[1] + t.g) / 2, c[2] = (c[2] + t.b) / 2;
        }
        const bool oddCell = (((cx >> 5) + (cy >> 5)) & 1) != 0;
        if (v.a < 65535)
            for (uint32_t& ch : c) ch = view::OverChecker<uint32_t>(ch, v.a, oddCell ? view::kCheckerDark : view::kCheckerLight);
        uint32_t M = kMaskOpen;
        if (tint && mask.plane.contains(cx, cy)) M = mask.plane.at(cx, cy);
        if (tint && (tintOpenPixels || M < kMaskOpen)) {
            if (mask.fullStrength == 0) M = M / 2 + 32767;
            const int32_t* k = oddCell ? mask.colourA : mask.colourB;
            for (int i = 0; i < 3; ++i)
                c[i] = (M * c[i] / 256 + (65535 - M) * uint32_t(k[i]) / 256) / 65536;
        } else {
            for (uint32_t& ch : c) ch /= 256;
        }
        out[0] = uint8_t(c[2]);
        out[1] = uint8_t(c[1]);
        out[2] = uint8_t(c[0]);
    }
};

void PointRows(RenderList& list, int32_t cy) {
    for (int32_t i = 0; i < list.count; ++i) {
        Entry& e = list.entries[size_t(i)];
        const bool shows = cy >= e.laid.top && cy < e.laid.bottom, nextShows = cy + 1 >= e.laid.top && cy + 1 < e.laid.bottom;
        e.row = shows ? e.layer->pixels().row(cy) : nullptr;
        e.nextRow = nextShows ? e.layer->pixels().row(cy + 1) : nullptr;
    }
}

}  // namespace

void Render(const CanvasState& canvas, const LayerState& layers, const ViewState& view, const MaskState& mask,
            uint8_t* buffer, int32_t bufferStride, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!buffer || !layers.currentWithPixels()) return;
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, canvas.width - x);
    height = std::min(height, canvas.height - y);
    if (width <= 0 || height <= 0 || view.width <= 0 || view.height <= 0) return;

    RenderList list = BuildList(layers);
    const uint16_t P = layers.alphaLayerOpacity;
    const Layer& traceSlot = layers.table[kTraceSlot];
    const bool tint = mask.displayed && mask.enabled;
    const float scale = float(view.scale);
    const Layer* trace = view.tracingMode && traceSlot.hasPixels() ? &traceSlot : nullptr;
    const Finisher finish{mask, trace, tint, scale != view.zoom};

    // Rows of the view are rendered independently: they split over the worker pool, each
    // band with its own chunk and its own copy of the list's row pointers.
    struct Band {
        explicit Band(const RenderList& rows) : list(rows) {}
        RenderList list;
        Chunk chunk;
        std::array<uint8_t, kChunk * 3> bgr;  // a chunk's view pixels, for the magnified view
        std::array<view::NormalRun, kMaxEntries> runs;
    };
    const view::FinishRunFn finishRun = trace || tint ? nullptr : view::ActiveViewKernels().finishRun;
    // The 1:1 and magnified views of Normal layers alone take every layer a group of pixels at
    // a time, with no running pixels kept between layers.
    const view::FlattenNormalRunsFn flattenNormalRuns =
        finishRun && list.allNormal ? view::ActiveViewKernels().flattenNormalRuns : nullptr;
    // Writes the view bytes of the chunk's pixels 0 .. n of row cy from `out`.
    auto finishChunk = [&](const Chunk& chunk, int32_t n, int32_t cy, uint8_t* out) {
        if (finishRun) return finishRun(chunk.acc, chunk.cx.data(), n, cy, out);
        for (int32_t i = 0; i < n; ++i, out += 3) finish(chunk.acc.load(i).result(), chunk.cx[size_t(i)], cy, out);
    };
    // Flattens the chunk's pixels 0 .. n of row cy and writes their view bytes from `out`.
    auto flattenAndFinish = [&](Band& band, int32_t n, int32_t cy, uint8_t* out) {
        Chunk& chunk = band.chunk;
        if (flattenNormalRuns && chunk.contiguous) {
            const int32_t x0 = chunk.cx[0];
            int32_t count = 0;
            for (int32_t i = 0; i < band.list.count; ++i) {
                const Entry& e = band.list.entries[size_t(i)];
                const int32_t from = std::max(e.laid.left - x0, 0), to = std::min(n, e.laid.right - x0);
                if (!e.row || from >= to) continue;
                band.runs[size_t(count++)] = {e.row + x0, e.nextRow ? e.nextRow + x0 : nullptr, from, to,
                                              e.layer->opacity, e.background};
            }
            return flattenNormalRuns(band.runs.data(), count, chunk.cx.data(), n, cy, out);
        }
        FlattenChunk(band.list, chunk, P);
        finishChunk(chunk, n, cy, out);
    };
    // Flattens the chunk's canvas pixels of row cy and writes each `repeat` times from `out`.
    auto emit = [&](Band& band, int32_t cy, uint8_t* out, int32_t repeat, int32_t limit) {
        Chunk& chunk = band.chunk;
        if (repeat == 1) {
            const int32_t n = std::min(chunk.count, limit);
            flattenAndFinish(band, n, cy, out);
            out += 3 * n;
        } else {
            flattenAndFinish(band, chunk.count, cy, band.bgr.data());
            for (int32_t i = 0; i < chunk.count; ++i) {
                const uint8_t* bgr = &band.bgr[size_t(i) * 3];
                for (int32_t k = 0; k < repeat && limit > 0; ++k, --limit, out += 3)
                    out[0] = bgr[0], out[1] = bgr[1], out[2] = bgr[2];
            }
        }
        chunk.count = 0;
        return out;
    };
    // Bands of at least 64 KB of layer pixels to lay.
    auto rowsPerBand = [&](int32_t cols) { return RowsPerBandFor(int64_t(cols) * 8 * std::max(list.count, 1)); };

    if (scale == view.zoom) {  // 1:1
        const int32_t cols = std::min(width, view.width), rows = std::min(height, view.height);
        if (!HostRgB24(buffer, bufferStride, cols, rows).valid()) return;
        ParallelRows(rows, rowsPerBand(cols), [&](int32_t first, int32_t end) {
            Band band(list);
            Chunk& chunk = band.chunk;
            chunk.contiguous = true;
            for (int32_t j = first; j < end; ++j) {
                PointRows(band.list, y + j);
                uint8_t* out = buffer + std::ptrdiff_t(j) * bufferStride;
                for (int32_t i = 0; i < cols; i += kChunk) {
                    chunk.count = std::min(kChunk, cols - i);
                    for (int32_t k = 0; k < chunk.count; ++k) chunk.cx[size_t(k)] = x + i + k;
                    out = emit(band, y + j, out, 1, kChunk);
                }
            }
        });
    } else if (scale < view.zoom) {  // reduced: nearest samples at fractional steps
        const float zoom = view.zoom, step = 1.0f / zoom;
        const int32_t cols = std::min(int32_t(float(width) * step + float(x) - 1.0f) - x + 1, view.width);
        const int32_t rows = std::min(int32_t(float(height) * step + float(y) - 1.0f) - y + 1, view.height);
        if (!HostRgB24(buffer, bufferStride, cols, rows).valid()) return;
        // The canvas row of view row j follows from the steps of the rows above it: a band
        // takes those steps again up to its first row (bands of 16 rows or more keep that cheap).
        ParallelRows(rows, std::max(rowsPerBand(cols), 16), [&](int32_t first, int32_t end) {
            Band band(list);
            Chunk& chunk = band.chunk;
            int32_t cy = y;
            float fy = 0.0f;
            auto stepDown = [&] {
                const int32_t advance = int32_t(fy + zoom);
                fy = fy + zoom - float(advance);
                cy += advance;
            };
            for (int32_t j = 0; j < first; ++j) stepDown();
            for (int32_t j = first; j < end && cy < y + height; ++j) {
                PointRows(band.list, cy);
                uint8_t* out = buffer + std::ptrdiff_t(j) * bufferStride;
                int32_t cx = x;
                float fx = 0.0f;
                for (int32_t i = 0; i < cols && cx < x + width; ++i) {
                    chunk.cx[size_t(chunk.count++)] = cx;
                    const int32_t advance = int32_t(fx + zoom);
                    fx = fx + zoom - float(advance);
                    cx += advance;
                    if (chunk.count == kChunk || i == cols - 1 || cx >= x + width) out = emit(band, cy, out, 1, kChunk);
                }
                stepDown();
            }
        });
    } else if (view.scale >= 1) {  // magnified: each canvas pixel an s x s block
        const int32_t s = view.scale;
        const int32_t cols = int32_t(std::min<int64_t>(int64_t(width) * s, view.width));
        const int32_t rows = int32_t(std::min<int64_t>(int64_t(height) * s, view.height));
        const int32_t blocks = (cols + s - 1) / s;
        if (!HostRgB24(buffer, bufferStride, cols, rows).valid()) return;
        ParallelRows(rows, rowsPerBand(blocks), [&](int32_t first, int32_t end) {
            Band band(list);
            Chunk& chunk = band.chunk;
            chunk.contiguous = true;
            for (int32_t j = first; j < end; ++j) {
                const int32_t cy = y + j / s;
                PointRows(band.list, cy);
                uint8_t* out = buffer + std::ptrdiff_t(j) * bufferStride;
                int32_t left = cols;
                for (int32_t i = 0; i < blocks; ++i) {
                    chunk.cx[size_t(chunk.count++)] = x + i;
                    if (chunk.count == kChunk || i == blocks - 1) {
                        const int32_t n = chunk.count;
                        const int32_t limit = std::min(left, n * s);
                        out = emit(band, cy, out, s, limit);
                        left -= limit;
                    }
                }
            }
        });
    }
}

}  // namespace calv
