#include "effects/noise/noise_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/picture_view.h"

namespace calv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Flat(int32_t w, int32_t h, std::vector<uint8_t> pixel) {
    Bytes p;
    for (int32_t i = 0; i < w * h; ++i) p.insert(p.end(), pixel.begin(), pixel.end());
    return p;
}

// A picture of every value in turn, so that clamping and mixing show everywhere.
Bytes Ramp(int32_t w, int32_t h, int32_t channels) {
    Bytes p(std::size_t(w * h * channels));
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = uint8_t((i * 7) % 256);
    return p;
}

struct Moments {
    double mean, deviation, skew;
};

Moments MomentsOf(const std::vector<double>& v) {
    double m = 0, s2 = 0, s3 = 0;
    for (double x : v) m += x;
    m /= double(v.size());
    for (double x : v) s2 += (x - m) * (x - m), s3 += (x - m) * (x - m) * (x - m);
    const double sd = std::sqrt(s2 / double(v.size()));
    return {m, sd, s3 / double(v.size()) / (sd * sd * sd)};
}

TEST(AddNoiseTest, EachKindHasItsShapeAtTheSpreadAskedAndKeepsAlpha) {
    struct Case {
        NoiseKind kind;
        double skewLow, skewHigh;  // the distribution's skewness lies in this range
    };
    const Case cases[] = {{NoiseKind::Gaussian, -0.1, 0.1},
                          {NoiseKind::Uniform, -0.1, 0.1},
                          {NoiseKind::NegativeExponential, 1.5, 2.2},
                          {NoiseKind::Rayleigh, 0.45, 0.8}};
    const int32_t w = 256, h = 128;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Mid grey: offsets of 10 levels of deviation stay clear of 0 and 255.
        Bytes p = Flat(w, h, {128, 128, 128, 77});
        AddNoiseRgbA32(BytePicture::packed(p.data(), w, h, 4), c.kind, 10, false, 99);
        std::vector<double> offsets;
        for (std::size_t i = 0; i < p.size(); i += 4) {
            for (int k = 0; k < 3; ++k) offsets.push_back(p[i + std::size_t(k)] - 128.0);
            ASSERT_EQ(p[i + 3], 77);
        }
        const Moments m = MomentsOf(offsets);
        EXPECT_NEAR(m.mean, 0, 0.3);
        EXPECT_NEAR(m.deviation, 10, 0.5);
        EXPECT_GT(m.skew, c.skewLow);
        EXPECT_LT(m.skew, c.skewHigh);
        if (c.kind == NoiseKind::Uniform) {
            for (double o : offsets) ASSERT_LE(std::abs(o), 10 * std::sqrt(3.0) + 0.5);
        }
    }
}

TEST(AddNoiseTest, NoSpreadIsTheIdentityAndStrongNoiseClampsWithoutWrapping) {
    const Bytes before = Ramp(64, 32, 4);
    for (NoiseKind kind :
         {NoiseKind::Gaussian, NoiseKind::Uniform, NoiseKind::NegativeExponential, NoiseKind::Rayleigh}) {
        Bytes p = before;
        AddNoiseRgbA32(BytePicture::packed(p.data(), 64, 32, 4), kind, 0, false, 5);
        EXPECT_EQ(p, before);
    }
    // Flat noise of deviation 50 reaches 86 levels either way: black and white pictures
    // move inwards by at most that, on about half their channels (the other half is held
    // at the extreme); a wrap would land far on the other side.
    for (uint8_t v : {uint8_t(0), uint8_t(255)}) {
        Bytes q = Flat(64, 32, {v, v, v, 255});
        AddNoiseRgbA32(BytePicture::packed(q.data(), 64, 32, 4), NoiseKind::Uniform, 50, false, 5);
        int moved = 0;
        for (std::size_t i = 0; i < q.size(); i += 4) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_LE(std::abs(q[i + std::size_t(k)] - v), 87);
                moved += q[i + std::size_t(k)] != v;
            }
            ASSERT_EQ(q[i + 3], 255);
        }
        EXPECT_NEAR(moved / (64.0 * 32 * 3), 0.5, 0.05);
    }
}

TEST(AddNoiseTest, MonochromeNoiseMovesRedGreenAndBlueTogether) {
    Bytes p = Flat(64, 64, {100, 120, 140, 255});
    AddNoiseRgbA32(BytePicture::packed(p.data(), 64, 64, 4), NoiseKind::Gaussian, 8, true, 3);
    int changed = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) {
        ASSERT_EQ(p[i] - 100, p[i + 1] - 120);
        ASSERT_EQ(p[i] - 100, p[i + 2] - 140);
        changed += p[i] != 100;
    }
    EXPECT_GT(changed, 64 * 64 / 2);
}

