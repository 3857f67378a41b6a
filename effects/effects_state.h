// The effect work images the host allocates through the effect exports.
#pragma once
#include <string>

#include "core/pixel.h"
#include "core/plane.h"
#include "effects/font_record.h"
#include "filters/filter_context.h"

namespace calv {

// The tile a pattern script file rendered last, kept so that moving a slider does not render
// the file again. It lives as long as the engine; new canvases leave it alone.
struct PatternCache {
    std::string path;      // the file whose tile is held; empty before the first render
    Plane<RGBA32> tile;    // its rendered picture, at the size the file asks for
    uint64_t renders = 0;  // how many times a file was rendered into the cache
};

struct EffectsState {
    Plane<RGBA32> source32, dest32;
    Plane<RGB24> source24, dest24;
    FilterContext kit;  // the filter kit's last run
    PatternCache patterns;
    FontRecord font;  // text is drawn in it

    void releaseAll() {
        source32.release();
        dest32.release();
        source24.release();
        dest24.release();
    }
};

}  // namespace calv
