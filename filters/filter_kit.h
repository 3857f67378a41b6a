// The filter kit: twenty named filters over 8-bit RGBA pictures sharing one parameter
// set (six sliders, an option, six flags) and one pair of pictures.
#pragma once
#include <cstdint>
#include <functional>

#include "core/picture_view.h"
#include "core/pixel.h"
#include "core/plane.h"
#include "filters/filter_context.h"

namespace calv {

struct FilterArgs {
    int32_t chained = 0;
    int32_t sliders[6] = {};  // per mille, 0..1000
    int32_t option1 = 0;
    int32_t flags[6] = {};  // low bytes used
};

// What a few filters ask of the picture around them; the caller decides what stands
// behind each. Left empty, the filters that need it do without.
struct KitSurroundings {
    // "Fader" over the painted part only: the painted extents of the picture's layer,
    // false when there is no layer.
    std::function<bool(Extents&)> paintedExtents;
    // "Line Art Cleaner" lays its thresholded picture (the destination, packed rows) here
    // before cleaning it.
    std::function<void(const RGBA32* picture, int32_t width, int32_t height)> layThreshold;
    // "Mask Detail" marks detail in this plane (the picture's size, or it is left alone).
    Plane<G16>* detail = nullptr;
    // "Vignette" tints with this colour when asked to.
    RGBA64 brushColour{0, 0, 0, 0};
};

// Runs the filter named `name` (exact, case-sensitive) from `source` into `destination`;
// `run` keeps the frame of the run. Some filters also work in the source. An unknown name
// only copies the source (unless chained). The kit's filters step from row to row by the
// width, so both pictures must have the same sides and packed rows: other pictures are
// refused (false), both left untouched.
bool FilterKitRun(FilterContext& run, const KitSurroundings& around, PixelView<RGBA32> source,
                  PixelView<RGBA32> destination, const char* name, const FilterArgs& args);

}  // namespace calv
