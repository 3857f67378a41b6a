/*
 * Changes the width of an RGBA picture by seams. A Carving holds packed copies of the pixels, the
 * protect values and the original column numbers. Each pass recomputes energy, finds the cheapest
 * seam by dynamic programming and removes it, and the passes must run in that order. Narrowing
 * repeats passes until the target width is reached. Widening runs the passes on a throwaway copy
 * only to learn which original pixels the seams cross, then writes the original out with a blended
 * pixel after each of them.
 */
#include "imaging/seam_carving.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace calv {
namespace {

// The picture being carved: its pixels, the protect values and each pixel's column in the
// original, all narrowed together as seams are taken out.
struct Carving {
    // stride stays at the starting width, so removal only shifts row tails. Entries from w to
    // stride in each row are left over and are never read.
    int32_t w, h, stride;  // current width; rows keep the original length
    std::vector<uint8_t> pixels;
    std::vector<float> protect;
    std::vector<int32_t> column;
    std::vector<float> energy, cost;
    std::vector<int32_t> seam;  // the column of the last seam in each row

    const uint8_t* px(int32_t x, int32_t y) const { return &pixels[(size_t(y) * size_t(stride) + size_t(x)) * 4]; }

    // Uses central differences summed over all four channels, with neighbours clamped at the
    // edges. For example, a horizontal step of 10 in R, G and B alone gives gx = 30, so the energy
    // is 30 plus the protect value.
    void computeEnergy() {
        for (int32_t y = 0; y < h; ++y) {
            const int32_t up = std::max(y - 1, 0), down = std::min(y + 1, h - 1);
            for (int32_t x = 0; x < w; ++x) {
                const int32_t left = std::max(x - 1, 0), right = std::min(x + 1, w - 1);
                float gx = 0, gy = 0;
                for (int c = 0; c < 4; ++c) {
                    gx += float(std::abs(px(right, y)[c] - px(left, y)[c]));
                    gy += float(std::abs(px(x, down)[c] - px(x, up)[c]));
                }
                const size_t at = size_t(y) * size_t(stride) + size_t(x);
                energy[at] = std::sqrt(gx * gx + gy * gy) + protect[at];
            }
        }
    }

    // The seam of least total energy, into `seam`.
    void findSeam() {
        // The cost of row 0 is its energy; each later cell adds the least of the up to three cells
        // above it.
        for (int32_t x = 0; x < w; ++x) cost[size_t(x)] = energy[size_t(x)];
        for (int32_t y = 1; y < h; ++y) {
            const float* above = &cost[size_t(y - 1) * size_t(stride)];
            for (int32_t x = 0; x < w; ++x) {
                float best = above[x];
                if (x > 0) best = std::min(best, above[x - 1]);
                if (x + 1 < w) best = std::min(best, above[x + 1]);
                const size_t at = size_t(y) * size_t(stride) + size_t(x);
                cost[at] = energy[at] + best;
            }
        }
        const float* last = &cost[size_t(h - 1) * size_t(stride)];
        // min_element takes the leftmost of equal costs. On the way up, ties keep the same column,
        // and the left neighbour is preferred over the right.
        int32_t x = int32_t(std::min_element(last, last + w) - last);
        for (int32_t y = h - 1; y >= 0; --y) {
            seam[size_t(y)] = x;
            if (y == 0) break;
            const float* above = &cost[size_t(y - 1) * size_t(stride)];
            int32_t next = x;
            if (x > 0 && above[x - 1] < above[next]) next = x - 1;
            if (x + 1 < w && above[x + 1] < above[next]) next = x + 1;
            x = next;
        }
    }

