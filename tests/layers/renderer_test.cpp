#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "layers/renderer.h"
#include "layers/view_run.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

constexpr uint8_t kUnwritten = 0xEE;

class RendererTest : public EngineTest {
protected:
    // A canvas whose layer 2 shows its column in red and its row in green, opaque.
    void rampCanvas(int32_t w, int32_t h) {
        makeCanvas(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) setPixel(2, x, y, {uint16_t(x << 8), uint16_t(y << 8), 0, 65535});
    }
    struct View {
        int32_t width, height;
        std::vector<uint8_t> bytes;
        View(int32_t w, int32_t h) : width(w), height(h), bytes(size_t(w) * size_t(h) * 3, kUnwritten) {}
        const uint8_t* at(int32_t i, int32_t j) const { return &bytes[(size_t(j) * size_t(width) + size_t(i)) * 3]; }
        uint8_t red(int32_t i, int32_t j) const { return at(i, j)[2]; }
        uint8_t green(int32_t i, int32_t j) const { return at(i, j)[1]; }
        uint8_t blue(int32_t i, int32_t j) const { return at(i, j)[0]; }
    };
    static View render(int32_t viewW, int32_t viewH, int32_t x, int32_t y, int32_t w, int32_t h) {
        View v(viewW, viewH);
        CVX_SetViewSize(viewW, viewH);
        CVX_Render(v.bytes.data(), viewW * 3, x, y, w, h);
        return v;
    }
    // Each pixel of the 1:1 view is the merged canvas pixel's high byte, give or take the
    // one unit the floating-point accumulation may differ by.
    static void expectViewMatchesMerge(int32_t w, int32_t h) {
        std::vector<RGBA64> merged(size_t(w) * size_t(h));
        CVX_Merge(&merged[0].r);
        const View v = render(w, h, 0, 0, w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const RGBA64 m = merged[size_t(y * w + x)];
                EXPECT_LE(std::abs(int(v.red(x, y)) - m.r / 256), 1) << x << "," << y;
                EXPECT_LE(std::abs(int(v.green(x, y)) - m.g / 256), 1) << x << "," << y;
                EXPECT_LE(std::abs(int(v.blue(x, y)) - m.b / 256), 1) << x << "," << y;
            }
    }
};

TEST_F(RendererTest, OneToOneIsCutToTheViewSize) {
    rampCanvas(100, 100);
    View v = render(60, 60, 0, 0, 100, 100);
    CVX_SetViewSize(50, 50);
    CVX_Render(v.bytes.data(), 60 * 3, 0, 0, 100, 100);
    EXPECT_EQ(v.red(49, 0), 49);
    EXPECT_EQ(v.green(0, 49), 49);
    EXPECT_EQ(v.blue(49, 49), 0);
    View fresh(60, 60);
    CVX_Render(fresh.bytes.data(), 60 * 3, 0, 0, 100, 100);
    EXPECT_EQ(fresh.red(50, 0), kUnwritten);
    EXPECT_EQ(fresh.red(0, 50), kUnwritten);
}

TEST_F(RendererTest, RectanglesAreCutToTheCanvas) {
    rampCanvas(20, 10);
    const View v = render(30, 30, -5, 8, 100, 100);  // x becomes 0; 20 x 2 pixels remain
    EXPECT_EQ(v.red(19, 1), 19);
    EXPECT_EQ(v.green(19, 1), 9);
    EXPECT_EQ(v.red(20, 0), kUnwritten);
    EXPECT_EQ(v.red(0, 2), kUnwritten);
}

