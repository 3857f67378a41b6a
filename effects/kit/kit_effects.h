// Effects that run one filter of the filter kit on the work images.
#pragma once
#include "effects/effect_step.h"
#include "filters/filter_kit.h"

namespace calv {

// What the kit's filters see around their pictures: the current layer's painted extents,
// the current layer for the line-art threshold (when the pictures cover the canvas), the
// mask for "Mask Detail", the brush colour.
KitSurroundings KitSurroundingsOf(const EffectTarget& target);
// Runs the kit's filter `name` from the RGBA32 source work image into the destination.
// False, doing nothing, when either is missing.
bool RunKitOnWorkImages(const EffectTarget& target, const char* name, const FilterArgs& args);

// The recipe of the kit's effects: the row's kit filter with the whole parameter block,
// the destination (un-premultiplied where the row premultiplies) written back.
bool RunKitEffect(const EffectCall& call, const FramePictures&);

}  // namespace calv
