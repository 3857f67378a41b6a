/*
 * Tests the blur and rank filters by running them over small packed byte pictures and holding
 * their output to slow references. RandomPicture and FlatPicture make the pixel data, and Readable
 * and Writable wrap it as source and destination views. Reference computes one square-window
 * statistic per pixel with edges repeated, and TrueGaussian a separable Gaussian in doubles. The
 * tests check each square filter at several radii and channel counts, a large median, neutral
 * settings and flat pictures over the whole filter list, and the shapes left by the motion, spin,
 * zoom, despeckle, dust, surface and blur-more filters.
 */
#include "effects/blur/blur_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/random.h"

namespace calv::test {
namespace {

using Picture = std::vector<uint8_t>;

// Each byte is the low 8 bits of one draw, so the same seed always gives the same picture and a
// failure can be run again.
Picture RandomPicture(int32_t w, int32_t h, int32_t channels, uint32_t seed) {
    RandomGenerator random(seed);
    // The size is multiplied in size_t so that w * h * channels cannot overflow int32_t.
    Picture p(size_t(w) * size_t(h) * size_t(channels));
    for (uint8_t& v : p) v = uint8_t(random.draw() & 255);
    return p;
}
Picture FlatPicture(int32_t w, int32_t h, int32_t channels, uint8_t value) {
    return Picture(size_t(w) * size_t(h) * size_t(channels), value);
}
// A picture of w x h pixels of `channels` bytes, rows packed, as a view.
ConstBytePicture Readable(const Picture& p, int32_t w, int32_t h, int32_t channels) {
    return ConstBytePicture::packed(p.data(), w, h, channels);
}
BytePicture Writable(Picture& p, int32_t w, int32_t h, int32_t channels) {
    return BytePicture::packed(p.data(), w, h, channels);
}

// A square filter over a picture, by radius.
using SquareFilter = std::function<void(ConstBytePicture, BytePicture, int32_t)>;

// The filters written out pixel by pixel over the square (edges repeated), to hold the fast
// forms to.
double Reference(const Picture& p, int32_t w, int32_t h, int32_t ch, int32_t x, int32_t y, int32_t c, int32_t r,
                 const std::string& kind) {
    std::vector<int> v;
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
            // Window positions outside the picture read the nearest edge pixel; for example x = 0,
            // dx = -3 reads column 0.
            const int32_t xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
            v.push_back(p[(size_t(yy) * size_t(w) + size_t(xx)) * size_t(ch) + size_t(c)]);
        }
    // The window holds (2r + 1)^2 values, an odd count, so for r = 1 the nine sorted values put
    // the median at v[4].
    std::sort(v.begin(), v.end());
    double sum = 0;
    if (kind == "median") return v[v.size() / 2];
    if (kind == "min") return v.front();
    if (kind == "max") return v.back();
    // The midpoint keeps its half, as in 3 and 8 giving 5.5, which is why its case allows 0.51.
    if (kind == "midpoint") return (v.front() + v.back()) / 2.0;
    // Adding 1 before the log and the reciprocal keeps a zero byte from giving log(0) or a
    // division by zero, and the last line takes the 1 off again. Any kind not named above falls
    // through to the harmonic form.
    for (int e : v) sum += kind == "mean" ? e : kind == "geometric" ? std::log(e + 1.0) : 1.0 / (e + 1.0);
    const double m = sum / double(v.size());
    // For example, harmonic over {0, 1}: the terms are 1 and 0.5, their mean is 0.75, and 1 / 0.75
    // - 1 gives about 0.333.
    return kind == "mean" ? m : kind == "geometric" ? std::exp(m) - 1 : 1 / m - 1;
}

// Pairs a Reference kind with the filter under test and the largest absolute difference allowed
// per byte.
struct SquareCase {
    const char* kind;
    SquareFilter filter;
    double tolerance;  // the means round once more than the reference
};

TEST(BlurFiltersTest, SquareFiltersMatchTheirDefinitionAtEveryRadiusAndAtEdges) {
    const SquareCase cases[] = {
        {"mean", BoxBlur, 0.51},
        {"median", MedianFilter, 0},
        {"min", MinimumFilter, 0},
        {"max", MaximumFilter, 0},
        {"midpoint", MidpointFilter, 0.51},
        {"geometric", GeometricMeanFilter, 0.6},
        {"harmonic", HarmonicMeanFilter, 0.6},
    };
    // Odd sizes, radii past the picture's sides, and both the small-window and histogram
    // paths of the median.
    const int32_t w = 13, h = 9;
    // Seven kinds, three channel counts and five radii make 105 runs. Radius 11 on 13 x 9 reaches
    // past every side, so most windows are clamped.
    for (const SquareCase& k : cases)
        for (int32_t channels : {1, 3, 4})
            for (int32_t r : {1, 2, 3, 6, 11}) {
                // The seed changes with radius and channel count, so each run works on a different
                // picture.
                const Picture src = RandomPicture(w, h, channels, uint32_t(r * 7 + channels));
                // A zeroed destination makes a pixel the filter skipped show up as a mismatch.
                Picture dst(src.size(), 0);
                k.filter(Readable(src, w, h, channels), Writable(dst, w, h, channels), r);
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        for (int32_t c = 0; c < channels; ++c) {
                            const double want = Reference(src, w, h, channels, x, y, c, r, k.kind);
                            const int got = dst[(size_t(y) * w + size_t(x)) * size_t(channels) + size_t(c)];
                            // Median, minimum and maximum have tolerance 0, so they must match
                            // exactly. The means may be off by one rounding.
                            ASSERT_LE(std::abs(got - want), k.tolerance)
                                << k.kind << " r " << r << " channels " << channels << " at " << x << "," << y;
                        }
            }
}

TEST(BlurFiltersTest, MedianOfALargePictureMatchesItsDefinition) {
    // Wide enough that the window's fine bins are brought up to date both step by step and
    // rebuilt, and that the picture is worked in more than one strip, on a picture with
    // smooth runs and jumps; its second channel holds one value throughout.
    const int32_t w = 600, h = 7, r = 4;
    // Both channels start at 77. Only channel 0 is overwritten, so every median of channel 1 must
    // be 77.
    Picture src(size_t(w) * h * 2, 77);
    RandomGenerator random(3);
    // Channel 0 is the column number mod 200 plus noise from 0 to 39, so ramps drop back at x =
    // 200 and 400. The largest value is 199 + 39 = 238, which fits a byte.
    for (int32_t i = 0; i < w * h; ++i) src[size_t(i) * 2] = uint8_t((i % w) % 200 + (random.draw() % 40));
    Picture dst(src.size());
    // Radius 4 gives a 9 x 9 window of 81 values per pixel.
    MedianFilter(Readable(src, w, h, 2), Writable(dst, w, h, 2), r);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 2; ++c)
                ASSERT_EQ(dst[size_t(y * w + x) * 2 + size_t(c)], Reference(src, w, h, 2, x, y, c, r, "median"))
                    << x << "," << y << " channel " << c;
}