TEST_F(RendererTest, ReducedViewsSampleAtFractionalSteps) {
    rampCanvas(100, 100);
    CVX_SetScale(1, 2.0f);
    View half = render(100, 100, 0, 0, 100, 100);
    EXPECT_EQ(half.red(49, 0), 98);
    EXPECT_EQ(half.green(0, 49), 98);
    EXPECT_EQ(half.red(50, 0), kUnwritten);
    CVX_SetScale(1, 1.5f);
    View twoThirds = render(100, 100, 0, 0, 100, 100);
    const int expected[] = {0, 1, 3, 4, 6, 7, 9};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(twoThirds.red(i, 0), expected[i]) << i;
    EXPECT_NE(twoThirds.red(65, 0), kUnwritten);  // 66 columns
    EXPECT_EQ(twoThirds.red(66, 0), kUnwritten);
}

TEST_F(RendererTest, MagnifiedViewsRepeatEachPixelInBlocks) {
    rampCanvas(10, 10);
    CVX_SetScale(3, 1.0f);
    const View v = render(40, 40, 2, 1, 10, 10);  // 8 x 9 canvas pixels: 24 x 27 view pixels
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(v.red(i, j), 2);
            EXPECT_EQ(v.green(i, j), 1);
            EXPECT_EQ(v.red(3 + i, 3 + j), 3);
        }
    EXPECT_EQ(v.red(23, 26), 9);
    EXPECT_EQ(v.red(24, 0), kUnwritten);
    EXPECT_EQ(v.red(0, 27), kUnwritten);
    CVX_SetScale(2, 2.0f);  // equal values render 1:1
    const View same = render(10, 10, 0, 0, 10, 10);
    EXPECT_EQ(same.red(9, 0), 9);
}

TEST_F(RendererTest, HiddenLayersShowTheCheckerboard) {
    makeCanvas(64, 33);
    CVX_SetLayerOptions(1, 0, 0, 100, "Normal");
    const View v = render(64, 33, 0, 0, 64, 33);
    EXPECT_EQ(v.red(0, 0), 255);
    EXPECT_EQ(v.blue(31, 31), 255);
    EXPECT_EQ(v.red(32, 0), 159);
    EXPECT_EQ(v.green(0, 32), 159);
    EXPECT_EQ(v.red(32, 32), 255);
}

TEST_F(RendererTest, BackgroundCountsAsOpaqueAndTextureLayersNeverShow) {
    makeCanvas(2, 1);
    setPixel(1, 0, 0, {65280, 0, 0, 0});  // alpha 0, still opaque in the view
    ASSERT_EQ(CVX_CreateLayer(3, 2, 1), 1);
    CVX_SetLayerOptions(3, 1, 0, 100, "Texturize3");
    setPixel(3, 1, 0, {0, 0, 65280, 65535});
    const View v = render(2, 1, 0, 0, 2, 1);
    EXPECT_EQ(v.red(0, 0), 255);
    EXPECT_EQ(v.green(0, 0), 0);
    EXPECT_EQ(v.blue(1, 0), 255);  // the white background, not the texture layer's blue
    EXPECT_EQ(v.red(1, 0), 255);
}

TEST_F(RendererTest, TheStrokeInProgressLiesRightAboveTheCurrentLayer) {
    makeCanvas(1, 1);
    ASSERT_EQ(CVX_CreateLayer(3, 1, 1), 1);
    CVX_SetLayerOptions(3, 1, 0, 100, "Normal");
    CVX_CreatePaintLayer(100, "Normal");
    engine().layers.paint.writableAll().at(0, 0) = {0, 65280, 0, 65535};
    View v = render(1, 1, 0, 0, 1, 1);
    EXPECT_EQ(v.green(0, 0), 255);  // the stroke over the current layer 2
    setPixel(3, 0, 0, {0, 0, 65280, 65535});
    v = render(1, 1, 0, 0, 1, 1);
    EXPECT_EQ(v.blue(0, 0), 255);  // layer 3 covers the stroke
    EXPECT_EQ(v.green(0, 0), 0);
}

