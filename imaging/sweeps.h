// Directional sweeps over an RGBA32 picture, worked in place so that each pixel's pull
// toward its predecessor propagates, and the tabulated channel mix they apply. The
// smoothing filters and the brush tip's blur share them.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/pixel.h"

namespace calv {

// A picture of packed rows, `width` pixels each.
struct SweepPicture {
    RGBA32* pixels;
    int32_t width, height;
    RGBA32* row(int32_t y) const { return pixels + std::size_t(y) * std::size_t(width); }
};

// The eight sweeps over the picture, in their order: four horizontal then four vertical,
// each (x0, x1, dx, y0, y1, dy). A horizontal sweep visits rows y0, y0 + dy, ... short of
// y1 and in each the pairs (x, y) -> (x + dx, y) up to the follower x1; a vertical one the
// row pairs (y, y + dy) up to the follower row y1 and in each the columns short of x1.
// pair(leader, follower, x, y, dx, dy) gets the leader's position.
template <bool kReadsDiagonal = false, class Pair>
void Sweeps(const SweepPicture& c, Pair&& pair) {
    if (c.width < 1 || c.height < 1) return;
    const int32_t W = c.width - 1, H = c.height - 1;
    const int32_t tuples[4][6] = {{0, W, 1, 0, H, 1}, {W, 0, -1, H, 0, -1}, {W, 0, -1, 0, H, 1}, {0, W, 1, H, 0, -1}};
    for (const auto& t : tuples) {
        const int32_t x0 = t[0], x1 = t[1], dx = t[2], y0 = t[3], y1 = t[4], dy = t[5];
        int32_t y = y0;
        if constexpr (!kReadsDiagonal) {
            // The rows of a horizontal sweep do not depend on one another: walk four at once
            // so that their chains of pairs overlap in the processor.
            for (; (y1 - y) * dy >= 4; y += 4 * dy) {
                RGBA32 *r0 = c.row(y), *r1 = c.row(y + dy), *r2 = c.row(y + 2 * dy), *r3 = c.row(y + 3 * dy);
                for (int32_t x = x0; x != x1; x += dx) {
                    pair(r0[x], r0[x + dx], x, y, dx, dy);
                    pair(r1[x], r1[x + dx], x, y + dy, dx, dy);
                    pair(r2[x], r2[x + dx], x, y + 2 * dy, dx, dy);
                    pair(r3[x], r3[x + dx], x, y + 3 * dy, dx, dy);
                }
            }
        }
        for (; y != y1; y += dy) {
            RGBA32* row = c.row(y);
            for (int32_t x = x0; x != x1; x += dx) pair(row[x], row[x + dx], x, y, dx, dy);
        }
    }
    for (const auto& t : tuples) {
        const int32_t x0 = t[0], x1 = t[1], dx = t[2], y0 = t[3], y1 = t[4], dy = t[5];
        for (int32_t y = y0; y != y1; y += dy) {
            RGBA32* lead = c.row(y);
            RGBA32* follow = c.row(y + dy);
            for (int32_t x = x0; x != x1; x += dx) pair(lead[x], follow[x], x, y, dx, dy);
        }
    }
}

// Q <- trunc(w Q + (1 - w) P) per channel, clamped to a byte.
inline uint8_t MixChannel(double w, uint8_t q, uint8_t p) {
    return uint8_t(std::clamp(int32_t(w * q + (1 - w) * p), 0, 255));
}

// The same mix for one weight, tabulated for every follower and leader byte: a sweep mixes
// millions of pairs with one or two weights.
class MixTable {
public:
    explicit MixTable(double w) {
        for (int32_t q = 0; q < 256; ++q)
            for (int32_t p = 0; p < 256; ++p) table_[size_t(q << 8 | p)] = MixChannel(w, uint8_t(q), uint8_t(p));
    }
    uint8_t operator()(uint8_t q, uint8_t p) const { return table_[size_t(q << 8 | p)]; }
    void mixAll(RGBA32& q, const RGBA32& p) const {
        q = {(*this)(q.r, p.r), (*this)(q.g, p.g), (*this)(q.b, p.b), (*this)(q.a, p.a)};
    }

private:
    std::array<uint8_t, 65536> table_;
};

// The value blur, in place: each follower is pulled toward a lighter leader by `lighter`
// and toward a darker one by `darker` (weights 0..1 of the follower kept; 0 or less keeps
// it whole), over the eight sweeps.
void ValueBlur(const SweepPicture& picture, double lighter, double darker);

}  // namespace calv
