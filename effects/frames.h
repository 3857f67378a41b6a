// The steps effect recipes share: refreshing the source work image from the current layer
// and writing a result back into it through the mask.
#pragma once
#include <cstdint>

#include "effects/effect_call.h"
#include "effects/work_images.h"

namespace calv {

// Refills the RGBA32 source work image from the current layer.
void RefreshSource(const EffectTarget& target);
// Lays a canvas-sized RGBA32 result into the current layer through the mask and texture.
void MaskedWriteBack(const EffectTarget& target, const RGBA32* picture);
// Fills the RGB24 source work image from the current layer, runs `filter` on it in place
// and lays it back through the mask: colour only, the layer's alpha kept. Throws
// std::bad_alloc when the image cannot be had (the layer is then left alone).
template <class Filter>
void RunOnRGB24Source(const EffectTarget& target, Filter&& filter);
void MaskedWriteBackRGB24(const EffectTarget& target, const RGB24* picture);

template <class Filter>
void RunOnRGB24Source(const EffectTarget& target, Filter&& filter) {
    AllocSrcBuffer24(target.effects, target.canvas, target.layers.currentWithPixels());
    Plane<RGB24>& image = target.effects.source24;
    filter(reinterpret_cast<uint8_t*>(image.data()), image.width(), image.height());
    MaskedWriteBackRGB24(target, image.data());
}

}  // namespace calv