TEST_F(RendererTest, SelectionTint) {
    makeCanvas(2, 1);
    CVX_CreatePaintLayer(0, "Normal");
    engine().mask.displayed = true;
    engine().mask.colourB[0] = 65280;  // red tint in even cells
    engine().mask.plane.at(0, 0) = 0;
    View v = render(2, 1, 0, 0, 2, 1);
    // Half strength: M = 32767; R = (32767 x 65535 / 256 + 32768 x 65280 / 256) / 65536.
    EXPECT_EQ(v.red(0, 0), 255);
    EXPECT_EQ(v.green(0, 0), 127);
    EXPECT_EQ(v.blue(0, 0), 127);
    engine().mask.fullStrength = 1;
    for (int x = 0; x < 2; ++x) setPixel(1, x, 0, {65280, 65280, 65280, 65535});
    v = render(2, 1, 0, 0, 2, 1);
    EXPECT_EQ(v.green(1, 0), 255);  // fully selected: untinted at 1:1
    CVX_SetScale(2, 1.0f);
    v = render(4, 2, 0, 0, 2, 1);
    EXPECT_EQ(v.green(2, 0), 254);  // scaled views tint every pixel
    engine().mask.enabled = false;
    v = render(4, 2, 0, 0, 2, 1);
    EXPECT_EQ(v.green(0, 0), 255);
}

TEST_F(RendererTest, TracingAveragesTheTraceImage) {
    makeCanvas(1, 1);
    ASSERT_EQ(CVX_CreateLayer(0, 1, 1), 1);
    setPixel(0, 0, 0, {0, 65280, 20000, 65535});
    CVX_SetTracingMode(1);
    const View v = render(1, 1, 0, 0, 1, 1);
    EXPECT_EQ(v.red(0, 0), (65535 + 0) / 2 / 256);
    EXPECT_EQ(v.green(0, 0), (65535 + 65280) / 2 / 256);
    EXPECT_EQ(v.blue(0, 0), (65535 + 20000) / 2 / 256);
}

TEST_F(RendererTest, FlatteningAgreesWithTheMerge) {
    constexpr int W = 16, H = 8;
    makeCanvas(W, H);
    const char* modes[] = {"Multiply", "Screen", "Soft Light", "Alpha Shader Color"};
    for (int i = 0; i < 4; ++i) {
        const int slot = 3 + i;
        ASSERT_EQ(CVX_CreateLayer(slot, W, H), 1);
        CVX_SetLayerOptions(slot, 1, 0, 80, modes[i]);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                setPixel(slot, x, y,
                         {uint16_t((x * 4000 + i * 9000) % 65280), uint16_t(y * 8000), uint16_t(i * 15000),
                          uint16_t((x * 4096 + y * 2000 + i * 7000) % 65536)});
    }
    expectViewMatchesMerge(W, H);
}

// Normal layers at several opacities over every kind of alpha, with transparent runs of
// all lengths between painted ones, and a stroke in progress.
void NormalScene(int32_t w, int32_t h) {
    std::mt19937 pick(3);
    const uint16_t alphas[] = {0, 0, 0, 1, 255, 32768, 65279, 65280, 65535};
    const int32_t opacities[] = {100, 50, 73, 100};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t slot = 2 + i;
        if (slot > 2) {
            ASSERT_EQ(CVX_CreateLayer(slot, w, h), 1);
        }
        CVX_SetLayerOptions(slot, 1, 0, opacities[i], "Normal");
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint16_t a = (x / 5 + y + i) % 3 == 0 ? 0 : alphas[pick() % 9];
                GlobalEngine().layers.table[size_t(slot)].writableAll().at(x, y) = {
                    uint16_t(pick() % 65281), uint16_t(pick() % 65281), uint16_t(pick() % 65281), a};
            }
    }
    CVX_SetLayer(3);
    CVX_CreatePaintLayer(100, "Normal");
    for (int32_t x = 0; x < w; x += 2) GlobalEngine().layers.paint.writableAll().at(x, h / 2) = {40000, 30000, 20000, 30000};
}

