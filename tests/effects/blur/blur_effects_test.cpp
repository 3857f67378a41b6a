// The blurs and noise removal through the effect entry: what each effect's sliders reach,
// the frames' alpha rules, and the RGB24 buffer blur export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/effect_fixture.h"

namespace calv::test {
namespace {

class BlurEffectsTest : public EffectTest {};

EffectArgs Settings(std::vector<int32_t> sliders, std::vector<int32_t> flags = {}) {
    EffectArgs a;
    a.sliders = std::move(sliders);
    a.flags = std::move(flags);
    return a;
}

// The largest and the summed channel difference between two RGBA32 pictures, by channel
// kind (colour or alpha).
struct Difference {
    int colourMax = 0, alphaMax = 0;
    double colourSum = 0;
};
Difference DifferenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i < a.size(); ++i) {
        const int e = std::abs(int(a[i]) - int(b[i]));
        if (i % 4 == 3) {
            d.alphaMax = std::max(d.alphaMax, e);
        } else {
            d.colourMax = std::max(d.colourMax, e);
            d.colourSum += e;
        }
    }
    return d;
}

struct BlurCase {
    const char* name;
    std::vector<int32_t> sliders;  // a setting that does something
    std::vector<int32_t> neutral;  // a setting that leaves the picture as it is; empty: none
    bool keepsAlpha;               // the RGB24 frame and the colour-only despeckle
};

const BlurCase kCases[] = {
    {"Blur", {30}, {0}, false},
    {"Blur More", {100, 1000}, {100, 0}, false},
    {"Gaussian Blur", {50}, {}, false},
    {"Motion Blur", {100, 500}, {100, 0}, false},
    {"Radial Blur", {500, 500}, {0, 500}, false},
    {"Zoom Blur", {500, 500}, {0, 500}, false},
    {"Surface Blur", {250, 1000}, {}, true},
    {"Noise Reduction 2", {250, 1000}, {}, true},
    {"Despeckle", {}, {}, true},
    {"Dust and Scratches", {30, 1000, 0}, {30, 0, 0}, true},
    {"Arithmetic Mean", {100}, {0}, false},
    {"Midpoint", {100}, {0}, false},
    {"Geometric Mean", {100}, {0}, false},
    {"Harmonic Mean", {100}, {0}, false},
    {"Maximum2", {100}, {0}, false},
    {"Minimum2", {100}, {0}, false},
    {"Median", {100}, {0}, false},
};

TEST_F(BlurEffectsTest, EachEffectChangesThePictureAndItsNeutralSettingDoesNot) {
    for (const BlurCase& k : kCases) {
        makeSampleCanvas(64, 48);
        const std::vector<uint8_t> before = layer();
        run(k.name, Settings(k.sliders));
        const Difference d = DifferenceOf(before, layer());
        EXPECT_GT(d.colourSum, 0) << k.name;
        if (k.keepsAlpha) {
            EXPECT_EQ(d.alphaMax, 0) << k.name;
        }
        if (!k.neutral.empty()) {
            makeSampleCanvas(64, 48);
            run(k.name, Settings(k.neutral));
            // Opaque pixels come back as they were (premultiplying drops the colour of clear ones).
            const std::vector<uint8_t> after = layer();
            for (size_t i = 0; i < after.size(); i += 4) {
                if (before[i + 3] != 255) continue;
                for (size_t c = 0; c < 4; ++c)
                    ASSERT_EQ(after[i + c], before[i + c]) << k.name << " at its neutral setting";
            }
        }
    }
}

TEST_F(BlurEffectsTest, AFlatLayerStaysFlat) {
    const RGBA32 colour{90, 160, 30, 255};
    for (const BlurCase& k : kCases) {
        makeFlatCanvas(24, 16, colour);
        run(k.name, Settings(k.sliders));
        const std::vector<uint8_t> after = layer();
        for (size_t i = 0; i < after.size(); i += 4) {
            ASSERT_NEAR(after[i], colour.r, 1) << k.name;
            ASSERT_NEAR(after[i + 1], colour.g, 1) << k.name;
            ASSERT_NEAR(after[i + 2], colour.b, 1) << k.name;
            ASSERT_EQ(after[i + 3], 255) << k.name;
        }
    }
}

