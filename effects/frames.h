// The frames effects run in: which work images an effect's step reads and writes, and the
// refresh, premultiply, write-back through the mask and freeing around it.
#pragma once
#include <cstdint>

#include "effects/effect_call.h"
#include "effects/work_images.h"

namespace calv {

struct EffectRow;

// Runs the row's step in the row's frame. Temporary pictures the frame cannot have make it
// skip the effect, the layer left alone.
void RunInFrame(const EffectCall& call);

// Refills the RGBA32 source work image from the current layer.
void RefreshSource(const EffectTarget& target);
// Lays a canvas-sized RGBA32 result into the current layer through the mask and texture.
void MaskedWriteBack(const EffectTarget& target, const RGBA32* picture);
// Lays a canvas-sized RGB24 result into the current layer through the mask: colour only,
// the layer's alpha kept.
void MaskedWriteBackRGB24(const EffectTarget& target, const RGB24* picture);

}  // namespace calv