TEST_F(RendererTest, NormalLayersFlattenAsTheMergeDoes) {
    constexpr int W = 37, H = 9;
    makeCanvas(W, H);
    NormalScene(W, H);
    engine().layers.paint.fill({0, 0, 0, 0});  // the merge does not see the stroke
    expectViewMatchesMerge(W, H);
}

// The 1:1 and magnified views lay Normal layers straight from their rows; a reduced view at
// zoom 1 samples every canvas pixel first: all three show the same.
TEST_F(RendererTest, SampledRunsShowWhatTheLayerRowsShow) {
    constexpr int W = 37, H = 9;
    makeCanvas(W, H);
    NormalScene(W, H);
    CVX_SetScale(0, 1.0f);
    const View sampled = render(W, H, 0, 0, W, H);
    CVX_SetScale(1, 1.0f);
    EXPECT_EQ(render(W, H, 0, 0, W, H).bytes, sampled.bytes);
    CVX_SetScale(3, 1.0f);
    const View magnified = render(3 * W, 3 * H, 0, 0, W, H);
    for (int32_t j = 0; j < 3 * H; ++j)
        for (int32_t i = 0; i < 3 * W; ++i)
            ASSERT_EQ(std::memcmp(magnified.at(i, j), sampled.at(i / 3, j / 3), 3), 0) << i << "," << j;
}

// An open selection on show leaves the 1:1 view as it is: the picture written pixel by pixel
// (the selection's way) and by the run kernels agree, over both checkerboard cells.
TEST_F(RendererTest, AnOpenSelectionOnShowLeavesThePictureAsItIs) {
    constexpr int W = 70, H = 40;
    makeCanvas(W, H);
    NormalScene(W, H);
    CVX_SetLayerOptions(1, 0, 0, 100, "Normal");  // the background hidden: the checkerboard shows
    const View plain = render(W, H, 0, 0, W, H);
    engine().mask.enabled = engine().mask.displayed = true;
    engine().mask.colourB[0] = 65280;
    EXPECT_EQ(render(W, H, 0, 0, W, H).bytes, plain.bytes);
}

// The reference kernels, and the AVX2 ones where this processor runs them.
std::vector<const view::ViewKernels*> ViewKernelSets() {
    std::vector<const view::ViewKernels*> sets = {&view::GenericViewKernels()};
    if (view::Avx2ViewKernels()) sets.push_back(view::Avx2ViewKernels());
    return sets;
}

