// The script-file reader fed arbitrary bytes: it must accept or refuse without touching
// memory it does not own; what it accepts must render (or fail cleanly) on small sizes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "imaging/effect_scripts/script_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    calv::Script script;
    calv::ScriptError error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!calv::ParseScript(text, script, error)) {
        if (error.line < 0 || error.column < 0 || error.message.empty()) __builtin_trap();
        return 0;
    }
    if (script.width <= 0 || script.height <= 0 || int64_t(script.width) * script.height > calv::kMaxScriptPixels)
        __builtin_trap();
    // Rendering is bounded by the reader's work limit; small pictures keep each run short.
    if (int64_t(script.width) * script.height <= 128 * 128) {
        std::vector<uint8_t> picture(size_t(script.width) * size_t(script.height) * 4);
        calv::RenderScript(script, calv::BytePicture::packed(picture.data(), script.width, script.height, 4));
    }
    return 0;
}
