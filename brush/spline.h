// Stroke splines: a smooth curve of 100 points through three points, which the host reads
// back point by point to place the dabs of a smoothed stroke.
#pragma once
#include <array>
#include <cstdint>

namespace calv {

constexpr int32_t kSplinePoints = 100;

struct SplineState {
    std::array<double, 3> controlX{}, controlY{};
    std::array<double, kSplinePoints> x{}, y{};
    int32_t count = 0;  // 0 until the first curve
};

// Lays the curve through (px[k], py[k]), k = 0..2: it starts at the first point, passes the
// second and ends at the third, smooth throughout (one parabola), its points spread evenly
// along it.
void CalcSpline3(SplineState& spline, const std::array<double, 3>& px, const std::array<double, 3>& py);

// Point `index` of the curve, truncated toward zero; an index past the end gives the last
// point, and before the first curve every index gives 0.
int32_t SplinePointX(const SplineState& spline, uint32_t index);
int32_t SplinePointY(const SplineState& spline, uint32_t index);

}  // namespace calv