// The blurs spread a point: the more the slider, the farther.
TEST_F(BlurEffectsTest, BlurRadiiGrowWithTheirSliders) {
    auto reach = [&](const char* name, std::vector<int32_t> sliders, std::vector<int32_t> flags = {}) {
        std::vector<uint8_t> p(size_t(61) * 61 * 4, 0);
        for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;
        p[(size_t(30) * 61 + 30) * 4] = 255;
        makePictureCanvas(61, 61, p);
        run(name, Settings(sliders, flags));
        const std::vector<uint8_t> out = layer();
        int32_t far = 0;
        for (int32_t x = 30; x < 61; ++x)
            if (out[(size_t(30) * 61 + size_t(x)) * 4] > 0) far = x - 30;
        return far;
    };
    EXPECT_EQ(reach("Blur", {30}), 3);
    EXPECT_EQ(reach("Arithmetic Mean", {100}), 2);  // a fifth of slider 1 (10%)
    EXPECT_EQ(reach("Maximum2", {500}), 10);
    EXPECT_LT(reach("Gaussian Blur", {5}), reach("Gaussian Blur", {50}));
    // With flag 1 the radius is a share of the picture's side: 5% of 61 (3 pixels) at slider
    // 100, against 4.6 without.
    EXPECT_LT(reach("Gaussian Blur", {1000}, {1}), reach("Gaussian Blur", {100}));
    // Motion at angle 0 (slider 1 at half): streaks of 200 x slider 2 / 100 pixels.
    EXPECT_EQ(reach("Motion Blur", {500, 100}), 10);
}

TEST_F(BlurEffectsTest, SurfaceBlurAtColourSliderZeroBarelyChangesThePicture) {
    makeSampleCanvas(64, 48);
    const std::vector<uint8_t> before = layer();
    run("Surface Blur", Settings({250, 0}));
    EXPECT_LE(DifferenceOf(before, layer()).colourMax, 1);
}

TEST_F(BlurEffectsTest, ColourOnlyEffectsKeepTheLayersAlpha) {
    std::vector<uint8_t> p = sample::SamplePicture(32, 24);
    for (size_t i = 3; i < p.size(); i += 4) p[i] = uint8_t(i * 7);
    for (const char* name : {"Despeckle", "Surface Blur", "Dust and Scratches"}) {
        makePictureCanvas(32, 24, p);
        const std::vector<uint8_t> before = layer();
        run(name, Settings({100, 1000}));
        EXPECT_EQ(DifferenceOf(before, layer()).alphaMax, 0) << name;
    }
}

TEST_F(BlurEffectsTest, BufferBlurBlursInPlaceAndRefusesBadBuffers) {
    makeCanvas(8, 8);
    const int32_t w = 9, h = 7;
    std::vector<uint8_t> speck(size_t(w) * h * 3, 0);
    speck[(size_t(3) * w + 4) * 3 + 1] = 255;
    std::vector<uint8_t> buffer = speck;
    CVX_BlurMoreBufferRGB24(buffer.data(), w, h, 10, 0);
    EXPECT_EQ(buffer, speck);
    CVX_BlurMoreBufferRGB24(buffer.data(), w, h, 10, 100);
    EXPECT_LT(buffer[(size_t(3) * w + 4) * 3 + 1], 255);
    EXPECT_GT(buffer[(size_t(3) * w + 5) * 3 + 1], 0);
    EXPECT_EQ(buffer[(size_t(3) * w + 5) * 3], 0);  // red stays empty
    CVX_SetLastError("");
    CVX_BlurMoreBufferRGB24(nullptr, w, h, 10, 100);
    EXPECT_STREQ(CVX_GetLastError(), "");
    CVX_BlurMoreBufferRGB24(buffer.data(), 0, h, 10, 100);
    EXPECT_STREQ(CVX_GetLastError(), "BlurMoreBuffer Excpt");
}

}  // namespace
}  // namespace calv::test
