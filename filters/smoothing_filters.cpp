// Smoothing: directional sweeps that pull each pixel towards its predecessor, worked in
// place so the pull propagates, and blurs that replace outstanding pixels by a mean.
#include <array>
#include <cmath>
#include <cstdlib>

#include "filters/kit_filters.h"
#include "imaging/sweeps.h"

namespace calv::kit {
namespace {

// The sweeps run over the destination.
SweepPicture DestinationOf(const FilterContext& c) { return {c.destination, c.width, c.height}; }

int32_t ValueOf(const RGBA32& p) { return FilterContext::valueOf(p); }

}  // namespace

// FilterKitRun has already made or skipped its copy by now, so setting chained here only changes
// what the context reports after the run; the sweeps work on the destination as it stands.
void ValueBlur(FilterContext& c) {
    c.chained = true;
    ValueBlur(DestinationOf(c), c.S[0], c.S[1]);
}

void NoiseReduction(FilterContext& c) {
    // Slider 0 is remapped in the context itself from 0..1 to 1..0.5 before the mix table is
    // built, e.g. 0.4 becomes 0.8.
    c.S[0] = 1 - c.S[0] * 0.5;
    c.chained = true;
    const double threshold = c.S[1] * 255;
    const MixTable mix(c.S[0]);
    // Q is mixed towards P in all channels only when their values differ by less than the
    // threshold: with slider 1 at 0.1 the threshold is 25.5, so a difference of 25 mixes and 26
    // does not.
    Sweeps(DestinationOf(c), [&](const RGBA32& P, RGBA32& Q, int32_t, int32_t, int32_t, int32_t) {
        if (std::abs(ValueOf(P) - ValueOf(Q)) < threshold) mix.mixAll(Q, P);
    });
}

void NoiseReductionRGB(FilterContext& c) {
    c.S[0] = 1 - c.S[0] * 0.5;
    c.S[2] = 1 - c.S[2] * 0.5;
    c.S[4] = 1 - c.S[4] * 0.5;
    c.chained = true;
    const MixTable mixR(c.S[0]), mixG(c.S[2]), mixB(c.S[4]);
    const double tR = c.S[1] * 255, tG = c.S[3] * 255, tB = c.S[5] * 255;
    Sweeps(DestinationOf(c), [&](const RGBA32& P, RGBA32& Q, int32_t, int32_t, int32_t, int32_t) {
        // Each channel has its own strength and threshold, from the slider pairs 0 and 1, 2 and 3,
        // 4 and 5.
        if (std::abs(P.r - Q.r) < tR) Q.r = mixR(Q.r, P.r);
        if (std::abs(P.g - Q.g) < tG) Q.g = mixG(Q.g, P.g);
        if (std::abs(P.b - Q.b) < tB) Q.b = mixB(Q.b, P.b);
    });
}

void AntiAlias(FilterContext& c) {
    c.chained = true;
    const double fall = (1 - c.S[2]) * 255, rise = (1 - c.S[3]) * 255;
    const MixTable mixFall(c.S[0]), mixRise(c.S[1]);
    Sweeps<true>(DestinationOf(c), [&](const RGBA32& P, RGBA32& Q, int32_t x, int32_t y, int32_t dx, int32_t dy) {
        const int32_t vP = ValueOf(P), vQ = ValueOf(Q);
        // When P is much brighter than Q, the mix happens only if the pixel at (x + dx, y + dy) is
        // at least as bright as P; the rising case mirrors this with at most as bright.
        if (vP - vQ > fall) {
            if (c.value(x + dx, y + dy) >= vP) mixFall.mixAll(Q, P);
        } else if (vQ - vP > rise) {
            if (c.value(x + dx, y + dy) <= vP) mixRise.mixAll(Q, P);
        }
    });
}

void AdaptiveBlur(FilterContext& c) {
    const double T = (1 - c.S[0]) * 255;
    for (int32_t y = 1; y <= c.height - 2; ++y)
        for (int32_t x = 1; x <= c.width - 2; ++x) {
            const int32_t v = c.value(x, y);
            const int32_t n[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            double w = 0;
            bool outstanding = false;
            for (const auto& at : n) {
                const int32_t nv = c.value(at[0], at[1]);
                // The first of left, right, up and down whose value differs by more than T decides
                // the weight; pixels with no such neighbour, and all border pixels, are left
                // alone.
                if (v - nv > T || nv - v > T) {
                    w = v - nv > T ? c.S[1] : c.S[2];  // brighter, or darker, than this neighbour
                    outstanding = true;
                    break;
                }
            }
            if (!outstanding) continue;
            const RGBA32 p = c.rgba(x, y), l = c.rgba(x - 1, y), r = c.rgba(x + 1, y), u = c.rgba(x, y - 1),
                         d = c.rgba(x, y + 1);
            // (1 - w) pixel + w x mean of the four, with the truncations in this order.
            auto blend = [w](int32_t pv, int32_t lv, int32_t rv, int32_t uv, int32_t dv) {
                // With w 0.5, pixel 100 and neighbours 0, 0, 0, 200: P is 50, the sums run 50,
                // 100, 150, 300, and 300 / 4 gives 75, which equals 0.5 × 100 + 0.5 × 50.
                const int32_t P = int32_t((1 - w) * pv);
                const int32_t a1 = int32_t(w * lv + P);
                const int32_t a2 = int32_t(w * rv + a1 + P);
                const int32_t a3 = int32_t(w * uv + a2 + P);
                const int32_t a4 = int32_t(w * dv + a3 + P);
                return a4 / 4;
            };
            c.setRGBA(x, y, blend(p.r, l.r, r.r, u.r, d.r), blend(p.g, l.g, r.g, u.g, d.g),
                      blend(p.b, l.b, r.b, u.b, d.b), blend(p.a, l.a, r.a, u.a, d.a));
        }
}

void DetailBlur(FilterContext& c) {
    const double threshold = c.S[0] * 255;
    for (int32_t y = 1; y <= c.height - 2; ++y)
        for (int32_t x = 1; x <= c.width - 2; ++x) {
            // Only pixels whose value lies more than the threshold from their 3 × 3 mean are
            // replaced, by the 3 × 3 mean of all four channels.
            if (std::abs(c.value(x, y) - c.valueMean3x3(x, y)) <= threshold) continue;
            const RGBA32 m = c.rgbaMean3x3(x, y);
            c.setRGBA(x, y, m.r, m.g, m.b, m.a);
        }
}

}  // namespace calv::kit
