#include "brush/spline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace calv {
namespace {

// Arc length is measured over this many equal steps of the curve's parameter.
constexpr int32_t kLengthSteps = 1024;

// A parabola P(t) = P0 + A t + B t^2 for t in 0..1 through the three points. The middle
// point is reached at t = u, the share of the way to it in straight-line distance: that
// keeps the curve's speed even on both sides of it, where u = 1/2 for a middle point near
// one end would make the parabola overshoot and bunch its points there.
struct Parabola {
    double x0, y0, ax, ay, bx, by;

    double x(double t) const { return x0 + (ax + bx * t) * t; }
    double y(double t) const { return y0 + (ay + by * t) * t; }
};

Parabola Through(const std::array<double, 3>& px, const std::array<double, 3>& py) {
    const double d1 = std::hypot(px[1] - px[0], py[1] - py[0]);
    const double d2 = std::hypot(px[2] - px[1], py[2] - py[1]);
    Parabola p{px[0], py[0], px[2] - px[0], py[2] - py[0], 0, 0};
    const double u = d1 + d2 > 0 ? d1 / (d1 + d2) : 0;
    // A middle point on an end point leaves the straight line between the ends.
    if (u > 0 && u < 1) {
        // P(u) = P1 and P(1) = P2: B (u^2 - u) = P1 - P0 - u (P2 - P0), A = P2 - P0 - B.
        const double k = u * u - u;
        p.bx = (px[1] - px[0] - u * (px[2] - px[0])) / k;
        p.by = (py[1] - py[0] - u * (py[2] - py[0])) / k;
        p.ax -= p.bx;
        p.ay -= p.by;
    }
    return p;
}

// A coordinate back to the host: truncated toward zero and kept to 32 bits, so that a host
// reading them as signed gets back the bits it passed in.
int32_t Truncated(double v) {
    if (!(std::abs(v) < 9e18)) return 0;
    return int32_t(uint32_t(int64_t(v)));
}

}  // namespace

void CalcSpline3(SplineState& spline, const std::array<double, 3>& px, const std::array<double, 3>& py) {
    spline.controlX = px;
    spline.controlY = py;
    const Parabola p = Through(px, py);

    // Length along the curve at each parameter step.
    std::array<double, kLengthSteps + 1> length;
    length[0] = 0;
    double lastX = p.x(0), lastY = p.y(0);
    for (int32_t i = 1; i <= kLengthSteps; ++i) {
        const double t = double(i) / kLengthSteps, x = p.x(t), y = p.y(t);
        length[size_t(i)] = length[size_t(i) - 1] + std::hypot(x - lastX, y - lastY);
        lastX = x, lastY = y;
    }
    const double total = length[kLengthSteps];

    // Points at equal steps of length: the parameter of each by the step it falls in.
    int32_t step = 0;
    for (int32_t k = 0; k < kSplinePoints; ++k) {
        const double want = total * k / (kSplinePoints - 1);
        while (step < kLengthSteps - 1 && length[size_t(step) + 1] < want) ++step;
        const double span = length[size_t(step) + 1] - length[size_t(step)];
        const double f = span > 0 ? std::clamp((want - length[size_t(step)]) / span, 0.0, 1.0) : 0.0;
        const double t = (step + f) / kLengthSteps;
        spline.x[size_t(k)] = p.x(t);
        spline.y[size_t(k)] = p.y(t);
    }
    // The ends are the end points themselves, not their rounding.
    spline.x[0] = px[0], spline.y[0] = py[0];
    spline.x[kSplinePoints - 1] = px[2], spline.y[kSplinePoints - 1] = py[2];
    spline.count = kSplinePoints;
}

int32_t SplinePointX(const SplineState& spline, uint32_t index) {
    if (spline.count <= 0) return 0;
    return Truncated(spline.x[std::min<size_t>(index, size_t(spline.count) - 1)]);
}

int32_t SplinePointY(const SplineState& spline, uint32_t index) {
    if (spline.count <= 0) return 0;
    return Truncated(spline.y[std::min<size_t>(index, size_t(spline.count) - 1)]);
}

}  // namespace calv
