/*
 * Replaces colours, runs seeded 4-connected fills, finds a colour a picture lacks, and paints
 * rectangles and ellipses, on byte pictures read row by row through their stride. The seeded fills
 * share one span walk, WalkSpans. For each row, the walk asks a region object whether a pixel
 * belongs and has it mark the pixel. FlaggedRegion sets bytes of a caller's flag plane,
 * PaintedRegion paints the picture itself, and NarrowedRegion sets bits for a 16-bit plane.
 * FloodFillRGBA32 paints in place when the caller says the colour is absent (FirstAbsentColour
 * finds one); otherwise it flags first and paints in a second pass.
 */
#include "effects/fill/flood_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace calv {
namespace {

// A picture of `channels` bytes a pixel whose rows do not overlap.
bool PictureFits(ConstBytePicture picture, int32_t channels) {
    // The stride must hold at least width × channels bytes, so a 10-pixel RGBA row needs 40 or
    // more; the product is taken in ptrdiff_t so a wide picture cannot overflow int32_t.
    return !picture.empty() && picture.channels == channels &&
           picture.strideBytes >= std::ptrdiff_t(picture.width) * channels;
}

bool OnPicture(ConstBytePicture picture, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

// Reads red, green and blue only, so alpha never takes part in a comparison and the result's top
// byte is zero.
uint32_t PackedAt(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

}  // namespace

bool ReplaceColourRGBA32(BytePicture picture, uint32_t colour, uint32_t replacement, int64_t tolerance, Replace how) {
    if (!PictureFits(picture, 4)) return false;
    // The replacement is unpacked low byte first; the alpha byte is written only by the exact
    // mode.
    const uint8_t to[4] = {uint8_t(replacement), uint8_t(replacement >> 8), uint8_t(replacement >> 16),
                           uint8_t(replacement >> 24)};
    // The top byte is dropped because PackedAt yields zero there; a colour carrying alpha would
    // otherwise never match exactly.
    const uint32_t key = colour & 0xFFFFFF;
    const int32_t width = picture.width;
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* p = picture.row(y);
        if (how == Replace::ExactWithAlpha) {
            // Exact mode ignores the tolerance and copies all four bytes, alpha included.
            for (int32_t x = 0; x < width; ++x, p += 4)
                if (PackedAt(p) == key) std::memcpy(p, to, 4);
        } else {
            // A pixel matches when its squared distance is at most the tolerance: 0 is an exact
            // match and a negative tolerance matches nothing. Alpha is kept.
            for (int32_t x = 0; x < width; ++x, p += 4)
                if (SquaredDistance(p, key) <= tolerance) p[0] = to[0], p[1] = to[1], p[2] = to[2];
        }
    }
    return true;
}

namespace {

// The span walk of the fill. `region` says for one row (set by row(y)) whether pixel x is
// inside and not yet marked, and marks it; a marked pixel is never inside again, which
// bounds the work by the area. Each span is a run of the row y - dy already filled: its
// row y is scanned, the run grown to both sides, and the rows beyond it (and back where
// it overhangs) queued.
template <class Region>
void WalkSpans(int32_t height, int32_t seedX, int32_t seedY, std::vector<FillSpan>& spans, Region& region) {
    spans.clear();
    // The first seed span scans the seed's row, queueing the row below and the run's parts beyond
    // the seed column back up. The second scans the row above at the seed column, so together they
    // cover the run's whole upper row. With seedY 0 the second has y -1 and is dropped.
    spans.push_back({seedX, seedX, seedY, 1});
    spans.push_back({seedX, seedX, seedY - 1, -1});
    while (!spans.empty()) {
        // Copied before pop_back, since later pushes may reallocate.
        const FillSpan s = spans.back();
        spans.pop_back();
        // Spans are pushed without a row check, so those off the picture are discarded here.
        if (s.y < 0 || s.y >= height) continue;
        region.row(s.y);
        int32_t x1 = s.left, x = x1;
        // If the span's first pixel is inside, the run grows left past s.left. That part lies
        // beyond the previous row's span, so it is queued back (-dy). Example: span 2..8 of row 5
        // from row 4 (dy 1), with row 5 inside at 0..3 and 6..10. Pixels 1 and 0 are marked, x
        // becomes 0, and (0, 1, row 4, -1) is queued.
        if (region.inside(x)) {
            while (region.inside(x - 1)) region.mark(--x);
            if (x < x1) spans.push_back({x, x1 - 1, s.y - s.dy, -s.dy});
        }
        // Continuing: 2 and 3 are marked and (0, 3, row 6, 1) queued; the gap 4..5 is skipped.
        // Then 6..10 are marked and (6, 10, row 6, 1) queued; since 10 passes 8, (9, 10, row 4,
        // -1) is queued too. Marking each pixel as it is passed keeps the inner loop from
        // revisiting it.
        while (x1 <= s.right) {
            while (region.inside(x1)) region.mark(x1++);
            if (x1 > x) spans.push_back({x, x1 - 1, s.y + s.dy, s.dy});
            // The run overhangs the span on the right; that part goes back toward the row the span
            // came from.
            if (x1 - 1 > s.right) spans.push_back({s.right + 1, x1 - 1, s.y - s.dy, -s.dy});
            // x1 sits on an outside pixel or past the edge, so it is stepped over before the gap
            // skip.
            ++x1;
            while (x1 < s.right && !region.inside(x1)) ++x1;
            x = x1;
        }
    }
}

// Near the seed's colour, marked in a flag plane.
template <int32_t Channels>
struct FlaggedRegion {
    // Flag rows are width bytes apart with no stride of their own. The caller clears them, so a
    // byte already set to 1 acts as a wall.
    ConstBytePicture picture;
    int32_t width;
    uint8_t* flags;
    uint32_t seed;
    int64_t tolerance;
    const uint8_t* pixels = nullptr;
    uint8_t* marks = nullptr;

