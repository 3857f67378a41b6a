#include "effects/blur/blur_kernels.h"

#include <algorithm>
#include <climits>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/alloc.h"
#include "imaging/opencv_setup.h"

namespace calv {
namespace {

bool UsablePicture(ConstBytePicture picture) { return !picture.empty() && picture.channels <= 4; }
// A source and a destination of the same sides and channels.
bool UsablePair(ConstBytePicture src, ConstBytePicture dst) {
    return UsablePicture(src) && !dst.empty() && dst.width == src.width && dst.height == src.height &&
           dst.channels == src.channels;
}
// A radius no larger than the picture can use.
int32_t HeldRadius(int32_t radius, int32_t w, int32_t h) { return std::clamp(radius, 0, std::max(w, h)); }

// A picture-sized scratch picture, admitted before it is allocated.
struct Scratch {
    std::unique_ptr<uint8_t[]> block;
    explicit Scratch(std::size_t bytes) : block(AllocateBlock<uint8_t>(bytes)) {}
    uint8_t* data() { return block.get(); }
};
// A packed scratch picture of the shape of `like`.
struct ScratchPicture : Scratch {
    BytePicture view;
    explicit ScratchPicture(ConstBytePicture like)
        : Scratch(like.valueCount()), view(BytePicture::packed(data(), like.width, like.height, like.channels)) {}
};

cv::Mat RectKernel(int32_t radius) {
    return cv::getStructuringElement(cv::MORPH_RECT, {2 * radius + 1, 2 * radius + 1});
}

}  // namespace

void BoxBlur(ConstBytePicture src, BytePicture dst, int32_t radius) {
    if (!UsablePair(src, dst)) return;
    radius = HeldRadius(radius, src.width, src.height);
    if (radius == 0) return CopyPicture(src, dst);
    OpenCvSingleThreaded();
    cv::Mat out = ViewOf(dst);
    cv::blur(ViewOf(src), out, {2 * radius + 1, 2 * radius + 1}, {-1, -1}, cv::BORDER_REPLICATE);
}

void GaussianBlur(ConstBytePicture src, BytePicture dst, double sigma) {
    if (!UsablePair(src, dst)) return;
    if (!(sigma >= 0.05)) return CopyPicture(src, dst);
    sigma = std::min(sigma, double(std::max(src.width, src.height)));
    OpenCvSingleThreaded();
    cv::Mat in = ViewOf(src), out = ViewOf(dst);
    // OpenCV's kernel grows with sigma (six sigmas wide); beyond this the three box passes,
    // whose cost does not grow, are the faster.
    constexpr double kLargestDirectSigma = 3.0;
    if (sigma <= kLargestDirectSigma) {
        cv::GaussianBlur(in, out, {0, 0}, sigma, sigma, cv::BORDER_REPLICATE);
        return;
    }
    // Three box passes approximate the Gaussian: n boxes of widths wl and wl + 2 whose
    // variances sum to sigma^2 (box of width b: (b^2 - 1) / 12).
    constexpr int kPasses = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / kPasses + 1);
    int32_t wl = int32_t(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int32_t wu = wl + 2;
    const double m =
        std::round((12 * sigma * sigma - kPasses * wl * wl - 4.0 * kPasses * wl - 3.0 * kPasses) / (-4.0 * wl - 4));
    cv::Mat from = in;
    for (int pass = 0; pass < kPasses; ++pass) {
        const int32_t b = pass < m ? wl : wu;
        cv::blur(from, out, {b, b}, {-1, -1}, cv::BORDER_REPLICATE);
        from = out;
    }
}

void BlurMore(ConstBytePicture src, BytePicture dst, int32_t radius, float fraction) {
    if (!UsablePair(src, dst)) return;
    const double f = std::isnan(fraction) ? 0.0 : std::clamp(double(fraction), 0.0, 1.0);
    if (f == 0) return CopyPicture(src, dst);
    const int32_t r = std::max(1, HeldRadius(radius, src.width, src.height));
    GaussianBlur(src, dst, (r + 1) * 0.5);
    if (f < 1) {
        cv::Mat out = ViewOf(dst);
        cv::addWeighted(ViewOf(src), 1 - f, out, f, 0, out);
    }
}

// ---- Motion blur --------------------------------------------------------------------------

namespace {

// The mean of n consecutive pixels along each digital line of a family that covers the
// picture once. The line through (s, k) visits, for each step s along the major axis, the
// pixel k + offset[s] on the minor axis (x major when the line is nearer horizontal).
template <int kChannels>
void LineMeans(ConstBytePicture src, BytePicture dst, bool xMajor, const std::vector<int32_t>& offset, int32_t n) {
    const int32_t minor = xMajor ? src.height : src.width;
    const bool rising = offset.back() >= 0;  // offsets are monotonic, starting at 0
    const int32_t lo = rising ? 0 : offset.back(), hi = rising ? offset.back() : 0;
    const int32_t before = n / 2, after = n - 1 - before;
    const uint32_t half = uint32_t(n) / 2;
    const double inverse = 1.0 / n;
    // Step s of the line through k in a picture: its pixel's first byte.
    auto at = [&](auto picture, int32_t s, int32_t k) {
        const int32_t x = xMajor ? s : k + offset[size_t(s)];
        const int32_t y = xMajor ? k + offset[size_t(s)] : s;
        return picture.row(y) + std::size_t(x) * kChannels;
    };
    for (int32_t k = -hi; k < minor - lo; ++k) {
        // The steps at which this line is inside the picture: a run, since offsets are monotonic.
        int32_t a, b;  // [a, b)
        if (rising) {
            a = int32_t(std::lower_bound(offset.begin(), offset.end(), -k) - offset.begin());
            b = int32_t(std::upper_bound(offset.begin(), offset.end(), minor - 1 - k) - offset.begin());
        } else {
            a = int32_t(std::lower_bound(offset.begin(), offset.end(), minor - 1 - k, std::greater<>()) -
                        offset.begin());
            b = int32_t(std::upper_bound(offset.begin(), offset.end(), -k, std::greater<>()) - offset.begin());
        }
        if (a >= b) continue;
        // Running sums over the run, its end pixels repeated beyond it.
        uint32_t sum[kChannels] = {};
        const uint8_t *first = at(src, a, k), *last = at(src, b - 1, k);
        auto sample = [&](int32_t s) -> const uint8_t* { return s < a ? first : s >= b ? last : at(src, s, k); };
        for (int32_t s = a - before; s <= a + after; ++s) {
            const uint8_t* p = sample(s);
            for (int c = 0; c < kChannels; ++c) sum[c] += p[c];
        }
        for (int32_t s = a; s < b; ++s) {
            uint8_t* out = at(dst, s, k);
            for (int c = 0; c < kChannels; ++c) out[c] = uint8_t((sum[c] + half) * inverse);
            const uint8_t* enter = sample(s + after + 1);
            const uint8_t* leave = sample(s - before);
            for (int c = 0; c < kChannels; ++c) sum[c] += uint32_t(enter[c]) - leave[c];
        }
    }
}

}  // namespace

void MotionBlur(ConstBytePicture src, BytePicture dst, float angleDegrees, float length) {
    if (!UsablePair(src, dst)) return;
    const int32_t w = src.width, h = src.height;
    const double L = std::isnan(length) ? 0.0 : std::clamp(double(length), 0.0, 2.0 * std::max(w, h));
    const double angle = std::isfinite(angleDegrees) ? angleDegrees * std::numbers::pi / 180 : 0.0;
    const double dx = std::cos(angle), dy = -std::sin(angle);
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const double along = xMajor ? std::abs(dx) : std::abs(dy);  // major-axis steps per unit of length
    const int32_t n = 1 + int32_t(std::lround(L * along));
    if (n <= 1) return CopyPicture(src, dst);
    const double slope = xMajor ? dy / dx : dx / dy;
    std::vector<int32_t> offset(size_t(xMajor ? w : h));
    for (size_t s = 0; s < offset.size(); ++s) offset[s] = int32_t(std::lround(double(s) * slope));
    switch (src.channels) {
    case 1: return LineMeans<1>(src, dst, xMajor, offset, n);
    case 2: return LineMeans<2>(src, dst, xMajor, offset, n);
    case 3: return LineMeans<3>(src, dst, xMajor, offset, n);
    default: return LineMeans<4>(src, dst, xMajor, offset, n);
    }
}

// ---- Spin and zoom --------------------------------------------------------------------------

namespace {

// Averages the picture with resampled copies of itself: pass k mixes the running result
// half and half with itself moved by step(k), steps halving, so 2^passes samples spread
// evenly over the whole move. transform(t) is the sampling map for a fraction t of it
// (t may be negative).
template <class Transform>
void HalvingPasses(ConstBytePicture src, BytePicture dst, int32_t passes, double start, Transform&& transform) {
    OpenCvSingleThreaded();
    ScratchPicture scratch(src);
    cv::Mat in = ViewOf(src), out = ViewOf(dst);
    cv::Mat moved = ViewOf(scratch.view);
    const int flags = cv::INTER_LINEAR | cv::WARP_INVERSE_MAP;
    // The first pass takes both of its samples from the source: at start and start + 1/2.
    if (start != 0) {
        cv::warpAffine(in, out, transform(start), out.size(), flags, cv::BORDER_REPLICATE);
    } else {
        in.copyTo(out);
    }
    cv::warpAffine(in, moved, transform(start + 0.5), out.size(), flags, cv::BORDER_REPLICATE);
    cv::addWeighted(out, 0.5, moved, 0.5, 0, out);
    double step = 0.25;
    for (int32_t p = 1; p < passes; ++p, step *= 0.5) {
        cv::warpAffine(out, moved, transform(step), out.size(), flags, cv::BORDER_REPLICATE);
        cv::addWeighted(out, 0.5, moved, 0.5, 0, out);
    }
}

// Passes that bring samples a pixel apart over a move of `pixels`, within the bounds.
int32_t PassesFor(double pixels, int32_t maxPasses) {
    const int32_t need = pixels <= 1 ? 1 : int32_t(std::ceil(std::log2(pixels)));
    return std::clamp(need, 1, std::clamp(maxPasses, 1, 8));
}

}  // namespace

void SpinBlur(ConstBytePicture src, BytePicture dst, float degrees, int32_t maxPasses) {
    if (!UsablePair(src, dst)) return;
    const int32_t w = src.width, h = src.height;
    const double a = std::isfinite(degrees) ? std::clamp(double(degrees), -360.0, 360.0) : 0.0;
    const double farthest = std::hypot(w, h) / 2;
    const double arc = std::abs(a) * std::numbers::pi / 180 * farthest;
    if (arc < 0.5) return CopyPicture(src, dst);
    const cv::Point2f centre(float(w - 1) * 0.5f, float(h - 1) * 0.5f);
    const int32_t passes = PassesFor(arc, maxPasses);
    // Samples over [-a/2, a/2): the first at -a/2.
    HalvingPasses(src, dst, passes, -0.5, [&](double t) { return cv::getRotationMatrix2D(centre, a * t, 1.0); });
}

void ZoomBlur(ConstBytePicture src, BytePicture dst, float percent, int32_t maxPasses) {
    if (!UsablePair(src, dst)) return;
    const int32_t w = src.width, h = src.height;
    const double p = std::isfinite(percent) ? std::clamp(double(percent), 0.0, 90.0) : 0.0;
    const double nearest = 1 - p / 100;  // the scale of the innermost sample
    const double farthest = std::hypot(w, h) / 2;
    const double move = farthest * (1 - nearest);
    if (move < 0.5) return CopyPicture(src, dst);
    const int32_t passes = PassesFor(move, maxPasses);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    // Sampling at the scale nearest^t about the centre; scales multiply, so the samples are
    // spread evenly in the logarithm of the scale.
    HalvingPasses(src, dst, passes, 0.0, [&](double t) {
        const double s = std::pow(nearest, t);
        return cv::Mat((cv::Mat_<double>(2, 3) << s, 0, cx * (1 - s), 0, s, cy * (1 - s)));
    });
}

// ---- Surface blur ---------------------------------------------------------------------------

void SurfaceBlur(ConstBytePicture src, BytePicture dst, int32_t radius, float colourSigma) {
    if (!UsablePair(src, dst) || src.channels != 3) return;
    const int32_t r = std::max(1, HeldRadius(radius, src.width, src.height));
    const double sigma = std::isfinite(colourSigma) ? std::clamp(double(colourSigma), 0.1, 255.0) : 0.1;
    OpenCvSingleThreaded();
    cv::Mat out = ViewOf(dst);
    // OpenCV weighs colour by the sum of the three channel differences: three sigmas for one
    // sigma per channel.
    cv::bilateralFilter(ViewOf(src), out, 2 * std::min(r, kSurfaceBlurWindow) + 1, 3 * sigma, double(r),
                        cv::BORDER_REPLICATE);
}

// ---- Despeckle --------------------------------------------------------------------------------

namespace {

inline void SortPair(uint8_t& a, uint8_t& b) {
    const uint8_t lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
}
// The median of nine values (a sorting network that keeps only what the middle needs).
inline uint8_t MedianOfNine(std::array<uint8_t, 9> p) {
    SortPair(p[1], p[2]), SortPair(p[4], p[5]), SortPair(p[7], p[8]);
    SortPair(p[0], p[1]), SortPair(p[3], p[4]), SortPair(p[6], p[7]);
    SortPair(p[1], p[2]), SortPair(p[4], p[5]), SortPair(p[7], p[8]);
    SortPair(p[0], p[3]), SortPair(p[5], p[8]), SortPair(p[4], p[7]);
    SortPair(p[3], p[6]), SortPair(p[1], p[4]), SortPair(p[2], p[5]);
    SortPair(p[4], p[7]), SortPair(p[4], p[2]), SortPair(p[6], p[4]);
    SortPair(p[4], p[2]);
    return p[4];
}

}  // namespace

void Despeckle(BytePicture pixels, int32_t colourChannels) {
    if (!UsablePicture(pixels)) return;
    const int32_t w = pixels.width, h = pixels.height;
    const int32_t touched = std::clamp(colourChannels, 0, pixels.channels);
    const std::size_t ch = std::size_t(pixels.channels);
    const std::size_t rowBytes = std::size_t(w) * ch;
    // The source rows above, at and below the row being written, kept as they were, each
    // with its edge pixels repeated one place beyond it; and the neighbours' least and
    // greatest value of every byte of the row.
    const std::size_t padded = rowBytes + 2 * ch;
    std::vector<uint8_t> rows(3 * padded), lowest(rowBytes), highest(rowBytes);
    uint8_t *above = rows.data(), *at = above + padded, *below = at + padded;
    auto load = [&](uint8_t* into, int32_t y) {
        const uint8_t* row = pixels.row(std::clamp(y, 0, h - 1));
        std::memcpy(into + ch, row, rowBytes);
        std::memcpy(into, row, ch);
        std::memcpy(into + ch + rowBytes, row + rowBytes - ch, ch);
    };
    load(above, 0);
    load(at, 0);
    for (int32_t y = 0; y < h; ++y) {
        load(below, y + 1);
        // Byte by byte over the row (the compiler's vector min and max): in the padded rows
        // pixel x's bytes sit at x ch + ch, its left neighbour's at x ch, its right's at
        // x ch + 2 ch.
        const uint8_t *aL = above, *a = above + ch, *aR = above + 2 * ch;
        const uint8_t *mL = at, *m = at + ch, *mR = at + 2 * ch;
        const uint8_t *bL = below, *b = below + ch, *bR = below + 2 * ch;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const uint8_t l1 = std::min(std::min(aL[i], a[i]), std::min(aR[i], mL[i]));
            const uint8_t l2 = std::min(std::min(mR[i], bL[i]), std::min(b[i], bR[i]));
            const uint8_t h1 = std::max(std::max(aL[i], a[i]), std::max(aR[i], mL[i]));
            const uint8_t h2 = std::max(std::max(mR[i], bL[i]), std::max(b[i], bR[i]));
            lowest[i] = std::min(l1, l2);
            highest[i] = std::max(h1, h2);
        }
        uint8_t* out = pixels.row(y);
        for (std::size_t x = 0; x < std::size_t(w); ++x)
            for (std::size_t c = 0; c < std::size_t(touched); ++c) {
                const std::size_t i = x * ch + c;
                const uint8_t v = m[i];
                if (v >= lowest[i] && v <= highest[i]) continue;
                out[i] = MedianOfNine({aL[i], a[i], aR[i], mL[i], v, mR[i], bL[i], b[i], bR[i]});
            }
        std::swap(above, at);
        std::swap(at, below);
    }
}