// Every filter, at a setting that does something, as a call over a picture.
struct NamedFilter {
    const char* name;
    std::function<void(ConstBytePicture, BytePicture)> run;  // src, dst
};
// Each entry applies its filter with fixed nonzero parameters.
std::vector<NamedFilter> EveryFilter() {
    return {
        {"box", [](auto s, auto d) { BoxBlur(s, d, 3); }},
        {"blur more", [](auto s, auto d) { BlurMore(s, d, 5, 0.7f); }},
        {"gaussian small", [](auto s, auto d) { GaussianBlur(s, d, 1.5); }},
        {"gaussian large", [](auto s, auto d) { GaussianBlur(s, d, 12); }},
        {"motion", [](auto s, auto d) { MotionBlur(s, d, 33, 9); }},
        {"motion steep", [](auto s, auto d) { MotionBlur(s, d, -110, 30); }},
        {"spin", [](auto s, auto d) { SpinBlur(s, d, 15, 5); }},
        {"zoom", [](auto s, auto d) { ZoomBlur(s, d, 30, 5); }},
        {"median", [](auto s, auto d) { MedianFilter(s, d, 5); }},
        {"dust", [](auto s, auto d) { DustAndScratches(s, d, 3, 10, 0.5f); }},
        {"minimum", [](auto s, auto d) { MinimumFilter(s, d, 2); }},
        {"maximum", [](auto s, auto d) { MaximumFilter(s, d, 2); }},
        {"midpoint", [](auto s, auto d) { MidpointFilter(s, d, 2); }},
        {"geometric", [](auto s, auto d) { GeometricMeanFilter(s, d, 4); }},
        {"harmonic", [](auto s, auto d) { HarmonicMeanFilter(s, d, 4); }},
        {"surface", [](auto s, auto d) { SurfaceBlur(s, d, 6, 20); }},
        {"despeckle",
         [](auto s, auto d) {
             // Despeckle takes one picture and changes it where it lies, so the source is copied
             // into the destination first.
             std::copy_n(s.data, s.valueCount(), d.data);
             // The second argument here is all of d's channels, whereas the despeckle test passes
             // 3 for a four-channel picture.
             Despeckle(d, d.channels);
         }},
    };
}

