// Every sample script file rendered at its own size (read once, rendered per run).
// ScriptFile/<path under data/scripts> in the figures; run from the repository's root
// (as scripts/bench.sh does) so that data/scripts is found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/effect_scripts/script_files.h"

namespace {

namespace fs = std::filesystem;

void RenderSample(benchmark::State& state, const std::string& path) {
    calv::Script script;
    calv::ScriptError error;
    if (!calv::LoadScriptFile(path.c_str(), script, error)) {
        state.SkipWithError(error.text().c_str());
        return;
    }
    std::vector<uint8_t> picture(size_t(script.width) * size_t(script.height) * 4);
    for (auto _ : state) {
        if (!calv::RenderScript(script, calv::BytePicture::packed(picture.data(), script.width, script.height, 4))) {
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(script.width) * script.height);
}

const bool registered = [] {
    const fs::path root = "data/scripts";
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".script") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files)
        benchmark::RegisterBenchmark(("ScriptFile/" + f.lexically_relative(root).string()).c_str(),
                                     [p = f.string()](benchmark::State& s) { RenderSample(s, p); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
