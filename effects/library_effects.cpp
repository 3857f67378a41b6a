/*
 * Effects that wrap one imaging routine each. The flips work in place on the RGBA32 source and lay
 * it back through the mask; negative and solarize go through RunOnRGB24Source.
 */
#include "effects/library_effects.h"

#include "effects/frames.h"
#include "imaging/picture_ops.h"

namespace calv {
namespace {

// Runs `filter` in place on the (refreshed) RGBA32 source and writes the source back.
template <class Filter>
void onSource32(const EffectCall& call, Filter&& filter) {
    Plane<RGBA32>& source = call.target.effects.source32;
    // Four bytes a pixel; the source is used as it stands, not refreshed here.
    filter(reinterpret_cast<uint8_t*>(source.data()), source.width(), source.height());
    MaskedWriteBack(call.target, source.data());
}

}  // namespace

void RunHorizontalFlip(const EffectCall& call) {
    onSource32(call, [](uint8_t* p, int32_t w, int32_t h) { flipHorizontal(p, w, h, 4); });
}

void RunVerticalFlip(const EffectCall& call) {
    onSource32(call, [](uint8_t* p, int32_t w, int32_t h) { flipVertical(p, w, h, 4); });
}

void RunNegative(const EffectCall& call) { RunOnRGB24Source(call.target, invertRGB24); }

void RunSolarize(const EffectCall& call) { RunOnRGB24Source(call.target, solarizeRGB24); }

}  // namespace calv
