#include "effects/frames.h"

#include "effects/work_images.h"
#include "layers/masked_load.h"

namespace calv {

void RefreshSource(const EffectTarget& t) { UpdateSrcBuffer32(t.effects, t.canvas, t.layers.currentWithPixels()); }

void MaskedWriteBack(const EffectTarget& t, const RGBA32* picture) {
    Layer* layer = t.layers.currentWithPixels();
    if (!layer || !picture) return;
    LoadRGBA32Layer(t.mask, reinterpret_cast<const uint8_t*>(picture), t.canvas.width * 4, *layer, 0, 0, layer->width(),
                    layer->height(), true);
}

void MaskedWriteBackRGB24(const EffectTarget& t, const RGB24* picture) {
    if (!picture) return;
    LoadRGB24(t.canvas, t.mask, t.layers.currentWithPixels(), reinterpret_cast<const uint8_t*>(picture),
              t.canvas.width * 3, true);
}

}  // namespace calv
