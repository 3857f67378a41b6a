// Font files found by family, weight and slant through the system's font configuration.
#pragma once
#include <cstdint>
#include <string>

namespace calv::platform {

enum class FontSlant : int32_t { Roman = 0, Italic = 1, Oblique = 2 };

struct FontFile {
    std::string path;       // empty when no font file could be found at all
    int32_t faceIndex = 0;  // the face inside a collection file
};

// The file of the installed font closest to the family (a name such as "DejaVu Serif" or a
// generic "sans-serif", "serif", "monospace"), weight (100 thin .. 400 regular .. 700 bold
// .. 900 black) and slant. A family that is not installed falls back to the system's
// default sans-serif face; when the configuration itself answers nothing, to a few
// well-known font files.
FontFile FindFontFile(const std::string& family, int32_t weight, FontSlant slant);

}  // namespace calv::platform
