// The fill bucket and the magic wand over a 4096 x 4096 region, as a host calls them
// (refill of the source image, key colour, flood, result, write-back through the mask),
// and the scanline flood alone on the same picture. One run is one call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "api/calvcore.h"
#include "effects/fill/flood_fill.h"

namespace {

constexpr int32_t kSide = 4096;
// Reaches every pixel of the gradient below from (0, 0): its squared distance is at most
// 2 x 63 x 63 = 7938, and 2100 gives 8193.
constexpr int32_t kTolerance = 2100;

// A gentle gradient, so that every pixel is compared and every one joins the region.
std::vector<uint8_t> GradientPicture() {
    std::vector<uint8_t> p(size_t(kSide) * kSide * 4);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            uint8_t* q = &p[(size_t(y) * kSide + size_t(x)) * 4];
            q[0] = uint8_t(x >> 6), q[1] = uint8_t(y >> 6), q[2] = 100, q[3] = 255;
        }
    return p;
}

void MakeCanvas(const std::vector<uint8_t>& picture) {
    CVX_CreateImage(nullptr, kSide, kSide, 16, 0);
    CVX_CreateLayer(1, kSide, kSide);
    CVX_CreateLayer(2, kSide, kSide);
    CVX_SetLayer(2);
    CVX_LoadRGBA32Layer(picture.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
}

void BM_FillConnected(benchmark::State& state) {
    const std::vector<uint8_t> picture = GradientPicture();
    MakeCanvas(picture);
    for (auto _ : state) {
        state.PauseTiming();
        CVX_LoadRGBA32Layer(picture.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
        state.ResumeTiming();
        CVX_IPLFloodFill(255, 0, 0, 0, 0, kTolerance, "Paint Connected");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    CVX_DeleteImage();
}
BENCHMARK(BM_FillConnected)->Unit(benchmark::kMillisecond);

void BM_WandConnected(benchmark::State& state) {
    MakeCanvas(GradientPicture());
    for (auto _ : state) CVX_IPLMaskWand(0, 0, kTolerance, 100, "Connected");
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    CVX_DeleteImage();
}
BENCHMARK(BM_WandConnected)->Unit(benchmark::kMillisecond);

void BM_ScanlineFlood(benchmark::State& state) {
    const std::vector<uint8_t> picture = GradientPicture();
    std::vector<uint8_t> flags(size_t(kSide) * kSide);
    std::vector<calv::FillSpan> spans;
    for (auto _ : state) {
        std::fill(flags.begin(), flags.end(), uint8_t(0));
        calv::FloodFlags(calv::ConstBytePicture::packed(picture.data(), kSide, kSide, 4), 0, 0, 8193, flags.data(),
                         spans);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_ScanlineFlood)->Unit(benchmark::kMillisecond);

}  // namespace
