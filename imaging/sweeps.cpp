#include "imaging/sweeps.h"

namespace calv {

void ValueBlur(const SweepPicture& picture, double lighter, double darker) {
    // Equal values, and a weight of 0 or less, leave the follower: the table of weight 1.
    const MixTable keep(1.0), mixLighter(lighter > 0 ? lighter : 1.0), mixDarker(darker > 0 ? darker : 1.0);
    const MixTable* byOrder[3] = {&keep, &mixLighter, &mixDarker};
    auto value = [](const RGBA32& p) { return (p.r + p.g + p.b) / 3; };
    Sweeps(picture, [&](const RGBA32& P, RGBA32& Q, int32_t, int32_t, int32_t, int32_t) {
        const int32_t vP = value(P), vQ = value(Q);
        byOrder[int32_t(vP > vQ) + 2 * int32_t(vP < vQ)]->mixAll(Q, P);
    });
}

}  // namespace calv