    void row(int32_t y) {
        pixels = picture.row(y);
        marks = flags + std::ptrdiff_t(y) * width;
    }
    // Bounds, then the flag, then the distance: a marked pixel fails before its colour is read.
    // Channels sets the pixel step, while the distance reads three bytes.
    bool inside(int32_t x) const {
        return x >= 0 && x < width && marks[x] == 0 &&
               SquaredDistance(pixels + std::ptrdiff_t(x) * Channels, seed) <= tolerance;
    }
    // Writes exactly 1, the value ColourFlaggedRGBA32 tests for.
    void mark(int32_t x) { marks[x] = 1; }
};

// Near the seed's colour, marked by taking the fill colour, which the picture does not
// hold: a pixel of that colour is one already filled.
struct PaintedRegion {
    // colour must be 24-bit, as FloodFillRGBA32 makes it, because inside() compares it with
    // PackedAt's zero-topped value.
    BytePicture picture;
    int32_t width;
    uint32_t seed, colour;
    int64_t tolerance;
    uint8_t* pixels = nullptr;

    void row(int32_t y) { pixels = picture.row(y); }
    bool inside(int32_t x) const {
        if (x < 0 || x >= width) return false;
        const uint8_t* p = pixels + std::ptrdiff_t(x) * 4;
        // A pixel already holding the fill colour counts as filled, so pixels that held it
        // beforehand act as walls. That is why this region is used only when the caller declares
        // the colour absent.
        return PackedAt(p) != colour && SquaredDistance(p, seed) <= tolerance;
    }
    void mark(int32_t x) {
        uint8_t* p = pixels + std::ptrdiff_t(x) * 4;
        // Only red, green and blue are written, so alpha is kept and the pixel now reads back as
        // colour.
        p[0] = uint8_t(colour), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour >> 16);
    }
};

// Near the seed's colour in the 8-bit narrowing of a 16-bit plane, marked in a bit plane.
struct NarrowedRegion {
    PixelView<const RGBA64> plane;
    int32_t width, wordsPerRow;
    uint64_t* bits;
    int32_t seedR, seedG, seedB;
    int64_t tolerance;
    const RGBA64* pixels = nullptr;
    uint64_t* marks = nullptr;

    void row(int32_t y) {
        pixels = plane.row(y);
        // Bit rows are wordsPerRow words apart, the length FloodBitWords gives.
        marks = bits + std::ptrdiff_t(y) * wordsPerRow;
    }
    bool inside(int32_t x) const {
        if (x < 0 || x >= width || FloodBit(marks, x)) return false;
        const RGBA64 p = pixels[x];
        const int32_t dr = int32_t(Narrow16(p.r)) - seedR, dg = int32_t(Narrow16(p.g)) - seedG,
                      db = int32_t(Narrow16(p.b)) - seedB;
        return int64_t(dr * dr + dg * dg + db * db) <= tolerance;
    }
    // Sets bit x % 64 of word x / 64, the bit FloodBit reads: x 70 is bit 6 of word 1.
    void mark(int32_t x) { marks[x >> 6] |= uint64_t(1) << (x & 63); }
};

}  // namespace