// ---- Median ---------------------------------------------------------------------------------------

namespace {

// Histogram median, per channel: every column keeps the histogram of its 2r + 1 values
// around the row, and the window's histogram moves one column at a time. The window keeps
// sixteen coarse bins (the high four bits) up to date at every pixel and brings a block of
// sixteen fine bins up to date only when the median falls in it, so the work per pixel does
// not depend on the radius.
void HistogramMedian(ConstBytePicture src, BytePicture dst, int32_t r) {
    using Fine = std::array<uint16_t, 256>;
    using Coarse = std::array<uint16_t, 16>;
    const int32_t w = src.width, h = src.height, channels = src.channels;
    const std::size_t rowBytes = std::size_t(src.rowValues());
    // A channel that holds one value everywhere (the alpha of an opaque layer) is its own
    // median: it is copied, and only the others are worked.
    std::vector<int32_t> worked;
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t first = src.data[size_t(c)];
        bool constant = true;
        for (int32_t y = 0; y < h && constant; ++y) {
            const uint8_t* row = src.row(y);
            for (std::size_t i = size_t(c); i < rowBytes; i += size_t(channels))
                if (row[i] != first) {
                    constant = false;
                    break;
                }
        }
        if (!constant) {
            worked.push_back(c);
        } else {
            for (int32_t y = 0; y < h; ++y) {
                uint8_t* row = dst.row(y);
                for (std::size_t i = size_t(c); i < rowBytes; i += size_t(channels)) row[i] = first;
            }
        }
    }
    const uint32_t target = uint32_t(2 * r + 1) * uint32_t(2 * r + 1) / 2;  // values below the median
    const int32_t span = 2 * r + 1;
    // The picture is worked in strips of columns, so that the column histograms a strip
    // needs (its own columns and r more each side) stay in the processor's cache.
    const int32_t stripWidth = std::max(256, 4 * r);
    const int32_t widest = std::min(w, stripWidth + 2 * r);
    std::vector<Fine> fine(size_t(widest) * worked.size());
    std::vector<Coarse> coarse(fine.size());
    for (int32_t x0 = 0; x0 < w && !worked.empty(); x0 += stripWidth) {
        const int32_t x1 = std::min(w, x0 + stripWidth);
        const int32_t c0 = std::max(0, x0 - r), c1 = std::min(w, x1 + r), n = c1 - c0;
        std::fill(fine.begin(), fine.end(), Fine{});
        std::fill(coarse.begin(), coarse.end(), Coarse{});
        // Column x of the k-th worked channel, x clamped to the picture (its edges repeat).
        auto col = [&](int32_t x, size_t k) { return k * size_t(n) + size_t(std::clamp(x, 0, w - 1) - c0); };
        auto addRow = [&](int32_t y, int delta) {
            const uint8_t* row = src.row(std::clamp(y, 0, h - 1)) + size_t(c0) * size_t(channels);
            for (int32_t x = 0; x < n; ++x)
                for (size_t k = 0; k < worked.size(); ++k) {
                    const uint8_t v = row[size_t(x) * size_t(channels) + size_t(worked[k])];
                    const size_t i = k * size_t(n) + size_t(x);
                    fine[i][v] = uint16_t(fine[i][v] + delta);
                    coarse[i][v >> 4] = uint16_t(coarse[i][v >> 4] + delta);
                }
        };
        for (int32_t y = -r; y <= r; ++y) addRow(y, 1);
        for (int32_t y = 0; y < h; ++y) {
            if (y > 0) {
                addRow(y - r - 1, -1);
                addRow(y + r, 1);
            }
            for (size_t k = 0; k < worked.size(); ++k) {
                uint8_t* out = dst.row(y) + size_t(worked[k]);
                Coarse win{};
                Fine winFine{};
                std::array<int32_t, 16> syncedAt;  // the window position each fine block matches
                syncedAt.fill(INT32_MIN / 2);
                for (int32_t x = x0 - r; x <= x0 + r; ++x) {
                    const Coarse& add = coarse[col(x, k)];
                    for (int b = 0; b < 16; ++b) win[size_t(b)] = uint16_t(win[size_t(b)] + add[size_t(b)]);
                }
                for (int32_t x = x0; x < x1; ++x) {
                    if (x > x0) {
                        const Coarse& enter = coarse[col(x + r, k)];
                        const Coarse& leave = coarse[col(x - r - 1, k)];
                        for (int b = 0; b < 16; ++b)
                            win[size_t(b)] = uint16_t(win[size_t(b)] + enter[size_t(b)] - leave[size_t(b)]);
                    }
                    uint32_t below = 0;
                    int b = 0;
                    while (below + win[size_t(b)] <= target) below += win[size_t(b++)];
                    uint16_t* block = winFine.data() + b * 16;
                    const int32_t last = syncedAt[size_t(b)];
                    if (x - last >= span) {
                        std::fill_n(block, 16, uint16_t(0));
                        for (int32_t xx = x - r; xx <= x + r; ++xx) {
                            const uint16_t* add = fine[col(xx, k)].data() + b * 16;
                            for (int v = 0; v < 16; ++v) block[v] = uint16_t(block[v] + add[v]);
                        }
                    } else {
                        for (int32_t xx = last + 1; xx <= x; ++xx) {
                            const uint16_t* enter = fine[col(xx + r, k)].data() + b * 16;
                            const uint16_t* leave = fine[col(xx - r - 1, k)].data() + b * 16;
                            for (int v = 0; v < 16; ++v) block[v] = uint16_t(block[v] + enter[v] - leave[v]);
                        }
                    }
                    syncedAt[size_t(b)] = x;
                    int v = 0;
                    while (below + block[v] <= target) below += block[v++];
                    out[size_t(x) * size_t(channels)] = uint8_t(b * 16 + v);
                }
            }
        }
    }
}

}  // namespace

