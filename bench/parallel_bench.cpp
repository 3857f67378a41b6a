// Whole-picture work on the largest canvas at 1 and 2 workers: merging one 10000 x 10000
// half-transparent "Normal" layer into another, and flattening ten such layers. Times are
// wall-clock (several threads work); ten layers hold 8 GB, so run the flatten only where
// that much memory is free, e.g. --benchmark_filter=MergeLayer10k to leave it out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "api/calvcore.h"

namespace {

constexpr int32_t kSide = 10000;

// A picture whose colours vary and whose alpha is about half everywhere.
const std::vector<uint8_t>& HalfTransparentPicture() {
    static const std::vector<uint8_t> picture = [] {
        std::vector<uint8_t> p(std::size_t(kSide) * kSide * 4);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                uint8_t* q = &p[(std::size_t(y) * kSide + std::size_t(x)) * 4];
                q[0] = uint8_t(x), q[1] = uint8_t(y), q[2] = uint8_t(x ^ y), q[3] = uint8_t(96 + (x + y) % 64);
            }
        return p;
    }();
    return picture;
}

// A canvas with `layers` slots from 1 up, slot 1 opaque white, the others the picture,
// made once for as many repetitions as ask for the same.
void CanvasWith(int32_t layers) {
    static int32_t made = 0;
    if (made == layers) return;
    CVX_DeleteImage();
    CVX_CreateImage(nullptr, kSide, kSide, 16, 0);
    for (int32_t slot = 1; slot <= layers; ++slot) {
        CVX_CreateLayer(slot, kSide, kSide);
        CVX_SetLayerOptions(slot, 1, 0, 100, "Normal");
        if (slot > 1) CVX_LoadRGBA32Layer(HalfTransparentPicture().data(), kSide * 4, slot, 0, 0, kSide, kSide, 0);
    }
    made = layers;
}

void BM_MergeLayer10k(benchmark::State& state) {
    CanvasWith(2);
    CVX_SetWorkerCount(int32_t(state.range(0)));
    for (auto _ : state) {
        CVX_MergeLayer(2, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    CVX_SetWorkerCount(0);
}
BENCHMARK(BM_MergeLayer10k)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Flatten10Layers10k(benchmark::State& state) {
    CanvasWith(10);
    static std::vector<uint16_t> merged(std::size_t(kSide) * kSide * 4);
    CVX_SetWorkerCount(int32_t(state.range(0)));
    for (auto _ : state) {
        CVX_Merge(merged.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide * 10);
    CVX_SetWorkerCount(0);
}
BENCHMARK(BM_Flatten10Layers10k)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
