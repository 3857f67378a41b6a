#include "effects/dispatcher.h"

#include "effects/effect_table.h"
#include "effects/frames.h"
#include "mask/adjust.h"
#include "mask/mask_ops.h"

namespace calv {

bool ImageProcess(const EffectTarget& target, const char* name, const EffectParams& params) {
    EffectsState& e = target.effects;
    if (e.source32.empty() || e.dest32.empty()) return false;
    const EffectRow* row = findEffect(name);
    if (row && row->recipe) {
        // The start every row's flags ask for, then the recipe.
        if (!row->has(kAsHeld)) RefreshSource(target);
        if (row->has(kPremultiply))
            PremultiplyRGBA32(reinterpret_cast<uint8_t*>(e.source32.data()), e.source32.width(), e.source32.height());
        if (row->has(kClearsMaskOnFlag1) && params.flagIsOne(0)) ClearMask(target.mask, 0, 0, 0);
        row->recipe({target, params, *row});
    }
    e.source24.release();
    e.dest24.release();
    return true;
}

}  // namespace calv