void MedianFilter(ConstBytePicture src, BytePicture dst, int32_t radius) {
    if (!UsablePair(src, dst)) return;
    radius = std::min(HeldRadius(radius, src.width, src.height), 127);  // column counts stay within 16 bits
    if (radius == 0) return CopyPicture(src, dst);
    if (radius <= 2 && src.channels != 2) {
        OpenCvSingleThreaded();
        cv::Mat out = ViewOf(dst);
        cv::medianBlur(ViewOf(src), out, 2 * radius + 1);
        return;
    }
    HistogramMedian(src, dst, radius);
}

void DustAndScratches(ConstBytePicture src, BytePicture dst, int32_t radius, int32_t threshold, float softness) {
    if (!UsablePair(src, dst)) return;
    MedianFilter(src, dst, radius);
    const double soft = std::isfinite(softness) ? std::clamp(double(softness), 0.0, 1.0) : 0.0;
    const double t = std::clamp(threshold, 0, 255);
    const double start = t * (1 - soft), span = t - start;
    // Mix weight of the median by the largest channel difference d: 0 up to `start`, rising
    // to 1 past the threshold.
    std::array<uint8_t, 256> weight{};  // of 255
    for (int d = 0; d < 256; ++d) {
        const double f = d > t ? 1.0 : span > 0 ? std::clamp((d - start) / span, 0.0, 1.0) : 0.0;
        weight[size_t(d)] = uint8_t(std::lround(f * 255));
    }
    const int32_t channels = src.channels;
    const std::size_t rowBytes = std::size_t(src.rowValues());
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* s = src.row(y);
        uint8_t* m = dst.row(y);
        for (const uint8_t* end = s + rowBytes; s != end; s += channels, m += channels) {
            int d = 0;
            for (int32_t c = 0; c < channels; ++c) d = std::max(d, std::abs(int(s[c]) - int(m[c])));
            const uint32_t k = weight[size_t(d)];
            for (int32_t c = 0; c < channels; ++c) m[c] = uint8_t((s[c] * (255 - k) + m[c] * k + 127) / 255);
        }
    }
}

