#include "effects/sharpen/sharpen_effects.h"

#include <algorithm>
#include <cstring>

#include "effects/sharpen/sharpen_kernels.h"

namespace calv {

// Slider 1 is the amount: 100 % is the classic 3 x 3 sharpen.
bool StepSharpen(const EffectCall& call, const FramePictures& p) {
    Sharpen(p.sourceView(3), p.destView(3), int32_t(call.params.percent(0)));
    return true;
}

// Slider 1 gives the radius (0..10 pixels, 0 taken as 1), slider 2 the blend with the
// picture (0..1).
bool StepSharpenMore(const EffectCall& call, const FramePictures& p) {
    const int32_t radius = int32_t(call.params.percent(0) * 0.1);
    const float blend = float(call.params.percent(1) * 0.01);
    SharpenMore(p.sourceView(3), p.destView(3), radius, blend);
    return true;
}

// Slider 1 gives the amount (0..255 %), slider 2 the radius (0..1 pixel), slider 3 the
// threshold (0.2..4.2 levels), slider 4 the passes (1..10; 0 still runs one). Each pass
// sharpens the result of the one before: it writes the destination, which is then copied
// over the source. The destination is the result.
bool StepUnsharpMask(const EffectCall& call, const FramePictures& p) {
    const EffectParams& params = call.params;
    const int32_t amount = int32_t(params.percent(0) * 2.559);
    const float radius = float(params.percent(1) * 0.01);
    const float threshold = float(params.percent(2) * 0.04 + 0.2);
    const int32_t passes = std::max(1, int32_t(params.percent(3) * 0.1));
    const std::size_t bytes = std::size_t(p.width) * std::size_t(p.height) * 3;
    for (int32_t i = 0; i < passes; ++i) {
        UnsharpMask(p.sourceView(3), p.destView(3), amount, radius, threshold);
        std::memcpy(p.source, p.dest, bytes);
    }
    return true;
}

}  // namespace calv
