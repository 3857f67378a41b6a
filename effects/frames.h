// The steps effect recipes share: refreshing the source work image from the current layer
// and writing a result back into it through the mask.
#pragma once
#include <cstdint>

#include "effects/effect_call.h"

namespace calv {

// Refills the RGBA32 source work image from the current layer.
void RefreshSource(const EffectTarget& target);
// Lays a canvas-sized RGBA32 result into the current layer through the mask and texture.
void MaskedWriteBack(const EffectTarget& target, const RGBA32* picture);

}  // namespace calv
