// What a caller hands in, checked before any memory is touched: host buffers (address,
// sides, stride in bytes, bytes a pixel), counts and rectangles. Every check is done in
// 64 bits, so no value a caller can pass overflows on the way. What cannot be checked here
// is the caller's: a non-null address of a buffer smaller than its description.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/plane.h"

namespace calv {

// The largest picture the engine works with, and its bytes in the widest format (RGBA64):
// no host buffer, count or byte count the engine accepts describes more.
constexpr int64_t kMaxPixels = int64_t(kMaxCanvasSide) * kMaxCanvasSide;
constexpr int64_t kMaxHostBytes = kMaxPixels * 8;

// A side the engine can work with.
constexpr bool ValidSide(int64_t side) { return side >= 1 && side <= kMaxCanvasSide; }
// A count of pixels or values (a row, a plane) the engine can work with.
constexpr bool ValidCount(int64_t count) { return count >= 1 && count <= kMaxPixels; }

// A host buffer borrowed for one call: width x height pixels of bytesPerPixel bytes, rows
// strideBytes apart (top row first). channelBytes is the size of one channel (2 for 16-bit
// pixels), which the address and the stride must be multiples of.
struct HostBuffer {
    const void* base = nullptr;
    int64_t width = 0, height = 0, strideBytes = 0;
    int32_t bytesPerPixel = 1, channelBytes = 1;
    int64_t widest = kMaxCanvasSide;  // a run of values (one row) may be as long as a plane

    int64_t rowBytes() const { return width * bytesPerPixel; }
    // The bytes from the first pixel to the last one: what the buffer must hold.
    int64_t extentBytes() const { return strideBytes * (height - 1) + rowBytes(); }

    // Non-null and aligned; sides within the engine's limits; a stride neither negative nor
    // shorter than a row; no more bytes than the largest picture takes.
    bool valid() const {
        if (!base || reinterpret_cast<uintptr_t>(base) % uintptr_t(channelBytes) != 0) return false;
        if (width < 1 || width > widest || !ValidSide(height)) return false;
        if (strideBytes < rowBytes() || strideBytes % channelBytes != 0) return false;
        return extentBytes() <= kMaxHostBytes;
    }
    // Given, but described wrongly (a missing buffer is refused quietly).
    bool wrong() const { return base && !valid(); }
};

inline HostBuffer MakeHostBuffer(const void* base, int32_t strideBytes, int64_t width, int64_t height,
                             int32_t bytesPerPixel, int32_t channelBytes = 1) {
    return {base, width, height, strideBytes, bytesPerPixel, channelBytes};
}
// Rows follow one another without gaps.
inline HostBuffer PackedBuffer(const void* base, int64_t width, int64_t height, int32_t bytesPerPixel,
                               int32_t channelBytes = 1) {
    return {base, width, height, width * bytesPerPixel, bytesPerPixel, channelBytes};
}
// count pixels (or values) of bytesPerPixel bytes in one run.
inline HostBuffer CountBuffer(const void* base, int64_t count, int32_t bytesPerPixel, int32_t channelBytes = 1) {
    if (!ValidCount(count)) return {};
    return {base, count, 1, count * bytesPerPixel, bytesPerPixel, channelBytes, kMaxPixels};
}

// Host buffers by pixel format.
inline HostBuffer HostRgbA64(const void* base, int32_t strideBytes, int64_t width, int64_t height) {
    return MakeHostBuffer(base, strideBytes, width, height, 8, 2);
}
inline HostBuffer HostRgbA32(const void* base, int32_t strideBytes, int64_t width, int64_t height) {
    return MakeHostBuffer(base, strideBytes, width, height, 4);
}
inline HostBuffer HostRgB24(const void* base, int32_t strideBytes, int64_t width, int64_t height) {
    return MakeHostBuffer(base, strideBytes, width, height, 3);
}

// A canvas-sized buffer: no canvas, no buffer.
inline HostBuffer CanvasBuffer(const CanvasState& canvas, const void* base, int32_t strideBytes, int32_t bytesPerPixel,
                               int32_t channelBytes = 1) {
    return MakeHostBuffer(base, strideBytes, canvas.width, canvas.height, bytesPerPixel, channelBytes);
}
inline HostBuffer PackedCanvasBuffer(const CanvasState& canvas, const void* base, int32_t bytesPerPixel,
                                     int32_t channelBytes = 1) {
    return PackedBuffer(base, canvas.width, canvas.height, bytesPerPixel, channelBytes);
}

// A width x height rectangle given by a caller: sides within the engine's limits.
constexpr bool ValidRect(int64_t width, int64_t height) { return ValidSide(width) && ValidSide(height); }

// The rectangle at (x, y) lies inside rows of rowPixels pixels (and rows 0..y + height - 1).
constexpr bool RectInRows(int64_t x, int64_t y, int64_t width, int64_t height, int64_t rowPixels) {
    return ValidRect(width, height) && ValidSide(rowPixels) && x >= 0 && y >= 0 && x + width <= rowPixels &&
           y + height <= kMaxCanvasSide;
}

// The part of a caller's rectangle that lies on a w x h plane; nothing when the rectangle's
// sides are out of range or nothing is left.
inline ClippedRect ClipCallerRect(int32_t x, int32_t y, int64_t width, int64_t height, int32_t planeWidth,
                                  int32_t planeHeight) {
    if (!ValidRect(width, height)) return {};
    return ClipRect(x, y, int32_t(width), int32_t(height), planeWidth, planeHeight);
}

// An integer the caller gives for a ranged setting, held to [lo, hi] before any arithmetic.
constexpr int32_t Bounded(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace calv
