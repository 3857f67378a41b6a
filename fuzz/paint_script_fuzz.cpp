// The paint-script player fed arbitrary bytes: every report names a line the input has, and
// playing what it reads on a small canvas stays inside the engine's memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "api/calvcore.h"
#include "host/paint_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool canvas = calv::paint::CreatePlayerCanvas(64, 48);
    if (!canvas) __builtin_trap();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const std::string& problem : calv::paint::PlayPaintScript(text, 64, 48)) {
        const long line = problem.rfind("line ", 0) == 0 ? std::atol(problem.c_str() + 5) : 0;
        if (line < 1 || line > lines) __builtin_trap();
    }
    return 0;
}