// ---- Rank and mean filters -----------------------------------------------------------------------

namespace {

// The lowest (erode) or highest (dilate) value of each channel over the square of `radius`.
void SquareRank(ConstBytePicture src, BytePicture dst, int32_t radius, cv::MorphTypes rank) {
    if (!UsablePair(src, dst)) return;
    radius = HeldRadius(radius, src.width, src.height);
    if (radius == 0) return CopyPicture(src, dst);
    OpenCvSingleThreaded();
    cv::Mat out = ViewOf(dst);
    cv::morphologyEx(ViewOf(src), out, rank, RectKernel(radius), {-1, -1}, 1, cv::BORDER_REPLICATE);
}

}  // namespace

void MinimumFilter(ConstBytePicture src, BytePicture dst, int32_t radius) {
    SquareRank(src, dst, radius, cv::MORPH_ERODE);
}

void MaximumFilter(ConstBytePicture src, BytePicture dst, int32_t radius) {
    SquareRank(src, dst, radius, cv::MORPH_DILATE);
}

void MidpointFilter(ConstBytePicture src, BytePicture dst, int32_t radius) {
    if (!UsablePair(src, dst)) return;
    radius = HeldRadius(radius, src.width, src.height);
    if (radius == 0) return CopyPicture(src, dst);
    ScratchPicture highest(src);
    MinimumFilter(src, dst, radius);
    MaximumFilter(src, highest.view, radius);
    const std::size_t n = std::size_t(src.rowValues());
    for (int32_t y = 0; y < src.height; ++y) {
        uint8_t* out = dst.row(y);
        const uint8_t* hi = highest.view.row(y);
        for (std::size_t i = 0; i < n; ++i) out[i] = uint8_t((uint32_t(out[i]) + hi[i] + 1) >> 1);
    }
}

