/*
 * Narrows RGBA64 pictures to RGBA32 or RGB24 host rows and copies channels between packed three-
 * and four-byte buffers. Narrowing first checks channel counts and matching sides, then spreads
 * rows over the worker pool unless the source and destination spans overlap, when the rows go in
 * order on one thread. The packed conversions return at once on a null pointer.
 */
#include "core/convert.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/plane.h"
#include "core/worker_pool.h"

namespace calv {
namespace {

// Whether two areas of `height` rows, the given strides apart, share a byte.
bool Overlap(const void* a, std::ptrdiff_t aStride, int64_t aRow, const void* b, std::ptrdiff_t bStride, int64_t bRow,
             int32_t height) {
    // The byte span the rows reach, as [lowest, one past highest). With a negative stride the last
    // row lies below the first, so min and max put the ends in order, and the row's bytes are
    // added to the upper end. For example, 3 rows 100 bytes apart upward (stride -100) from
    // address 1000, each 40 bytes long, give [800, 1040).
    const auto extent = [&](const void* p, std::ptrdiff_t stride, int64_t row) {
        const uintptr_t first = reinterpret_cast<uintptr_t>(p);
        const uintptr_t last = first + uintptr_t(int64_t(height - 1) * stride);
        return std::pair{std::min(first, last), std::max(first, last) + uintptr_t(row)};
    };
    const auto [a0, a1] = extent(a, aStride, aRow);
    const auto [b0, b1] = extent(b, bStride, bRow);
    // Two half-open spans share a byte only when each starts before the other ends.
    return a0 < b1 && b0 < a1;
}

template <class Out, class Narrow>
void NarrowRows(RGBA64Picture src, BytePicture dst, Narrow narrowPixel) {
    // The destination must hold exactly one Out per pixel: 4 bytes for RGBA32, 3 for RGB24.
    if (src.empty() || dst.empty() || src.channels != 4 || dst.channels != int32_t(sizeof(Out))) return;
    if (src.width != dst.width || src.height != dst.height) return;
    const int32_t width = src.width, height = src.height;
    auto rows = [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const RGBA64* s = reinterpret_cast<const RGBA64*>(src.row(y));
            Out* d = reinterpret_cast<Out*>(dst.row(y));
            for (int32_t x = 0; x < width; ++x) d[x] = narrowPixel(s[x]);
        }
    };
    // A caller may narrow in place, where a row's output lands on rows above it that were
    // read already: then the rows must go in order, on one thread.
    if (Overlap(src.data, src.strideBytes, int64_t(width) * 8, dst.data, dst.strideBytes,
                int64_t(width) * int64_t(sizeof(Out)), height))
        rows(0, height);
    else
        ParallelRows(height, RowsPerBandFor(int64_t(width) * 8), rows);
}

}  // namespace

void RGBA64ToRGBA32(RGBA64Picture src, BytePicture dst) { NarrowRows<RGBA32>(src, dst, NarrowPixel); }

void RGBA64ToRGB24(RGBA64Picture src, BytePicture dst) { NarrowRows<RGB24>(src, dst, NarrowRgb); }

void RGB24IntoRGBA32(const uint8_t* src, uint8_t* dst, int64_t count) {
    if (!src || !dst) return;
    // Only the colour bytes are written, so the destination's fourth byte stays as it was.
    for (int64_t i = 0; i < count; ++i, src += 3, dst += 4) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
}

void RGBA32ToRGB24(const uint8_t* src, uint8_t* dst, int64_t count) {
    if (!src || !dst) return;
    for (int64_t i = 0; i < count; ++i, src += 4, dst += 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
}

void RGBA32AlphaToGrey24(const uint8_t* src, uint8_t* dst, int64_t count) {
    if (!src || !dst) return;
    for (int64_t i = 0; i < count; ++i, src += 4, dst += 3) dst[0] = dst[1] = dst[2] = src[3];
}

void RGB24GreyIntoAlpha32(const uint8_t* src, uint8_t* dst, int64_t count) {
    if (!src || !dst) return;
    // Only the fourth byte is written; the destination's colour bytes are left unchanged.
    for (int64_t i = 0; i < count; ++i, src += 3, dst += 4) dst[3] = GreyOf(src[0], src[1], src[2]);
}

}  // namespace calv
