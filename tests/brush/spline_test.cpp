#include <algorithm>
#include <cmath>

#include "support/engine_fixture.h"

namespace calv::test {
namespace {

using SplineTest = EngineTest;

struct Point {
    double x, y;
};

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance from p to the segment a-b.
double ToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// The angle by which the path turns at b, coming from a and going on to c.
double TurnAt(Point a, Point b, Point c) {
    const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
    return std::abs(std::atan2(cross, dot));
}

TEST_F(SplineTest, CurvesRunThroughTheirPointsSmoothlyWithEvenSteps) {
    struct Case {
        const char* name;
        Point p[3];
    } cases[] = {
        {"straight", {{0, 0}, {50, 0}, {100, 0}}},
        {"right angle", {{0, 0}, {100, 0}, {100, 100}}},
        {"arch", {{10, 300}, {200, 20}, {390, 300}}},
        {"middle near the start", {{0, 0}, {5, 1}, {200, 150}}},
        {"middle near the end", {{0, 0}, {300, 40}, {303, 45}}},
        {"middle on the start", {{7, 7}, {7, 7}, {97, 37}}},
        {"far out", {{4000000000.0, 10}, {4000000600.0, 900}, {4000001000.0, 20}}},
    };
    const SplineState& spline = engine().brush.spline;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto arg = [](double v) { return int32_t(uint32_t(v)); };  // coordinates are read unsigned
        EXPECT_EQ(CVX_CalcSpline3(arg(k.p[0].x), arg(k.p[0].y), arg(k.p[1].x), arg(k.p[1].y), arg(k.p[2].x),
                                  arg(k.p[2].y), 0),
                  1);
        ASSERT_EQ(CVX_GetSplinePointCount(), 100);
        Point q[100];
        for (int i = 0; i < 100; ++i) q[i] = {spline.x[size_t(i)], spline.y[size_t(i)]};
        EXPECT_EQ(Distance(q[0], k.p[0]), 0);
        EXPECT_EQ(Distance(q[99], k.p[2]), 0);

        double length = 0, nearMiddle = 1e300;
        for (int i = 1; i < 100; ++i) {
            length += Distance(q[i - 1], q[i]);
            nearMiddle = std::min(nearMiddle, ToSegment(k.p[1], q[i - 1], q[i]));
        }
        const double step = length / 99;
        EXPECT_LT(nearMiddle, 0.02 * step + 1e-6) << "the curve passes the middle point";
        for (int i = 1; i < 100; ++i) EXPECT_NEAR(Distance(q[i - 1], q[i]), step, 0.01 * step) << i;
        // No kinks: the path turns at each point by about what it turns at its neighbours, and
        // never by more than a small angle from one step to the next.
        double turns[100] = {};
        for (int i = 1; i < 99; ++i) turns[i] = TurnAt(q[i - 1], q[i], q[i + 1]);
        for (int i = 1; i < 99; ++i) {
            EXPECT_LT(turns[i], 0.2) << i;
            const double around = std::max(turns[std::max(i - 1, 1)], turns[std::min(i + 1, 98)]);
            EXPECT_LE(turns[i], 1.5 * around + 1e-3) << i;
        }
        // The exports give the points truncated toward zero, in the 32 bits the host passed.
        for (int i : {0, 37, 99}) EXPECT_EQ(uint32_t(CVX_GetSplinePointX(i)), uint32_t(int64_t(q[i].x))) << i;
        EXPECT_EQ(CVX_GetSplinePointY(37), int32_t(q[37].y));
    }
}

TEST_F(SplineTest, IndexesOutOfRange) {
    // Before the first curve there are no points: every index gives 0.
    EXPECT_EQ(CVX_GetSplinePointCount(), 0);
    for (int32_t i : {0, 99, 250, -1}) {
        EXPECT_EQ(CVX_GetSplinePointX(i), 0) << i;
        EXPECT_EQ(CVX_GetSplinePointY(i), 0) << i;
    }
    CVX_CalcSpline3(10, 20, 60, 90, 110, 30, 0);
    CVX_CalcSpline3(200, 100, 150, 180, 80, 120, 0);  // the second curve replaces the first
    EXPECT_EQ(CVX_GetSplinePointCount(), 100);
    EXPECT_EQ(CVX_GetSplinePointX(0), 200);
    // Indexes at and past the end (negative ones are read unsigned) give the last point.
    for (int32_t i : {100, 250, -1, INT32_MIN}) {
        EXPECT_EQ(CVX_GetSplinePointX(i), 80) << i;
        EXPECT_EQ(CVX_GetSplinePointY(i), 120) << i;
    }
}

}  // namespace
}  // namespace calv::test