bool FloodFlags(ConstBytePicture picture, int32_t seedX, int32_t seedY, int64_t tolerance, uint8_t* flags,
                std::vector<FillSpan>& spans) {
    if (!flags || !(PictureFits(picture, 3) || PictureFits(picture, 4))) return false;
    if (!OnPicture(picture, seedX, seedY)) return false;
    // The seed is read at the picture's channel step; a fourth channel is ignored.
    const uint32_t seed = PackedAt(picture.row(seedY) + std::ptrdiff_t(seedX) * picture.channels);
    // The channel count becomes a template argument so the pixel step is a constant in the walk.
    if (picture.channels == 3) {
        FlaggedRegion<3> region{picture, picture.width, flags, seed, tolerance};
        WalkSpans(picture.height, seedX, seedY, spans, region);
    } else {
        FlaggedRegion<4> region{picture, picture.width, flags, seed, tolerance};
        WalkSpans(picture.height, seedX, seedY, spans, region);
    }
    return true;
}

// Words per bit row, rounded up: width 64 gives 1 and 65 gives 2; zero or negative gives 0.
int32_t FloodBitWords(int32_t width) { return width > 0 ? (width + 63) / 64 : 0; }

bool FloodBits64(PixelView<const RGBA64> plane, int32_t seedX, int32_t seedY, int64_t tolerance, uint64_t* bits,
                 std::vector<FillSpan>& spans) {
    // A stride shorter than the width would make rows overlap.
    if (plane.empty() || !bits || plane.stride < plane.width) return false;
    if (!plane.contains(seedX, seedY)) return false;
    const RGBA64 seed = plane.at(seedX, seedY);
    const int32_t width = plane.width;
    NarrowedRegion region{
        plane, width, FloodBitWords(width), bits, Narrow16(seed.r), Narrow16(seed.g), Narrow16(seed.b), tolerance};
    WalkSpans(plane.height, seedX, seedY, spans, region);
    return true;
}

FillBox MarkedBox(const uint64_t* bits, int32_t width, int32_t height) {
    FillBox box;
    if (!bits) return box;
    const int32_t words = FloodBitWords(width);
    // left starts at width so the first marked column replaces it. right stays -1 until a marked
    // row is met, which is how that first row sets top.
    box.left = width;
    for (int32_t y = 0; y < height; ++y) {
        const uint64_t* row = bits + std::ptrdiff_t(y) * words;
        for (int32_t w = 0; w < words; ++w) {
            if (!row[w]) continue;
            if (box.right < 0) box.top = y;
            box.bottom = y;
            box.left = std::min(box.left, w * 64 + std::countr_zero(row[w]));
            // The backward scan stops at word w at the latest, since it is non-zero. Example,
            // width 100 with bits 3 and 70 set: left 0 × 64 + 3 = 3; the last word is 1, with bit
            // 6 highest, so right is 64 + 6 = 70.
            int32_t last = words - 1;
            while (!row[last]) --last;
            box.right = std::max(box.right, last * 64 + 63 - std::countl_zero(row[last]));
            // The rest of the row was covered by the backward scan.
            break;
        }
    }
    // With nothing marked, left goes back to 0 so the box equals the default empty one.
    if (box.right < 0) box.left = 0;
    return box;
}

bool FloodFillRGBA32(BytePicture picture, int32_t seedX, int32_t seedY, uint32_t colour, int64_t tolerance,
                     FillColour fillColour) {
    if (!PictureFits(picture, 4)) return false;
    if (!OnPicture(picture, seedX, seedY)) return false;
    const int32_t width = picture.width, height = picture.height;
    colour &= 0xFFFFFF;
    std::vector<FillSpan> spans;
    spans.reserve(1024);
    const uint32_t seed = PackedAt(picture.row(seedY) + std::ptrdiff_t(seedX) * 4);
    // An absent colour lets the picture record the fill itself: no flag plane, no second pass.
    if (fillColour == FillColour::Absent) {
        PaintedRegion region{picture, width, seed, colour, tolerance};
        WalkSpans(height, seedX, seedY, spans, region);
        return true;
    }
    // One zeroed byte per pixel, packed width bytes a row as FloodFlags expects; the size is
    // computed in size_t.
    std::vector<uint8_t> flags(std::size_t(width) * std::size_t(height), 0);
    // The colour may already be in the picture, and painting in place would make those pixels look
    // filled and stop the walk there.
    FloodFlags(picture, seedX, seedY, tolerance, flags.data(), spans);
    const uint8_t r = uint8_t(colour), g = uint8_t(colour >> 8), b = uint8_t(colour >> 16);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = picture.row(y);
        const uint8_t* f = flags.data() + std::ptrdiff_t(y) * width;
        for (int32_t x = 0; x < width; ++x, p += 4)
            if (f[x]) p[0] = r, p[1] = g, p[2] = b;
    }
    return true;
}