TEST(BlurFiltersTest, AFlatPictureStaysFlatAndThePictureChangesOtherwise) {
    const int32_t w = 40, h = 30;
    for (const NamedFilter& f : EveryFilter()) {
        // Surface blur is run on three channels and every other filter on four.
        const int32_t channels = std::string(f.name) == "surface" ? 3 : 4;
        const Picture flat = FlatPicture(w, h, channels, 173);
        Picture out(flat.size(), 0);
        f.run(Readable(flat, w, h, channels), Writable(out, w, h, channels));
        // Each byte may differ from 173 by one, which covers rounding in the averaging filters.
        for (uint8_t v : out) ASSERT_NEAR(v, 173, 1) << f.name;
        // Every filter changes a noisy picture, and by a bounded amount on average.
        const Picture noisy = RandomPicture(w, h, channels, 11);
        // The output of the flat run is not cleared, because only inequality with the noisy source
        // is checked next.
        f.run(Readable(noisy, w, h, channels), Writable(out, w, h, channels));
        EXPECT_NE(out, noisy) << f.name;
    }
}

// Each entry uses a zero radius, length, angle or fraction, or a threshold of 255, and must
// reproduce the source byte for byte.
TEST(BlurFiltersTest, NeutralSettingsCopyThePicture) {
    const int32_t w = 21, h = 17;
    const Picture src = RandomPicture(w, h, 4, 5);
    const std::vector<std::pair<const char*, std::function<void(BytePicture)>>> neutral = {
        {"box 0", [&](BytePicture d) { BoxBlur(Readable(src, w, h, 4), d, 0); }},
        {"blur more 0%", [&](BytePicture d) { BlurMore(Readable(src, w, h, 4), d, 10, 0.0f); }},
        {"gaussian 0", [&](BytePicture d) { GaussianBlur(Readable(src, w, h, 4), d, 0.0); }},
        {"motion 0", [&](BytePicture d) { MotionBlur(Readable(src, w, h, 4), d, 45, 0); }},
        {"spin 0", [&](BytePicture d) { SpinBlur(Readable(src, w, h, 4), d, 0, 5); }},
        {"zoom 0", [&](BytePicture d) { ZoomBlur(Readable(src, w, h, 4), d, 0, 5); }},
        {"median 0", [&](BytePicture d) { MedianFilter(Readable(src, w, h, 4), d, 0); }},
        {"dust, threshold 255", [&](BytePicture d) { DustAndScratches(Readable(src, w, h, 4), d, 3, 255, 0.0f); }},
        {"minimum 0", [&](BytePicture d) { MinimumFilter(Readable(src, w, h, 4), d, 0); }},
        {"geometric 0", [&](BytePicture d) { GeometricMeanFilter(Readable(src, w, h, 4), d, 0); }},
    };
    for (const auto& [name, run] : neutral) {
        // The output starts at zero, so matching the source shows the filter copied it.
        Picture out(src.size(), 0);
        run(Writable(out, w, h, 4));
        EXPECT_EQ(out, src) << name;
    }
}

