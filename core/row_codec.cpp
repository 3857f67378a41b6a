/*
 * Encodes and decodes rows of layer planes (RGBA64) and mask planes (G16) as run-length byte
 * streams. ColourRun and MaskRun describe a run's layout: how a pixel narrows to its stored 8-bit
 * value, where that value goes after the count byte, and how it widens back. EncodeRuns and
 * DecodeRuns are shared templates over that layout. GetLine and PutLine clip the row to both the
 * canvas and the plane, and the public functions reject null pointers and pick the layout by plane
 * type.
 */
#include "core/row_codec.h"

#include <algorithm>

namespace calv {
namespace {

// Byte 0 of a run is its length and bytes 1 to 4 are R, G, B, A; decoding widens them, so a stored
// 255 comes back as 65280.
struct ColourRun {
    static constexpr int32_t kBytes = kColourRunBytes;
    using Pixel = RGBA64;
    using Value = RGBA32;
    static Value valueOf(const RGBA64& p) { return NarrowPixel(p); }
    static void put(uint8_t* out, Value v) {
        out[1] = v.r;
        out[2] = v.g;
        out[3] = v.b;
        out[4] = v.a;
    }
    static Pixel pixelOf(const uint8_t* run) { return Widen(RGBA32{run[1], run[2], run[3], run[4]}); }
};

// Byte 0 is the length and byte 1 the mask's high byte.
struct MaskRun {
    static constexpr int32_t kBytes = kMaskRunBytes;
    using Pixel = G16;
    using Value = uint8_t;
    static Value valueOf(G16 m) { return Narrow16(m); }
    static void put(uint8_t* out, Value v) { out[1] = v; }
    static Pixel pixelOf(const uint8_t* run) { return Widen8(run[1]); }
};

// Runs join pixels whose 8-bit values are equal, up to 255 pixels a run.
template <class Run>
std::size_t EncodeRuns(const typename Run::Pixel* src, int32_t count, uint8_t* dst) {
    uint8_t* out = dst;
    // src[0] is read even when count is below 1, and one run of it is written then.
    typename Run::Value value = Run::valueOf(src[0]);
    int32_t length = 1;
    for (int32_t i = 1; i < count; ++i) {
        const typename Run::Value next = Run::valueOf(src[i]);
        // Runs split at kLongestRun: 300 equal pixels give a run of 255 and one of 45.
        if (next == value && length < kLongestRun) {
            ++length;
            continue;
        }
        out[0] = uint8_t(length);
        Run::put(out, value);
        out += Run::kBytes;
        value = next;
        length = 1;
    }
    out[0] = uint8_t(length);
    Run::put(out, value);
    out += Run::kBytes;
    return std::size_t(out - dst);
}

template <class Run>
void DecodeRuns(const uint8_t* src, std::size_t srcBytes, typename Run::Pixel* dst, int32_t count) {
    // A partial run at the end of the input is ignored: 12 colour bytes end at byte 10, giving two
    // runs.
    const uint8_t* end = src + srcBytes - srcBytes % Run::kBytes;
    int32_t left = count;
    for (const uint8_t* run = src; left > 0 && run < end; run += Run::kBytes) {
        // A run longer than the pixels still wanted is cut, so dst never gets more than count
        // pixels.
        const int32_t length = std::min<int32_t>(run[0], left);
        dst = std::fill_n(dst, length, Run::pixelOf(run));
        left -= length;
    }
}

// The pixels of a canvas row that a plane holds.
int32_t RowLength(const CanvasState& canvas, int32_t planeWidth, int32_t planeHeight, int32_t row) {
    // A row beyond the canvas or the plane yields no pixels; otherwise the row is as wide as the
    // narrower of the two.
    if (row < 0 || row >= canvas.height || row >= planeHeight) return 0;
    return std::min(canvas.width, planeWidth);
}

// Canvas row `row` of a plane as runs, and back.
template <class Run>
int32_t GetLine(const CanvasState& canvas, const Plane<typename Run::Pixel>& plane, int32_t row, uint8_t* dst) {
    const int32_t n = RowLength(canvas, plane.width(), plane.height(), row);
    if (plane.empty() || !dst || n <= 0) return 0;
    return int32_t(EncodeRuns<Run>(plane.row(row), n, dst));
}

template <class Run>
void PutLine(const CanvasState& canvas, Plane<typename Run::Pixel>& plane, int32_t row, const uint8_t* src) {
    const int32_t n = RowLength(canvas, plane.width(), plane.height(), row);
    if (plane.empty() || n <= 0 || !src) return;
    // n runs of kBytes is the most that n pixels can encode to, so it bounds the input; decoding
    // stops once n pixels are written.
    DecodeRuns<Run>(src, std::size_t(n) * Run::kBytes, plane.row(row), n);
}

}  // namespace

std::size_t EncodeColourRuns(const RGBA64* src, int32_t count, uint8_t* dst) {
    // A null pointer writes nothing and reports 0 bytes.
    return src && dst ? EncodeRuns<ColourRun>(src, count, dst) : 0;
}

std::size_t EncodeMaskRuns(const G16* src, int32_t count, uint8_t* dst) {
    return src && dst ? EncodeRuns<MaskRun>(src, count, dst) : 0;
}

void DecodeColourRuns(const uint8_t* src, std::size_t srcBytes, RGBA64* dst, int32_t count) {
    if (src && dst) DecodeRuns<ColourRun>(src, srcBytes, dst, count);
}

void DecodeMaskRuns(const uint8_t* src, std::size_t srcBytes, G16* dst, int32_t count) {
    if (src && dst) DecodeRuns<MaskRun>(src, srcBytes, dst, count);
}

int32_t GetPlaneLineRLE(const CanvasState& canvas, const Plane<RGBA64>& plane, int32_t row, uint8_t* dst) {
    return GetLine<ColourRun>(canvas, plane, row, dst);
}

void PutPlaneLineRLE(const CanvasState& canvas, Plane<RGBA64>& plane, int32_t row, const uint8_t* src) {
    PutLine<ColourRun>(canvas, plane, row, src);
}

int32_t GetPlaneLineRLE(const CanvasState& canvas, const Plane<G16>& plane, int32_t row, uint8_t* dst) {
    return GetLine<MaskRun>(canvas, plane, row, dst);
}

void PutPlaneLineRLE(const CanvasState& canvas, Plane<G16>& plane, int32_t row, const uint8_t* src) {
    PutLine<MaskRun>(canvas, plane, row, src);
}

}  // namespace calv
