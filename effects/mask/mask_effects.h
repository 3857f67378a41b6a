// Effects that make the mask from the work images and leave the layer alone.
#pragma once
#include "effects/effect_step.h"

namespace calv {

// "Mask Generate HSL": the mask from the pixels of the source work image (as held) within
// hue, saturation and lightness tolerances of one HSL colour. Sliders 1, 3, 5 give the
// colour (hue in 3.6 degrees, saturation and lightness in per cent), sliders 2, 4, 6 the
// tolerances. Matching pixels take mask level 255 (protected) when option 1 is 0, else
// level 0 (open).
bool RunMaskGenerateHSL(const EffectCall& call, const FramePictures&);

}  // namespace calv