TEST(AddNoiseTest, TheSeedDecidesThePicture) {
    const Bytes before = Ramp(32, 32, 4);
    Bytes a = before, b = before, c = before;
    AddNoiseRgbA32(BytePicture::packed(a.data(), 32, 32, 4), NoiseKind::Rayleigh, 20, false, 7);
    AddNoiseRgbA32(BytePicture::packed(b.data(), 32, 32, 4), NoiseKind::Rayleigh, 20, false, 7);
    AddNoiseRgbA32(BytePicture::packed(c.data(), 32, 32, 4), NoiseKind::Rayleigh, 20, false, 8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(ColourSpecklesTest, DensityGivesTheShareOfSpecklesAndTheModeTheirColour) {
    const uint8_t colour[3] = {200, 100, 50};
    const int32_t w = 200, h = 100;
    const Bytes before = Flat(w, h, {10, 20, 30});
    struct Case {
        SpeckleMode mode;
        int32_t density;
    };
    for (const Case& c : {Case{SpeckleMode::Solid, 0}, Case{SpeckleMode::Solid, 30}, Case{SpeckleMode::Solid, 100},
                          Case{SpeckleMode::Blend, 60}, Case{SpeckleMode::Shaded, 60}}) {
        SCOPED_TRACE(int(c.mode) * 1000 + c.density);
        Bytes p = before;
        ColourSpecklesRgB24(BytePicture::packed(p.data(), w, h, 3), colour, c.density, c.mode, 11);
        int speckles = 0;
        for (std::size_t i = 0; i < p.size(); i += 3) {
            const uint8_t* q = &p[i];
            if (q[0] == 10 && q[1] == 20 && q[2] == 30) continue;
            ++speckles;
            if (c.mode == SpeckleMode::Solid) {
                ASSERT_TRUE(q[0] == 200 && q[1] == 100 && q[2] == 50);
            } else if (c.mode == SpeckleMode::Blend) {
                // Between the pixel and the colour, channel by channel, at one strength.
                ASSERT_TRUE(q[0] >= 10 && q[0] <= 200 && q[1] >= 20 && q[1] <= 100 && q[2] >= 30 && q[2] <= 50);
                ASSERT_NEAR((q[0] - 10) / 190.0, (q[1] - 20) / 80.0, 0.02);
            } else {
                // The colour darkened: its channels keep their ratios.
                ASSERT_NEAR(q[0], 2.0 * q[1], 1.5);
                ASSERT_NEAR(q[1], 2.0 * q[2], 1.5);
            }
        }
        EXPECT_NEAR(double(speckles) / (w * h), c.density / 100.0, 0.02);
    }
}

TEST(NoisePlaneTest, PlanesAreSmoothVariedAndDecidedByTheSeed) {
    const int32_t w = 160, h = 120;
    auto value = [&](uint32_t seed) {
        Bytes g(std::size_t(w * h));
        ValueNoisePlane(BytePicture::packed(g.data(), w, h, 1), 4, 5, 0.5, seed);
        return g;
    };
    auto gradient = [&](uint32_t seed) {
        Bytes g(std::size_t(w * h));
        GradientNoisePlane(BytePicture::packed(g.data(), w, h, 1), 0.5, seed);
        return g;
    };
    for (const auto& make : {std::function<Bytes(uint32_t)>(value), std::function<Bytes(uint32_t)>(gradient)}) {
        const Bytes a = make(1);
        EXPECT_EQ(a, make(1));
        EXPECT_NE(a, make(2));
        std::vector<double> v(a.begin(), a.end());
        const Moments m = MomentsOf(v);
        EXPECT_NEAR(m.mean, 128, 25);
        EXPECT_GT(m.deviation, 12);  // a texture, not a flat grey
        // Smooth: neighbours differ far less than the plane's spread.
        double step = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 1; x < w; ++x) step += std::abs(a[std::size_t(y * w + x)] - a[std::size_t(y * w + x - 1)]);
        EXPECT_LT(step / (h * (w - 1)), m.deviation / 3);
    }
}

TEST(NoisePlaneTest, ValueNoiseWithoutPersistenceIsItsFirstOctave) {
    const int32_t w = 90, h = 70;
    Bytes one(std::size_t(w * h)), six(one.size()), rough(one.size());
    ValueNoisePlane(BytePicture::packed(one.data(), w, h, 1), 1, 3, 0, 4);
    ValueNoisePlane(BytePicture::packed(six.data(), w, h, 1), 6, 3, 0, 4);
    ValueNoisePlane(BytePicture::packed(rough.data(), w, h, 1), 6, 3, 1, 4);
    EXPECT_EQ(one, six);
    EXPECT_NE(one, rough);
}

// The share of pixels at pure ink or pure paper, and the mean, over a channel.
struct Screened {
    double solid, mean;
};
Screened ScreenChannel(const Bytes& p, int channel) {
    double solid = 0, sum = 0, n = 0;
    for (std::size_t i = std::size_t(channel); i < p.size(); i += 3, ++n) {
        solid += p[i] < 16 || p[i] > 239;
        sum += p[i];
    }
    return {solid / n, sum / n};
}

TEST(HalftoneTest, DotsOfInkKeepTheToneAndExtremesStay) {
    const int32_t w = 96, h = 96;
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour);
        for (uint8_t v : {uint8_t(64), uint8_t(128), uint8_t(200)}) {
            Bytes p = Flat(w, h, {v, v, v});
            HalftoneRgB24(BytePicture::packed(p.data(), w, h, 3), 8, colour);
            for (int c = 0; c < 3; ++c) {
                const Screened s = ScreenChannel(p, c);
                EXPECT_GT(s.solid, 0.6) << int(v);  // dots with crisp edges, not a grey
                EXPECT_NEAR(s.mean, v, 8) << int(v);
            }
            if (!colour) {
                for (std::size_t i = 0; i < p.size(); i += 3) ASSERT_TRUE(p[i] == p[i + 1] && p[i] == p[i + 2]);
            }
        }
        // White stays paper and black full ink; in colour, a pure red keeps its channels.
        for (const std::vector<uint8_t>& pixel : {std::vector<uint8_t>{255, 255, 255}, {0, 0, 0}, {255, 0, 0}}) {
            if (!colour && pixel[1] != pixel[0]) continue;
            Bytes p = Flat(w, h, pixel);
            HalftoneRgB24(BytePicture::packed(p.data(), w, h, 3), 8, colour);
            EXPECT_EQ(p, Flat(w, h, pixel));
        }
    }
}