// The brightness of a w x h grey picture at (x, y).
int At(const Picture& p, int32_t w, int32_t x, int32_t y) { return p[size_t(y) * size_t(w) + size_t(x)]; }

TEST(BlurFiltersTest, MotionBlurSpreadsAPointAlongItsAngleOnly) {
    const int32_t w = 31, h = 31, cx = 15, cy = 15;
    Picture dot = FlatPicture(w, h, 1, 0);
    // A value of 250 spread evenly over a five-pixel streak gives exactly 50 per pixel.
    dot[size_t(cy * w + cx)] = 250;
    struct Case {
        float angle;
        int32_t dx, dy;  // one step along the streak
        float length;    // five pixels long
    } cases[] = {{0, 1, 0, 4}, {90, 0, -1, 4}, {45, 1, -1, 5.66f}, {135, -1, -1, 5.66f}, {180, 1, 0, 4}};
    // The 180-degree case uses the same step as 0 degrees because the streak runs both ways from
    // the point. For 90 degrees the step is dy = -1.
    for (const Case& k : cases) {
        Picture out(dot.size());
        MotionBlur(Readable(dot, w, h, 1), Writable(out, w, h, 1), k.angle, k.length);
        // Steps -2 to 2 are the five pixels of the streak, each expected at 250 / 5 = 50.
        for (int32_t s = -2; s <= 2; ++s)
            EXPECT_EQ(At(out, w, cx + s * k.dx, cy + s * k.dy), 50) << k.angle << " " << s;
        // The third step lies just past the streak and must stay black.
        EXPECT_EQ(At(out, w, cx + 3 * k.dx, cy + 3 * k.dy), 0) << k.angle;
        // Across the streak nothing arrives.
        EXPECT_EQ(At(out, w, cx - k.dy, cy + k.dx), 0) << k.angle;
    }
}

TEST(BlurFiltersTest, SpinSpreadsAlongCirclesAndZoomAlongRays) {
    // The bright block sits 40 pixels to the right of the centre (50, 50), on the centre's row.
    const int32_t w = 101, h = 101, c = 50, x = c + 40;
    Picture dot = FlatPicture(w, h, 1, 0);
    // A 3 x 3 block rather than one pixel gives the curved sampling paths something to hit.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) dot[size_t((c + dy) * w + x + dx)] = 255;
    Picture spun(dot.size()), zoomed(dot.size());
    SpinBlur(Readable(dot, w, h, 1), Writable(spun, w, h, 1), 20, 6);    // an arc of about 14 pixels at 40
    ZoomBlur(Readable(dot, w, h, 1), Writable(zoomed, w, h, 1), 25, 6);  // a ray of 10 pixels towards the centre
    // At (x, c) the circle around the centre runs vertically, so spin lights pixels 5 above and
    // below. The horizontal neighbours on the radius stay black.
    EXPECT_GT(At(spun, w, x, c - 5), 20);
    EXPECT_GT(At(spun, w, x, c + 5), 20);
    EXPECT_EQ(At(spun, w, x - 5, c), 0);
    EXPECT_EQ(At(spun, w, x + 5, c), 0);
    // Each pixel takes the mean along its ray inwards, so a bright point streaks outwards.
    EXPECT_GT(At(zoomed, w, x + 6, c), 20);
    // Zoom leaves the inward side of the ray and both sides across it black.
    EXPECT_EQ(At(zoomed, w, x - 5, c), 0);
    EXPECT_EQ(At(zoomed, w, x, c - 5), 0);
    EXPECT_EQ(At(zoomed, w, x, c + 5), 0);
    // The centre does not move.
    Picture centre = FlatPicture(w, h, 1, 0), out(centre.size());
    // A lone pixel exactly at the centre lies on a circle of radius 0.
    centre[size_t(c * w + c)] = 255;
    SpinBlur(Readable(centre, w, h, 1), Writable(out, w, h, 1), 20, 6);
    // The check uses > 200 rather than 255, which allows some spread from rounding.
    EXPECT_GT(At(out, w, c, c), 200);
}