// Rows of every kind of alpha laid at several opacities onto running pixels of every kind
// (empty, exact, floating, floating and empty), at offsets and lengths that leave partial
// groups of lanes at both ends: each kernel set leaves what `Running`'s own steps leave, pixel
// by pixel, and touches nothing outside the run.
TEST(ViewKernels, RunsLayWhatThePixelStepsLay) {
    const std::vector<const view::ViewKernels*> sets = ViewKernelSets();
    std::mt19937 pick(11);
    const auto any = [&] { return uint16_t(pick() & 0xFFFF); };
    const auto anyColour = [&] { return uint16_t(pick() % 65281); };
    const uint16_t alphas[] = {0, 0, 1, 255, 32768, 65279, 65280, 65535};
    const int32_t opacities[] = {255, 254, 186, 0};
    constexpr int32_t kCount = 301, kAt = 5, kRun = 290;
    auto before = std::make_unique<view::RunningRow>();
    auto laid = std::make_unique<view::RunningRow>();
    for (const bool background : {false, true})
        for (const int32_t opacity : opacities)
            for (int32_t round = 0; round < 4; ++round) {
                std::vector<RGBA64> row(kCount);
                for (RGBA64& p : row)
                    p = {anyColour(), anyColour(), anyColour(), pick() % 2 ? alphas[pick() % 8] : any()};
                std::vector<view::Running> expected(kCount);
                for (int32_t i = 0; i < kCount; ++i) {
                    view::Running& r = expected[size_t(i)];
                    const RGBA64 under{anyColour(), anyColour(), anyColour(), pick() % 3 ? any() : uint16_t(0)};
                    // Later rounds float every running pixel, as a layer's blends leave most
                    // of them, so that whole groups of lanes take the all-floating way.
                    switch (round < 2 ? pick() % 4 : 2 + pick() % 2) {
                    case 0: break;                 // nothing laid yet
                    case 1: r.copy(under); break;  // exact
                    case 2: r.toFloat(); break;    // floating, empty
                    default:                       // floating
                        r.copy(under);
                        r.blendNormal(view::ColourAndOne(RGBA64{anyColour(), anyColour(), anyColour(), 0}), any());
                    }
                    before->store(i, r);
                }
                for (int32_t i = kAt; i < kAt + kRun; ++i) {
                    const RGBA64 p = row[size_t(i - kAt)];
                    const int32_t rawAlpha = background ? 65535 : p.a;
                    if (rawAlpha == 0) continue;
                    const int32_t sa = blend::ApplyMaskAndOpacity(rawAlpha, nullptr, opacity);
                    view::Running& r = expected[size_t(i)];
                    if (r.empty() || sa >= 65280)
                        r.copy(RGBA64{p.r, p.g, p.b, uint16_t(sa)});
                    else if (sa != 0)
                        r.blendNormal(view::ColourAndOne(p), sa);
                }
                for (const view::ViewKernels* set : sets) {
                    *laid = *before;
                    set->layNormalRun(row.data(), nullptr, kRun, opacity, background, *laid, kAt);
                    for (int32_t i = 0; i < kCount; ++i) {
                        const view::Running w = laid->load(i), &p = expected[size_t(i)];
                        ASSERT_EQ(w.isFloat, p.isFloat) << i;
                        ASSERT_EQ(w.exact, p.exact) << i;
                        ASSERT_EQ(std::memcmp(&w.v, &p.v, sizeof w.v), 0) << "pixel " << i << ", opacity " << opacity;
                    }
                }
            }
}

// The view pixels of running pixels of every kind, over both checkerboard cells: the
// kernels write what `Running::result` and the checkerboard make of each, and nothing past
// the run.
TEST(ViewKernels, FinishedRunsShowTheRunningPixelsOverTheCheckerboard) {
    const std::vector<const view::ViewKernels*> sets = ViewKernelSets();
    std::mt19937 pick(5);
    const auto any = [&] { return uint16_t(pick() & 0xFFFF); };
    const auto anyColour = [&] { return uint16_t(pick() % 65281); };
    constexpr int32_t kCount = 77, kRow = 45;
    auto acc = std::make_unique<view::RunningRow>();
    std::vector<int32_t> cx(kCount + view::kLanes);
    std::vector<uint8_t> expected(size_t(kCount) * 3 + 1, kUnwritten);
    for (int32_t i = 0; i < kCount; ++i) {
        cx[size_t(i)] = 20 + 3 * i;
        view::Running r;
        const uint16_t alphas[] = {0, 1, 65534, 65535, any()};
        r.copy(RGBA64{anyColour(), anyColour(), anyColour(), alphas[pick() % 5]});
        if (pick() % 2) r.blendNormal(view::ColourAndOne(RGBA64{anyColour(), anyColour(), anyColour(), 0}), any());
        acc->store(i, r);
        const RGBA64 v = r.result();
        const uint32_t cell = ((cx[size_t(i)] >> 5) + (kRow >> 5)) % 2 ? 40959 : 65535;
        const uint32_t c[3] = {v.r, v.g, v.b};
        for (int k = 0; k < 3; ++k) {
            const uint32_t shown = v.a == 65535 ? c[k] : (v.a * c[k] / 256 + cell * (65535u - v.a) / 256) / 256;
            expected[size_t(i) * 3 + size_t(2 - k)] = uint8_t(shown / 256);
        }
    }
    for (const view::ViewKernels* set : sets) {
        std::vector<uint8_t> out(expected.size(), kUnwritten);
        set->finishRun(*acc, cx.data(), kCount, kRow, out.data());
        EXPECT_EQ(out, expected);
    }
}

