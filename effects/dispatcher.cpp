/*
 * Looks up the effect's table row, may clear the mask, runs the step in its frame, then frees the
 * RGB24 images.
 */
#include "effects/dispatcher.h"

#include "effects/effect_table.h"
#include "effects/frames.h"
#include "mask/mask_ops.h"

namespace calv {

bool ImageProcess(const EffectTarget& target, const char* name, const EffectParams& params) {
    EffectsState& e = target.effects;
    if (e.source32.empty() || e.dest32.empty()) return false;
    const EffectRow* row = FindEffect(name);
    if (row && row->step) {
        // Only when the row has the flag and flag 0's low byte is exactly 1.
        if (row->has(kClearsMaskOnFlag1) && params.flagIsOne(0)) ClearMask(target.mask, 0, 0, 0);
        RunInFrame({target, params, *row});
    }
    e.source24.release();
    e.dest24.release();
    return true;
}

}  // namespace calv