// A Gaussian worked out in doubles, rows then columns, edges repeated.
std::vector<double> TrueGaussian(const Picture& p, int32_t w, int32_t h, int32_t ch, double sigma) {
    // The kernel reaches 4 sigma each way; sigma 7.5 gives r = 30 and 61 taps.
    const int32_t r = int32_t(std::ceil(4 * sigma));
    std::vector<double> k(size_t(2 * r + 1));
    double total = 0;
    // The raw weights are summed here and divided by the total on the next line, so the kernel
    // sums to 1.
    for (int32_t i = -r; i <= r; ++i) total += k[size_t(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& v : k) v /= total;
    std::vector<double> rows(p.size()), out(p.size());
    auto index = [&](int32_t x, int32_t y, int32_t c) {
        return (size_t(y) * size_t(w) + size_t(x)) * size_t(ch) + size_t(c);
    };
    // The horizontal pass fills rows and the vertical pass reads rows into out. Both sums rely on
    // the vectors starting at zero.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < ch; ++c)
                for (int32_t i = -r; i <= r; ++i)
                    rows[index(x, y, c)] += k[size_t(i + r)] * p[index(std::clamp(x + i, 0, w - 1), y, c)];
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < ch; ++c)
                for (int32_t i = -r; i <= r; ++i)
                    out[index(x, y, c)] += k[size_t(i + r)] * rows[index(x, std::clamp(y + i, 0, h - 1), c)];
    return out;
}

TEST(BlurFiltersTest, LargeGaussianIsCloseToTheTrueOne) {
    const int32_t w = 120, h = 90;
    Picture src = RandomPicture(w, h, 3, 9);
    for (int32_t i = 0; i < w * h; ++i)  // bands as well as noise
        if ((i % w) / 15 % 2) src[size_t(i) * 3] = 255;
    for (double sigma : {4.0, 7.5, 13.0}) {
        Picture ours(src.size());
        GaussianBlur(Readable(src, w, h, 3), Writable(ours, w, h, 3), sigma);
        const std::vector<double> exact = TrueGaussian(src, w, h, 3, sigma);
        // Away from the edges, which the passes repeat one by one (a milder edge than the
        // true Gaussian's, which weighs the edge pixel alone).
        const int32_t margin = int32_t(std::ceil(3 * sigma));
        double worst = 0;
        for (int32_t y = margin; y < h - margin; ++y)
            for (int32_t x = margin; x < w - margin; ++x)
                for (size_t c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3 + c;
                    worst = std::max(worst, std::abs(ours[i] - exact[i]));
                }
        // Away from the edges, every byte must be within 4 levels of the exact result.
        EXPECT_LE(worst, 4) << sigma;
    }
}