// Layers taking several groups of lanes, ending inside groups, one of them the background, at
// several opacities: taking every layer a group of pixels at a time shows what laying each
// layer's run in turn and finishing shows, in each kernel set, and writes nothing past the
// chunk's pixels.
TEST(ViewKernels, FlattenedRunsShowWhatLayerByLayerRunsShow) {
    const std::vector<const view::ViewKernels*> sets = ViewKernelSets();
    std::mt19937 pick(17);
    const uint16_t alphas[] = {0, 0, 1, 255, 32768, 65279, 65280, 65535};
    constexpr int32_t kCount = 203, kRow = 70;
    struct Layer {
        int32_t from, to, opacity;
        bool background;
    };
    const Layer layers[] = {{2, kCount - 5, 255, true}, {3, 150, 186, false}, {40, 41, 255, false},
                            {17, kCount, 254, false}, {100, 180, 0, false}, {8, 200, 255, false}};
    std::vector<std::vector<RGBA64>> rows;
    std::vector<view::NormalRun> runs;
    for (size_t i = 0; i < std::size(layers); ++i) {
        std::vector<RGBA64> row(kCount);
        for (RGBA64& p : row)
            p = {uint16_t(pick() % 65281), uint16_t(pick() % 65281), uint16_t(pick() % 65281),
                 pick() % 2 ? alphas[pick() % 8] : uint16_t(pick() & 0xFFFF)};
        rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < std::size(layers); ++i)
        runs.push_back({rows[i].data(), nullptr, layers[i].from, layers[i].to, layers[i].opacity, layers[i].background});
    std::vector<int32_t> cx(kCount + view::kLanes);
    for (int32_t i = 0; i < kCount; ++i) cx[size_t(i)] = 900 + i;
    for (const size_t layerCount : {size_t(1), size_t(3), std::size(layers)}) {
        auto acc = std::make_unique<view::RunningRow>();
        acc->clear(kCount);
        const view::ViewKernels& reference = view::GenericViewKernels();
        for (size_t i = 0; i < layerCount; ++i) {
            const view::NormalRun& r = runs[i];
            reference.layNormalRun(r.row + r.from, nullptr, r.to - r.from, r.opacity, r.background, *acc, r.from);
        }
        std::vector<uint8_t> expected(size_t(kCount) * 3 + 1, kUnwritten);
        reference.finishRun(*acc, cx.data(), kCount, kRow, expected.data());
        for (const view::ViewKernels* set : sets) {
            std::vector<uint8_t> out(expected.size(), kUnwritten);
            set->flattenNormalRuns(runs.data(), int32_t(layerCount), cx.data(), kCount, kRow, out.data());
            EXPECT_EQ(out, expected) << layerCount << " layers";
        }
    }
}

TEST_F(RendererTest, NothingIsWrittenWithoutACurrentLayer) {
    CVX_CreateImage(nullptr, 4, 4, 8, 0);
    CVX_CreateLayer(1, 4, 4);
    const View v = render(4, 4, 0, 0, 4, 4);
    EXPECT_EQ(v.red(0, 0), kUnwritten);
    CVX_SetLayer(1);
    CVX_SetViewSize(4, 4);
    CVX_Render(nullptr, 12, 0, 0, 4, 4);
    CVX_SetScale(0, -1.0f);  // no sensible scaling: nothing written
    const View none = render(4, 4, 0, 0, 4, 4);
    EXPECT_EQ(none.red(0, 0), kUnwritten);
}

}  // namespace
}  // namespace calv::test
