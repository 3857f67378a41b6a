/*
 * Runs one named filter from the kit over a pair of packed RGBA pictures. FilterKitRun checks the
 * two views and rebuilds the shared FilterContext from them and from the arguments. Unless the run
 * is chained, it seeds the destination with a copy of the source. It then calls each table entry
 * whose name matches. Filters that need only the context are wrapped by ContextOnly, so every
 * entry shares one signature.
 */
#include "filters/filter_kit.h"

#include <algorithm>
#include <cstring>

#include "filters/kit_filters.h"

namespace calv {
namespace {

using Filter = void (*)(const KitSurroundings&, FilterContext&);

// Adapts a context-only filter to the table's signature by dropping the surroundings; one instance
// per filter, so the table holds plain function pointers.
template <void (*F)(FilterContext&)>
void ContextOnly(const KitSurroundings&, FilterContext& c) {
    F(c);
}

// The names, in the order they are compared.
constexpr struct {
    const char* name;
    Filter run;
} kFilters[] = {
    {"Anti Alias", ContextOnly<kit::AntiAlias>},
    {"Adaptive Blur", ContextOnly<kit::AdaptiveBlur>},
    {"Line Art Cleaner", kit::LineArtCleaner},
    {"Basic Threshold", ContextOnly<kit::BasicThreshold>},
    {"Adjust Lab", ContextOnly<kit::AdjustLab>},
    {"Detail Blur", ContextOnly<kit::DetailBlur>},
    {"Value Blur", ContextOnly<kit::ValueBlur>},
    {"Noise Reduction", ContextOnly<kit::NoiseReduction>},
    {"Noise Reduction RGB", ContextOnly<kit::NoiseReductionRGB>},
    {"Hyper Contrast", ContextOnly<kit::HyperContrast>},
    {"Bas Relief", ContextOnly<kit::BasRelief>},
    {"Grayscale", ContextOnly<kit::Grayscale>},
    {"Invert", ContextOnly<kit::Invert>},
    {"Vignette", kit::Vignette},
    {"Channel", ContextOnly<kit::Channel>},
    {"Reflection", ContextOnly<kit::Reflection>},
    {"Fader", kit::Fader},
    {"Borderize", ContextOnly<kit::Borderize>},
    {"Clamp", ContextOnly<kit::Clamp>},
    {"Mask Detail", kit::MaskDetail},
};

}  // namespace

bool FilterKitRun(FilterContext& c, const KitSurroundings& around, PixelView<RGBA32> source,
                  PixelView<RGBA32> destination, const char* name, const FilterArgs& args) {
    if (source.empty() || destination.empty() || !source.packed() || !destination.packed() ||
        source.width != destination.width || source.height != destination.height)
        return false;
    // Starts from a fresh context so nothing a previous run left in it, such as a chained flag a
    // smoothing filter set, carries over.
    c = FilterContext{};
    c.source = source.pixels;
    c.destination = destination.pixels;
    c.width = source.width;
    c.height = source.height;
    c.stride = c.width * 4;
    c.chained = args.chained != 0;
    // Sliders are per mille, so 500 becomes 0.5; flags keep their low byte, so 257 becomes 1.
    for (int k = 0; k < 6; ++k) c.S[k] = args.sliders[k] * 0.001, c.F[k] = uint8_t(args.flags[k]);
    c.O1 = args.option1;
    if (!c.chained) std::memcpy(destination.pixels, source.pixels, source.pixelCount() * sizeof(RGBA32));
    if (!name) return true;
    // An unknown name runs nothing and the call still succeeds.
    for (const auto& f : kFilters)
        if (std::strcmp(name, f.name) == 0) f.run(around, c);
    return true;
}

}  // namespace calv