TEST(HalftoneTest, DotsRepeatAtTheCellSize) {
    // Mid grey in mono, cells of 10 at 45 degrees: one period of the screen is the step
    // (10 cos 45, 10 sin 45), about (7, 7); the step (0, 7) is half a period on both screen
    // axes and lands paper where there was ink.
    const int32_t w = 120, h = 120;
    Bytes p = Flat(w, h, {128, 128, 128});
    HalftoneRgB24(BytePicture::packed(p.data(), w, h, 3), 10, false);
    auto at = [&](int32_t x, int32_t y) { return p[std::size_t(y * w + x) * 3]; };
    double period = 0, half = 0, n = 0;
    for (int32_t y = 10; y < 100; ++y)
        for (int32_t x = 10; x < 100; ++x, ++n) {
            period += std::abs(at(x, y) - at(x + 7, y + 7)) < 96;
            half += std::abs(at(x, y) - at(x, y + 7)) < 96;
        }
    EXPECT_GT(period / n, 0.8);
    EXPECT_LT(half / n, 0.3);
}

TEST(MosaicTest, CellsTakeTheirAverageAndEdgeCellsAreCut) {
    // 5 x 3, one channel, cells of 2: columns 0-1, 2-3, 4; rows 0-1, 2.
    Bytes p = {0, 10, 20, 30, 40,  //
               2, 12, 22, 32, 44,  //
               1, 3,  5,  7,  9};
    Mosaic(BytePicture::packed(p.data(), 5, 3, 1), 2);
    const Bytes expected = {6, 6, 26, 26, 42,  //
                            6, 6, 26, 26, 42,  //
                            2, 2, 6,  6,  9};
    EXPECT_EQ(p, expected);

    const Bytes before = Ramp(17, 9, 4);
    Bytes q = before;
    Mosaic(BytePicture::packed(q.data(), 17, 9, 4), 1);
    EXPECT_EQ(q, before);
    // A cell larger than the picture makes one colour of the whole.
    Mosaic(BytePicture::packed(q.data(), 17, 9, 4), 1 << 30);
    for (std::size_t i = 4; i < q.size(); ++i) ASSERT_EQ(q[i], q[i % 4]);
}

}  // namespace
}  // namespace calv
