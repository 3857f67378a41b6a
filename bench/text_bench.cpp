// A line of 100 glyphs shaped and drawn into an RGBA32 buffer at 20 pixels, smoothed and
// hard-edged, the font loaded once as the engine keeps it. Text/Line100/<edges> in the
// figures; one run is one line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "imaging/text.h"
#include "platform/fonts.h"

namespace {

// 100 characters of running text with kerning pairs and a ligature in it.
const std::string kLine =
    "AVATAR Wave office: The quick brown fox jumps over the lazy dog, 0123456789 times. Typeface flows ok";

void BM_TextLine(benchmark::State& state, bool smooth) {
    calv::TextFont font;
    const calv::platform::FontFile file =
        calv::platform::FindFontFile("DejaVu Sans", 400, calv::platform::FontSlant::Roman);
    if (file.path.empty() || !font.load(file.path, file.faceIndex, 20)) {
        state.SkipWithError("no font");
        return;
    }
    const int32_t w = 1400, h = 40;
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 255);
    const calv::TextCanvas canvas{pixels.data(), w, h, w * 4};
    for (auto _ : state) {
        calv::DrawTextRgbA32(font, canvas, 4, 6, kLine.data(), kLine.size(), {20, 40, 160}, smooth);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kLine.size()));
}
BENCHMARK_CAPTURE(BM_TextLine, smooth, true)->Name("Text/Line100/smooth")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextLine, hard, false)->Name("Text/Line100/hard")->Unit(benchmark::kMicrosecond);

}  // namespace