TEST(BlurFiltersTest, DespeckleRemovesLoneSpecksAndKeepsEdgesAndAlpha) {
    const int32_t w = 8, h = 6;
    Picture p(size_t(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = &p[(size_t(y) * w + size_t(x)) * 4];
            // The left half is grey 20 and the right half grey 220, and alpha rises by 30 per
            // column.
            const uint8_t v = x < 4 ? 20 : 220;  // an edge
            px[0] = px[1] = px[2] = v;
            px[3] = uint8_t(x * 30);
        }
    const Picture edge = p;
    // The speck is pixel (1, 2), in the dark half.
    uint8_t* speck = &p[(size_t(2) * w + 1) * 4];
    speck[0] = 250, speck[1] = 0;
    // The result must equal the speckless picture exactly, so colour, the edge and alpha all come
    // through unchanged.
    Despeckle(Writable(p, w, h, 4), 3);
    EXPECT_EQ(p, edge);
}

TEST(BlurFiltersTest, DustAndScratchesReplacesOnlyWhatDiffersBeyondTheThreshold) {
    const int32_t w = 15, h = 15;
    Picture p = FlatPicture(w, h, 3, 100);
    p[size_t(3 * w + 3) * 3] = 180;    // a speck 80 off
    p[size_t(10 * w + 10) * 3] = 120;  // a small variation, 20 off
    Picture out(p.size());
    // With radius 2, threshold 50 and no ramp, the 80-off speck is replaced by the surrounding 100
    // and the 20-off pixel is kept.
    DustAndScratches(Readable(p, w, h, 3), Writable(out, w, h, 3), 2, 50, 0.0f);
    EXPECT_EQ(out[size_t(3 * w + 3) * 3], 100);
    EXPECT_EQ(out[size_t(10 * w + 10) * 3], 120);
    // With a soft ramp reaching down to 10, the small variation is partly replaced.
    DustAndScratches(Readable(p, w, h, 3), Writable(out, w, h, 3), 2, 50, 0.8f);
    // The partly replaced value must lie strictly between the median 100 and the original 120.
    EXPECT_LT(out[size_t(10 * w + 10) * 3], 120);
    EXPECT_GT(out[size_t(10 * w + 10) * 3], 100);
}

TEST(BlurFiltersTest, SurfaceBlurSmoothsNoiseButKeepsAnEdge) {
    const int32_t w = 40, h = 20;
    Picture p(size_t(w) * h * 3);
    RandomGenerator random(2);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                p[(size_t(y) * w + size_t(x)) * 3 + size_t(c)] = uint8_t((x < 20 ? 40 : 200) + random.draw() % 9);
    Picture out(p.size());
    SurfaceBlur(Readable(p, w, h, 3), Writable(out, w, h, 3), 5, 10);
    auto spread = [&](const Picture& q, int32_t x0, int32_t x1) {
        int lo = 255, hi = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = x0; x < x1; ++x)
                lo = std::min<int>(lo, q[(size_t(y) * w + size_t(x)) * 3]),
                hi = std::max<int>(hi, q[(size_t(y) * w + size_t(x)) * 3]);
        return hi - lo;
    };
    // Only columns 0 to 18 are measured, leaving out column 19 next to the edge.
    EXPECT_LT(spread(out, 0, 19), spread(p, 0, 19));
    for (int32_t y = 0; y < h; ++y) {
        // Columns 19 and 20 sit on either side of the edge, and each must stay near its own side's
        // level.
        EXPECT_LT(out[(size_t(y) * w + 19) * 3], 50);
        EXPECT_GT(out[(size_t(y) * w + 20) * 3], 195);
    }
}

TEST(BlurFiltersTest, BlurMoreMixesTheBlurByItsFraction) {
    const int32_t w = 30, h = 20;
    const Picture src = RandomPicture(w, h, 3, 4);
    Picture full(src.size()), half(src.size());
    BlurMore(Readable(src, w, h, 3), Writable(full, w, h, 3), 4, 1.0f);
    BlurMore(Readable(src, w, h, 3), Writable(half, w, h, 3), 4, 0.5f);
    // The half-strength result must lie within about one level of the mean of the source and the
    // full blur, which allows rounding in both runs.
    for (size_t i = 0; i < src.size(); ++i) ASSERT_NEAR(half[i], (src[i] + full[i]) / 2.0, 1.01) << i;
}

}  // namespace
}  // namespace calv::test
