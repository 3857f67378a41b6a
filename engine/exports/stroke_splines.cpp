// Exports: Stroke splines.
#include "api/calvcore.h"
#include "brush/spline.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"

using namespace calv;

extern "C" {

// Coordinates are read as unsigned: only those at 0 and beyond are meaningful.
int32_t CVX_CalcSpline3(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t) {
    auto c = [](int32_t v) { return double(uint32_t(v)); };
    CalcSpline3(GlobalEngine().brush.spline, {c(x1), c(x2), c(x3)}, {c(y1), c(y2), c(y3)});
    return 1;
}

int32_t CVX_GetSplinePointCount(void) { return GlobalEngine().brush.spline.count; }

int32_t CVX_GetSplinePointX(int32_t index) { return SplinePointX(GlobalEngine().brush.spline, uint32_t(index)); }

int32_t CVX_GetSplinePointY(int32_t index) { return SplinePointY(GlobalEngine().brush.spline, uint32_t(index)); }

}  // extern "C"