void ColourFlaggedRGBA32(uint8_t* picture, const uint8_t* flags, std::size_t count, uint8_t r, uint8_t g, uint8_t b,
                         uint8_t a) {
    if (!picture || !flags) return;
    // A pixel changes only when its flag is exactly 1, and then all four bytes are written.
    for (std::size_t i = 0; i < count; ++i)
        if (flags[i] == 1) picture[i * 4] = r, picture[i * 4 + 1] = g, picture[i * 4 + 2] = b, picture[i * 4 + 3] = a;
}

uint32_t FirstAbsentColour(const uint8_t* picture, std::size_t count) {
    if (!picture) return 0;
    // An ordinary picture lacks some red with green = blue = 0: one pass decides.
    bool reds[256] = {};
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, picture + i * 4, 4);
        if ((v & 0xFFFF00u) == 0) reds[v & 0xFF] = true;
    }
    // Packed colours 0..255 are exactly those with green and blue zero, so the first red missing
    // is also the lowest absent colour overall.
    for (uint32_t r = 0; r < 256; ++r)
        if (!reds[r]) return r;
    // Otherwise one more pass marks every colour held, and the lowest unmarked one wins.
    std::vector<uint64_t> held(std::size_t(1) << 18, 0);
    // held has one bit for each of the 2^24 colours, in 2^18 words; PackedAt keeps c below 2^24,
    // so c >> 6 stays in range.
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t c = PackedAt(picture + i * 4);
        held[c >> 6] |= uint64_t(1) << (c & 63);
    }
    // The first word not all ones holds the lowest unmarked colour: word 5 with low bits 0111
    // gives 5 × 64 + 3 = 323.
    for (std::size_t w = 0; w < held.size(); ++w)
        if (held[w] != ~uint64_t(0)) return uint32_t(w << 6) + uint32_t(std::countr_one(held[w]));
    // Reached only when all 2^24 colours are held.
    return 256;
}

void FillRectRGB24(BytePicture picture, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const uint8_t rgb[3]) {
    if (!PictureFits(picture, 3)) return;
    const int32_t width = picture.width, height = picture.height;
    // Corners are sorted and clamped in int64_t, so x0 -5 and x1 3 at width 10 give columns 0..3.
    // A rectangle off the picture ends with left > right or top > bottom, and nothing is drawn.
    const int64_t left = std::max<int64_t>(std::min(x0, x1), 0), right = std::min<int64_t>(std::max(x0, x1), width - 1);
    const int64_t top = std::max<int64_t>(std::min(y0, y1), 0),
                  bottom = std::min<int64_t>(std::max(y0, y1), height - 1);
    for (int64_t y = top; y <= bottom; ++y) {
        uint8_t* p = picture.row(int32_t(y)) + left * 3;
        for (int64_t x = left; x <= right; ++x, p += 3) p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
    }
}

void FillEllipseRGB24(BytePicture picture, int64_t cx, int64_t cy, int64_t a, int64_t b, const uint8_t rgb[3]) {
    if (!PictureFits(picture, 3)) return;
    const int32_t height = picture.height;
    // Half-axes below 1 become 1, keeping the division by b defined; a = b = 1 draws three pixels
    // on the centre row and one above and below.
    a = std::max<int64_t>(a, 1), b = std::max<int64_t>(b, 1);
    const int64_t top = std::max<int64_t>(cy - b, 0), bottom = std::min<int64_t>(cy + b, height - 1);
    for (int64_t y = top; y <= bottom; ++y) {
        // Half the width of the row: a x sqrt(1 - (dy / b)^2), whole pixels.
        const double dy = double(y - cy) / double(b);
        // The sqrt argument is held at or above 0, and the epsilon keeps a value a hair below a
        // whole number from truncating a pixel short.
        const int64_t half = int64_t(double(a) * std::sqrt(std::max(0.0, 1.0 - dy * dy)) + 1e-9);
        // Each row is a one-row rectangle, reusing its column clipping.
        FillRectRGB24(picture, cx - half, y, cx + half, y, rgb);
    }
}

}  // namespace calv
