// Rendering a full-HD view of ten layers: the background and nine layers, each a third
// covered by half-transparent paint laid through the load export, as a host lays it.
// Figures are milliseconds a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "api/calvcore.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;

// A vertical band a third of the width, shifted per layer.
void LayBand(int32_t slot) {
    const int32_t from = (slot * 211) % (kW - kW / 3), bandWidth = kW / 3;
    std::vector<uint8_t> band(size_t(bandWidth) * kH * 4);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < bandWidth; ++x) {
            uint8_t* p = &band[(size_t(y) * bandWidth + size_t(x)) * 4];
            p[0] = uint8_t(slot * 23), p[1] = uint8_t((from + x) / 8), p[2] = uint8_t(y / 4), p[3] = 128;
        }
    CVX_LoadRGBA32Layer(band.data(), bandWidth * 4, slot, from, 0, bandWidth, kH, 0);
}

void SetUp() {
    CVX_CreateImage(nullptr, kW, kH, 64, 0);
    CVX_CreateLayer(1, kW, kH);
    CVX_SetLayerOptions(1, 1, 0, 100, "Normal");
    for (int32_t slot = 2; slot <= 10; ++slot) {
        CVX_CreateLayer(slot, kW, kH);
        CVX_SetLayerOptions(slot, 1, 0, 100, "Normal");
        LayBand(slot);
    }
    CVX_SetLayer(2);
    CVX_SetViewSize(kW, kH);
}

// The argument is the worker count.
void BM_Render(benchmark::State& state, int32_t scale, float zoom) {
    SetUp();
    CVX_SetWorkerCount(int32_t(state.range(0)));
    CVX_SetScale(scale, zoom);
    std::vector<uint8_t> view(size_t(kW) * kH * 3);
    for (auto _ : state) {
        CVX_Render(view.data(), kW * 3, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    CVX_SetWorkerCount(0);
    CVX_DeleteImage();
}
BENCHMARK_CAPTURE(BM_Render, one_to_one, 1, 1.0f)->ArgName("workers")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, reduced_zoom_2, 1, 2.0f)->ArgName("workers")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, magnified_scale_3, 3, 1.0f)->ArgName("workers")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Stroke latency: one 64 px dab into the paint layer over the same ten layers, then the
// render of the 96 x 96 rectangle around it, as a host does for every pen event. Reported
// as the median and the 99th percentile of single dabs (milliseconds).
void BM_StrokeLatency(benchmark::State& state) {
    SetUp();
    CVX_SetWorkerCount(int32_t(state.range(0)));
    CVX_SetLayer(5);
    CVX_SetSize(64);
    CVX_SetAlpha(100);
    CVX_SetDensity(200);
    CVX_SetTool(1.0f, 0, 120, 160, 0, 0, 8, 0, 64, 0, 0, 0, 0, "", "", 0);
    CVX_CreatePaintLayer(100, "Normal");
    constexpr int32_t kRect = 96;
    std::vector<uint8_t> view(size_t(kRect) * kRect * 3);
    std::vector<double> ms;
    ms.reserve(1 << 16);
    int32_t x = 100, y = 100;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CVX_DrawDabGrit(x, y, 50000, 30000, 10000);
        CVX_DecDrawingLength();
        CVX_Render(view.data(), kRect * 3, x - kRect / 2, y - kRect / 2, kRect, kRect);
        benchmark::ClobberMemory();
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took / 1000.0);
        ms.push_back(took);
        x += 17;
        if (x >= kW - 100) x = 100, y = y + 40 < kH - 100 ? y + 40 : 100;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    CVX_SetWorkerCount(0);
    CVX_DeleteImage();
}
BENCHMARK(BM_StrokeLatency)->ArgName("workers")->Arg(1)->Arg(2)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

// A 10000 x 10000 layer holding one stroke merged into the background.
void BM_MergeOneStroke(benchmark::State& state) {
    constexpr int32_t kSide = 10000;
    CVX_CreateImage(nullptr, kSide, kSide, 64, 0);
    CVX_CreateLayer(1, kSide, kSide);
    CVX_CreateLayer(2, kSide, kSide);
    CVX_SetLayerOptions(2, 1, 0, 100, "Normal");
    CVX_SetLayer(2);
    CVX_SetSize(48);
    CVX_SetAlpha(100);
    CVX_SetDensity(200);
    CVX_SetTool(1.0f, 0, 120, 160, 0, 0, 8, 0, 64, 0, 0, 0, 0, "", "", 0);
    CVX_CreatePaintLayer(100, "Normal");
    for (int32_t i = 0; i < 100; ++i) CVX_DrawDabGrit(4000 + i * 12, 5000 + i * 5, 50000, 30000, 10000);
    CVX_MergePaintLayer(2);
    for (auto _ : state) {
        CVX_MergeLayer(2, 1);
        benchmark::ClobberMemory();
    }
    CVX_DeleteImage();
}
BENCHMARK(BM_MergeOneStroke)->Unit(benchmark::kMillisecond);

}  // namespace