namespace {

// A mean of f(v + 1) over the square, mapped back by the inverse of f, less 1: worked in
// bands of rows (with the radius's rows around them) over float pictures, so the
// temporaries stay small at any picture size.
template <class Back>
void TransformedMean(ConstBytePicture src, BytePicture dst, int32_t radius, const std::array<float, 256>& forward,
                     Back&& back) {
    const int32_t w = src.width, h = src.height, channels = src.channels;
    radius = HeldRadius(radius, w, h);
    if (radius == 0) return CopyPicture(src, dst);
    OpenCvSingleThreaded();
    constexpr int32_t kBand = 128;
    const int32_t tallest = std::min(h, kBand + 2 * radius);
    const std::size_t rowValues = std::size_t(w) * std::size_t(channels);
    std::vector<float> in(rowValues * size_t(tallest)), mean(in.size());
    for (int32_t y0 = 0; y0 < h; y0 += kBand) {
        const int32_t y1 = std::min(h, y0 + kBand);
        const int32_t top = std::max(0, y0 - radius), bottom = std::min(h, y1 + radius);
        const int32_t rows = bottom - top;
        for (int32_t y = 0; y < rows; ++y) {
            const uint8_t* s = src.row(top + y);
            float* to = in.data() + std::size_t(y) * rowValues;
            for (std::size_t i = 0; i < rowValues; ++i) to[i] = forward[s[i]];
        }
        cv::Mat inView(rows, w, CV_32FC(channels), in.data()), meanView(rows, w, CV_32FC(channels), mean.data());
        // Rows beyond the band's own come from the picture; only the picture's edges repeat.
        cv::blur(inView, meanView, {2 * radius + 1, 2 * radius + 1}, {-1, -1}, cv::BORDER_REPLICATE);
        for (int32_t y = y0; y < y1; ++y) {
            const float* m = mean.data() + std::size_t(y - top) * rowValues;
            uint8_t* out = dst.row(y);
            for (std::size_t i = 0; i < rowValues; ++i)
                out[i] = uint8_t(std::clamp(back(m[i]) - 1.0f + 0.5f, 0.0f, 255.0f));
        }
    }
}

}  // namespace

void GeometricMeanFilter(ConstBytePicture src, BytePicture dst, int32_t radius) {
    if (!UsablePair(src, dst)) return;
    std::array<float, 256> logs;
    for (int v = 0; v < 256; ++v) logs[size_t(v)] = std::log(float(v + 1));
    TransformedMean(src, dst, radius, logs, [](float m) { return std::exp(m); });
}

void HarmonicMeanFilter(ConstBytePicture src, BytePicture dst, int32_t radius) {
    if (!UsablePair(src, dst)) return;
    std::array<float, 256> reciprocals;
    for (int v = 0; v < 256; ++v) reciprocals[size_t(v)] = 1.0f / float(v + 1);
    TransformedMean(src, dst, radius, reciprocals, [](float m) { return 1.0f / m; });
}

}  // namespace calv
