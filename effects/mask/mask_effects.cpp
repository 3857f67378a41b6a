/*
 * Builds the mask from the source work image's colours, leaving the layer alone.
 */
#include "effects/mask/mask_effects.h"

#include "imaging/colour_space.h"
#include "mask/range_masks.h"

namespace calv {

bool RunMaskGenerateHSL(const EffectCall& call, const FramePictures&) {
    const EffectParams& p = call.params;
    const EffectsState& e = call.target.effects;
    // Percentages become HSL: 50 % hue gives 180 degrees, 40 % saturation 0.4.
    const RGB8 colour = HSLToRGB(double(p.percent(0)) * 3.6, double(p.percent(2)) * 0.01, double(p.percent(4)) * 0.01);
    // Option 0 makes matches protected (255).
    const int32_t level = p.option1 == 0 ? 255 : 0;
    CreateMaskFromHSLRange(call.target.mask, reinterpret_cast<const uint8_t*>(e.source32.data()), colour.r, colour.g,
                           colour.b, double(p.percent(1)) * 0.01, double(p.percent(3)) * 0.01,
                           double(p.percent(5)) * 0.01, level);
    return true;
}

}  // namespace calv
