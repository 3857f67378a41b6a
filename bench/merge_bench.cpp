// Merging a 4096 x 4096 layer into another under several blend modes. Figures are
// pixels per second; the opaque "Normal" merge copies its pixels, and the memcpy of the
// same bytes is the bound it is measured against.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "api/calvcore.h"
#include "engine/engine.h"

namespace {

constexpr int32_t kSide = 4096;

// Source: opaque, or a soft paint whose alpha varies across the whole range.
void SetUp(const char* mode, int32_t opacity, bool opaque) {
    CVX_CreateImage(nullptr, kSide, kSide, 64, 0);
    CVX_CreateLayer(1, kSide, kSide);
    CVX_CreateLayer(2, kSide, kSide);
    CVX_SetLayerOptions(1, 1, 0, 100, "Normal");
    CVX_SetLayerOptions(2, 1, 0, opacity, mode);
    calv::Plane<calv::RGBA64>& src = calv::GlobalEngine().layers.table[2].writableAll();
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            src.at(x, y) = {uint16_t(x * 16), uint16_t(y * 16), uint16_t((x ^ y) * 16),
                            uint16_t(opaque ? 65535 : ((x + y) * 8) & 0xFFFF)};
}

void BM_MergeLayer(benchmark::State& state, const char* mode, int32_t opacity, bool opaque) {
    SetUp(mode, opacity, opaque);
    for (auto _ : state) {
        CVX_MergeLayer(2, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    CVX_DeleteImage();
}
BENCHMARK_CAPTURE(BM_MergeLayer, normal_opaque, "Normal", 100, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeLayer, normal_50pct, "Normal", 50, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeLayer, multiply, "Multiply", 100, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeLayer, soft_light, "Soft Light", 100, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeLayer, alpha_shader_colour, "Alpha Shader Color", 100, false)
    ->Unit(benchmark::kMillisecond);

// The bytes of one 4096 x 4096 layer copied onto another's.
void BM_MergeLayerMemcpy(benchmark::State& state) {
    const std::vector<calv::RGBA64> from(std::size_t(kSide) * kSide, calv::RGBA64{1, 2, 3, 65535});
    std::vector<calv::RGBA64> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(calv::RGBA64));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    state.SetBytesProcessed(state.iterations() * int64_t(from.size() * sizeof(calv::RGBA64)));
}
BENCHMARK(BM_MergeLayerMemcpy)->Unit(benchmark::kMillisecond);

// Flattening the background and ten 4096 x 4096 layers of half-transparent paint covering
// the whole canvas into a host buffer.
void BM_FlattenTenLayers(benchmark::State& state) {
    CVX_CreateImage(nullptr, kSide, kSide, 64, 0);
    CVX_CreateLayer(1, kSide, kSide);
    std::vector<uint8_t> paint(std::size_t(kSide) * kSide * 4);
    for (int32_t slot = 2; slot <= 11; ++slot) {
        CVX_CreateLayer(slot, kSide, kSide);
        CVX_SetLayerOptions(slot, 1, 0, 100, slot % 3 == 0 ? "Multiply" : "Normal");
        for (std::size_t i = 0; i < paint.size(); i += 4)
            paint[i] = uint8_t(slot * 20), paint[i + 1] = uint8_t(i >> 8), paint[i + 2] = uint8_t(i >> 16),
            paint[i + 3] = uint8_t(64 + (i >> 2) % 128);
        CVX_LoadRGBA32Layer(paint.data(), kSide * 4, slot, 0, 0, kSide, kSide, 0);
    }
    std::vector<uint16_t> flat(std::size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        CVX_Merge(flat.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide * 10);
    CVX_DeleteImage();
}
BENCHMARK(BM_FlattenTenLayers)->Unit(benchmark::kMillisecond);

}  // namespace
