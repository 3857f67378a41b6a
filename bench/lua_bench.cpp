// Filter scripts over a 4096 x 4096 canvas, one core: the sample invert and HSV-shift
// scripts of data/lua, with the pixel functions compiled into the script (LuaJIT) and
// with the plain C functions. Lua/<script>/<functions>; items are pixels, so the rate
// column reads in pixels a second. Run from the repository's top folder.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "api/calvcore.h"
#include "engine/engine.h"
#include "host/sample_picture.h"

namespace {

constexpr int32_t kSide = 4096;

void PrepareCanvas() {
    static bool made = false;
    if (!made) {
        const std::vector<uint8_t> picture = calv::sample::SamplePicture(kSide, kSide);
        CVX_CreateImage(nullptr, kSide, kSide, 16, 0);
        CVX_CreateLayer(1, kSide, kSide);
        CVX_CreateLayer(2, kSide, kSide);
        CVX_SetLayer(2);
        CVX_LoadRGBA32Layer(picture.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
        made = true;
    }
}

void BM_LuaScript(benchmark::State& state, std::string script, bool compiled) {
    PrepareCanvas();
    calv::GlobalEngine().script.compiledPixels = compiled;
    const std::string path = "data/lua/" + script + ".lua";
    for (auto _ : state) CVX_LuaFilterRun(path.c_str(), 250, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    calv::GlobalEngine().script.compiledPixels = true;
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// The run's own work around a script that does nothing: copying the source picture and
// laying the result into the layer through the mask.
void BM_LuaEmptyScript(benchmark::State& state) {
    PrepareCanvas();
    const std::string path = "build-bench/empty.lua";
    std::ofstream(path) << "-- nothing\n";
    for (auto _ : state) CVX_LuaFilterRun(path.c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_LuaEmptyScript)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    for (const char* script : {"invert", "hsv_shift"})
        for (bool compiled : {true, false})
            benchmark::RegisterBenchmark(
                (std::string("Lua/") + script + (compiled ? "/compiled" : "/plain")).c_str(), BM_LuaScript, script,
                compiled)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
