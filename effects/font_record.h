// The font text is drawn in: the engine keeps one, set by the host, for as long as the
// library is loaded (new canvases leave it alone).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/text.h"
#include "platform/fonts.h"

namespace calv {

struct FontRecord {
    std::string family = "sans-serif";
    int32_t size = 24;     // em size in pixels
    int32_t weight = 400;  // 100 thin .. 400 regular .. 700 bold .. 900 black
    platform::FontSlant slant = platform::FontSlant::Roman;

    // The face loaded for the fields above, loaded again after they change.
    std::unique_ptr<TextFont> face;
    bool stale = true;
};

}  // namespace calv