    void removeSeam() {
        for (int32_t y = 0; y < h; ++y) {
            const size_t row = size_t(y) * size_t(stride);
            const size_t x = size_t(seam[size_t(y)]), tail = size_t(w) - x - 1;
            // Shifts the w - x - 1 entries right of the seam one place left in all three arrays
            // together, so column still names original columns. energy and cost are not moved,
            // because the next pass recomputes them.
            std::memmove(&pixels[(row + x) * 4], &pixels[(row + x + 1) * 4], tail * 4);
            std::memmove(&protect[row + x], &protect[row + x + 1], tail * sizeof(float));
            std::memmove(&column[row + x], &column[row + x + 1], tail * sizeof(int32_t));
        }
        --w;
    }
};

// `protect` is empty or covers the picture.
Carving StartCarving(ConstBytePicture src, ChannelView<const uint16_t> protect) {
    const int32_t w = src.width, h = src.height;
    // Rows are stored packed, with stride equal to width; the caller has already checked for four
    // channels.
    Carving c{w, h, w, {}, {}, {}, {}, {}, {}};
    const size_t n = size_t(w) * size_t(h);
    c.pixels.resize(n * 4);
    for (int32_t y = 0; y < h; ++y) std::memcpy(&c.pixels[size_t(y) * size_t(w) * 4], src.row(y), size_t(w) * 4);
    c.protect.assign(n, 0.0f);
    if (!protect.empty())
        for (int32_t y = 0; y < h; ++y) {
            const uint16_t* p = protect.row(y);
            for (int32_t x = 0; x < w; ++x) c.protect[size_t(y) * size_t(w) + size_t(x)] = p[x];
        }
    c.column.resize(n);
    for (size_t i = 0; i < n; ++i) c.column[i] = int32_t(i % size_t(w));
    c.energy.resize(n);
    c.cost.resize(n);
    c.seam.resize(size_t(h));
    return c;
}

// One widening round: `count` (at most w) seams of the w-wide picture `src` found on a copy
// and doubled into the (w + count)-wide `dst`.
void Widen(ConstBytePicture src, ChannelView<const uint16_t> protect, BytePicture dst, int32_t count) {
    const int32_t w = src.width, h = src.height;
    Carving c = StartCarving(src, protect);
    // Each seam is removed before the next is found, so no original pixel is marked twice. Every
    // row therefore gets exactly count marks, which fill its w + count pixels in dst.
    std::vector<uint8_t> doubled(size_t(w) * size_t(h), 0);  // seams through each original pixel
    for (int32_t k = 0; k < count; ++k) {
        c.computeEnergy();
        c.findSeam();
        for (int32_t y = 0; y < h; ++y)
            doubled[size_t(y) * size_t(w) +
                    size_t(c.column[size_t(y) * size_t(c.stride) + size_t(c.seam[size_t(y)])])] = 1;
        c.removeSeam();
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src.row(y);
        uint8_t* d = dst.row(y);
        for (int32_t x = 0; x < w; ++x) {
            std::memcpy(d, s + 4 * x, 4);
            d += 4;
            if (!doubled[size_t(y) * size_t(w) + size_t(x)]) continue;
            const uint8_t* right = s + 4 * std::min(x + 1, w - 1);
            // Rounds halves up; for example, 10 and 13 give 12. At the last column, the right
            // neighbour is the pixel itself.
            for (int ch = 0; ch < 4; ++ch) d[ch] = uint8_t((s[4 * x + ch] + right[ch] + 1) / 2);
            d += 4;
        }
    }
}

}  // namespace

bool SeamCarveWidth(ConstBytePicture src, ChannelView<const uint16_t> protect, BytePicture dst) {
    if (src.empty() || dst.empty() || src.channels != 4 || dst.channels != 4 || dst.height != src.height) return false;
    const int32_t w = src.width, h = src.height, newWidth = dst.width;
    // A protect plane of the wrong shape is dropped instead of failing the call.
    if (protect.channels != 1 || protect.width < w || protect.height < h) protect = {};
    // Equal widths also take this path and copy src unchanged.
    if (newWidth <= w) {
        Carving c = StartCarving(src, protect);
        while (c.w > newWidth) {
            c.computeEnergy();
            c.findSeam();
            c.removeSeam();
        }
        for (int32_t y = 0; y < h; ++y) std::memcpy(dst.row(y), c.px(0, y), size_t(newWidth) * 4);
        return true;
    }
    // Widening by more than the width goes in rounds, each at most doubling the picture;
    // the protect values follow the original columns only in the first round.
    std::vector<uint8_t> current, next;
    int32_t width = w;
    while (width < newWidth) {
        // For example, widening from 100 to 250 runs one round of 100 seams into a 200-wide
        // buffer, then 50 more straight into dst.
        const int32_t count = std::min(newWidth - width, width);
        const bool last = width + count == newWidth;
        const ConstBytePicture from = width == w ? src : ConstBytePicture::packed(current.data(), width, h, 4);
        if (!last) next.resize(size_t(width + count) * size_t(h) * 4);
        const BytePicture to = last ? dst : BytePicture::packed(next.data(), width + count, h, 4);
        Widen(from, width == w ? protect : ChannelView<const uint16_t>{}, to, count);
        // After a round, current holds what was just written, and next keeps the older buffer to
        // be resized for the following round.
        current.swap(next);
        width += count;
    }
    return true;
}

}  // namespace calv
