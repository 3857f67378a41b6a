// The numbered generators: shapes, strands, noise and plasma drawn over an RGBA32 picture.
//
// Every generator draws in one colour (white where it has no colour slots), from the seed in
// its slot 3 where it has one, so a run is reproducible. Its "style" slot says how the drawn
// colour combines with the picture: one table of eighteen rules (kStyles), the same for every
// generator; 12, and anything outside 0..17, is "normal" (the colour replaces the picture).
//
// Shape generators (lines, circles, rectangles, splines, worms, fibers, trees, points, blobs,
// pattern) draw anti-aliased coverage: where a shape covers a pixel the combined colour is laid
// over it and its alpha raised towards opaque by the coverage; pixels no shape touches are left
// as they were. Field generators (plasma, Perlin noise, noise, sine plasma, fractal plasma)
// fill the whole picture: the colour scaled by the field (the full colour at the field's
// highest, black at its lowest) is combined with the picture by the style, and made opaque.
//
// Counts come from area units times a slider, so they are bounded here: at most one shape per
// 16 pixels, and no more shapes than cover the picture about twice over (more would only paint
// over paint), so a run's time follows the picture's area, not its slots.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/picture_view.h"
#include "core/random.h"
#include "imaging/effect_scripts/numbered_effect_families.h"
#include "imaging/opencv_setup.h"

namespace calv {
namespace {

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------------------
// Slots

int32_t SlotIn(const ScriptSlots& s, int32_t slot, int32_t lo, int32_t hi) { return std::clamp(s[slot], lo, hi); }
bool SwitchOn(const ScriptSlots& s, int32_t slot) { return s[slot] != 0; }
// A percentage slot as a fraction 0..1.
double FractionOf(const ScriptSlots& s, int32_t slot) { return SlotIn(s, slot, 0, 100) / 100.0; }

struct Ink {
    uint8_t r = 255, g = 255, b = 255;
};
Ink InkAt(const ScriptSlots& s, int32_t first) {
    return {uint8_t(SlotIn(s, first, 0, 255)), uint8_t(SlotIn(s, first + 1, 0, 255)),
            uint8_t(SlotIn(s, first + 2, 0, 255))};
}

// ---------------------------------------------------------------------------------------
// Styles: how a drawn channel c combines with the picture's channel p (both 0..255).

using ChannelRule = int (*)(int p, int c);
struct StyleRow {
    const char* name;
    ChannelRule rule;
};
constexpr StyleRow kStyles[] = {
    {"add", [](int p, int c) { return std::min(255, p + c); }},
    {"subtract", [](int p, int c) { return std::max(0, p - c); }},
    {"multiply", [](int p, int c) { return p * c / 255; }},
    {"screen", [](int p, int c) { return 255 - (255 - p) * (255 - c) / 255; }},
    {"difference", [](int p, int c) { return std::abs(p - c); }},
    {"lighten", [](int p, int c) { return std::max(p, c); }},
    {"darken", [](int p, int c) { return std::min(p, c); }},
    {"overlay", [](int p, int c) { return p < 128 ? 2 * p * c / 255 : 255 - 2 * (255 - p) * (255 - c) / 255; }},
    {"soft light", [](int p, int c) { return (p * p * (255 - 2 * c) / 255 + 2 * c * p) / 255; }},
    {"hard light", [](int p, int c) { return c < 128 ? 2 * p * c / 255 : 255 - 2 * (255 - p) * (255 - c) / 255; }},
    {"dodge", [](int p, int c) { return c == 255 ? 255 : std::min(255, p * 255 / (255 - c)); }},
    {"burn", [](int p, int c) { return c == 0 ? 0 : std::max(0, 255 - (255 - p) * 255 / c); }},
    {"normal", [](int, int c) { return c; }},
    {"average", [](int p, int c) { return (p + c) / 2; }},
    {"exclusion", [](int p, int c) { return p + c - 2 * p * c / 255; }},
    {"invert", [](int p, int) { return 255 - p; }},
    {"linear burn", [](int p, int c) { return std::max(0, p + c - 255); }},
    {"grain merge", [](int p, int c) { return std::clamp(p + c - 128, 0, 255); }},
};
constexpr int32_t kNormalStyle = 12;
static_assert(std::size(kStyles) == 18);

// Lays colour over the picture's pixels under one style. Built once per run: a table of the
// style's rule for every picture and drawn value.
class Painter {
public:
    Painter(int32_t style, Ink ink) : ink_(ink), table_(256 * 256) {
        const ChannelRule rule = kStyles[style >= 0 && style < 18 ? style : kNormalStyle].rule;
        for (int p = 0; p < 256; ++p)
            for (int c = 0; c < 256; ++c) table_[size_t(p * 256 + c)] = uint8_t(std::clamp(rule(p, c), 0, 255));
    }

    // The ink over one pixel with coverage m (1..255): straight-alpha "over" of the combined colour.
    void cover(uint8_t* px, uint32_t m) const {
        const uint8_t t[3] = {combined(px[0], ink_.r), combined(px[1], ink_.g), combined(px[2], ink_.b)};
        if (m >= 255) {
            px[0] = t[0], px[1] = t[1], px[2] = t[2], px[3] = 255;
            return;
        }
        const uint32_t below = px[3] * (255 - m);  // the picture's share, x 255
        const uint32_t outA = m * 255 + below;     // x 255
        for (int k = 0; k < 3; ++k) px[k] = uint8_t((t[k] * m * 255 + px[k] * below + outA / 2) / outA);
        px[3] = uint8_t((outA + 127) / 255);
    }
    // Lays a coverage row (one byte a pixel) over a picture row.
    void coverRow(uint8_t* row, const uint8_t* coverage, int32_t width) const {
        for (int32_t x = 0; x < width; ++x)
            if (coverage[x]) cover(row + 4 * size_t(x), coverage[x]);
    }
    // The ink scaled by a field value f (0..255 per channel) combined with an opaque pixel.
    void fill(uint8_t* px, uint32_t fr, uint32_t fg, uint32_t fb) const {
        px[0] = combined(px[0], uint8_t((ink_.r * fr + 127) / 255));
        px[1] = combined(px[1], uint8_t((ink_.g * fg + 127) / 255));
        px[2] = combined(px[2], uint8_t((ink_.b * fb + 127) / 255));
        px[3] = 255;
    }
    // A field row in 0..1 (values outside are clamped) laid over a picture row.
    void fillRow(uint8_t* row, const float* field, int32_t width) const {
        for (int32_t x = 0; x < width; ++x) {
            const auto f = uint32_t(std::clamp(field[x], 0.0f, 1.0f) * 255.0f + 0.5f);
            fill(row + 4 * size_t(x), f, f, f);
        }
    }

private:
    uint8_t combined(uint8_t p, uint8_t c) const { return table_[size_t(p) * 256 + c]; }
    Ink ink_;
    std::vector<uint8_t> table_;
};

// Runs a generator's body; a failed allocation leaves the picture as it was and reports false.
template <class Body>
bool Guarded(Body&& body) {
    try {
        OpenCvSingleThreaded();
        body();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const cv::Exception&) {
        return false;
    }
}

int64_t AreaOf(int32_t width, int32_t height) { return int64_t(width) * int64_t(height); }

// How many shapes to draw of `requested`, each touching about `pixelsPerShape` pixels: at
// most one per 16 pixels of the picture, and about `coverings` times the picture's area in all.
int64_t BoundedCount(int64_t requested, double pixelsPerShape, int64_t area, double coverings = 2.0) {
    if (requested <= 0) return 0;
    const double budget = coverings * double(area) + 65536.0;
    const auto byWork = int64_t(std::min(budget / std::max(1.0, pixelsPerShape), 1e12));
    return std::min({requested, std::max<int64_t>(1, area / 16), std::max<int64_t>(1, byWork)});
}

// ---------------------------------------------------------------------------------------
// Shapes are drawn as coverage into one 8-bit plane with OpenCV's anti-aliased drawing, at
// sub-pixel precision, then laid over the picture in one pass.

constexpr int kShift = 4;  // fractional bits of the drawing coordinates
constexpr double kOne = 1 << kShift;

int Fixed(double v) { return int(std::lround(std::clamp(v, -1e6, 1e6) * kOne)); }
cv::Point At(double x, double y) { return {Fixed(x), Fixed(y)}; }
int Thick(double w) { return std::clamp(int(std::lround(w)), 1, 1000); }

struct Coverage {
    Coverage(int32_t width, int32_t height) : plane(height, width, CV_8UC1, cv::Scalar(0)) {}
    // The picture has the plane's shape.
    void layOver(BytePicture rgba, const Painter& painter) const {
        for (int y = 0; y < plane.rows; ++y) painter.coverRow(rgba.row(y), plane.ptr<uint8_t>(y), plane.cols);
    }
    cv::Mat plane;
};
const cv::Scalar kFull(255);

void StrokePolyline(cv::Mat& plane, const std::vector<cv::Point>& points, bool closed, int width) {
    if (points.size() < 2) return;
    cv::polylines(plane, points, closed, kFull, width, cv::LINE_AA, kShift);
}

// A Catmull-Rom curve through `controls` (closed: around them), sampled into `out`.
void CatmullRom(const std::vector<cv::Point2d>& controls, bool closed, int samplesPerSpan,
                std::vector<cv::Point>& out) {
    out.clear();
    const int n = int(controls.size());
    if (n < 2) return;
    auto point = [&](int i) {
        if (closed) return controls[size_t(((i % n) + n) % n)];
        return controls[size_t(std::clamp(i, 0, n - 1))];
    };
    const int spans = closed ? n : n - 1;
    for (int i = 0; i < spans; ++i) {
        const cv::Point2d p0 = point(i - 1), p1 = point(i), p2 = point(i + 1), p3 = point(i + 2);
        for (int k = 0; k < samplesPerSpan; ++k) {
            const double t = double(k) / samplesPerSpan, t2 = t * t, t3 = t2 * t;
            const cv::Point2d q = 0.5 * ((2.0 * p1) + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t2 +
                                         (3.0 * p1 - p0 - 3.0 * p2 + p3) * t3);
            out.push_back(At(q.x, q.y));
        }
    }
    if (!closed) out.push_back(At(controls.back().x, controls.back().y));
}

// A dot of radius r centred at (x, y) (pixel centres at half steps), round or square, with its
// edge's coverage from the distance to it, merged into the plane by the larger coverage. Small
// dots are many: this is cheaper per dot than general polygon drawing.
void StampDot(cv::Mat& plane, double x, double y, double r, bool square) {
    const int x0 = std::max(0, int(std::floor(x - r - 0.5))), x1 = std::min(plane.cols - 1, int(x + r + 0.5));
    const int y0 = std::max(0, int(std::floor(y - r - 0.5))), y1 = std::min(plane.rows - 1, int(y + r + 0.5));
    for (int py = y0; py <= y1; ++py) {
        uint8_t* row = plane.ptr<uint8_t>(py);
        const double dy = py + 0.5 - y;
        const double across = std::clamp(r + 0.5 - std::abs(dy), 0.0, 1.0);
        for (int px = x0; px <= x1; ++px) {
            const double dx = px + 0.5 - x;
            const double c = square ? across * std::clamp(r + 0.5 - std::abs(dx), 0.0, 1.0)
                                    : std::clamp(r + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            row[px] = std::max(row[px], uint8_t(c * 255.0 + 0.5));
        }
    }
}

// sin(2 pi t) from a table, for fields that take a sine at every pixel.
class SineTable {
public:
    SineTable() : values_(kSize) {
        for (int i = 0; i < kSize; ++i) values_[size_t(i)] = float(std::sin(2 * kPi * i / kSize));
    }
    float ofTurns(double t) const {
        return values_[size_t(int64_t(std::floor((t - std::floor(t)) * kSize)) & (kSize - 1))];
    }

private:
    static constexpr int kSize = 4096;
    std::vector<float> values_;
};

// ---------------------------------------------------------------------------------------
// Fields: smooth gradient noise, evaluated a row at a time. Each octave is a lattice of random
// gradients; within a row the lattice's rows are folded in once per lattice column, so a pixel
// costs two lookups and a blend per octave.

class GradientNoise {
public:
    // cellX, cellY: the first octave's lattice spacing in pixels; each further octave halves it.
    GradientNoise(uint32_t seed, int32_t width, double cellX, double cellY, int octaves, double persistence)
        : width_(width) {
        RandomGenerator rng(seed);
        for (int i = 0; i < 256; ++i) permutation_[size_t(i)] = uint8_t(i);
        for (int i = 255; i > 0; --i) std::swap(permutation_[size_t(i)], permutation_[size_t(rng.draw() % (i + 1))]);
        for (auto& g : gradients_) {
            const double a = rng.unit() * 2 * kPi;
            g = {float(std::cos(a)), float(std::sin(a))};
        }
        double amplitude = 1.0;
        for (int o = 0; o < octaves; ++o) {
            Octave oct;
            oct.cellX = std::max(1.0, cellX), oct.cellY = std::max(1.0, cellY);
            oct.amplitude = float(amplitude);
            oct.offset = float(rng.unit() * 256.0);
            oct.columns = int(double(width) / oct.cellX + oct.offset) + 3;
            oct.column.resize(static_cast<size_t>(width));
            oct.t.resize(static_cast<size_t>(width));
            oct.w.resize(static_cast<size_t>(width));
            for (int32_t x = 0; x < width; ++x) {
                const double gx = (x + 0.5) / oct.cellX + oct.offset;
                const auto i0 = int(std::floor(gx));
                oct.column[size_t(x)] = i0;
                oct.t[size_t(x)] = float(gx - i0);
                oct.w[size_t(x)] = fade(float(gx - i0));
            }
            oct.a.resize(size_t(oct.columns) + 1);
            oct.b.resize(size_t(oct.columns) + 1);
            total_ += amplitude;
            amplitude *= persistence;
            cellX *= 0.5, cellY *= 0.5;
            if (cellX < 1.0 && cellY < 1.0) {
                octaves_.push_back(std::move(oct));
                break;
            }
            octaves_.push_back(std::move(oct));
        }
    }

    // Row y: noise in about -1..1 (turbulent: the sum of magnitudes, about 0..1).
    void row(int32_t y, bool turbulent, float* out) {
        std::fill(out, out + width_, 0.0f);
        for (Octave& o : octaves_) {
            const double gy = (y + 0.5) / o.cellY + o.offset;
            const auto j0 = int(std::floor(gy));
            const auto ty = float(gy - j0), wy = fade(ty);
            for (int i = 0; i <= o.columns; ++i) {
                const Gradient g0 = gradient(i, j0), g1 = gradient(i, j0 + 1);
                o.a[size_t(i)] = (1 - wy) * g0.x + wy * g1.x;
                o.b[size_t(i)] = (1 - wy) * g0.y * ty + wy * g1.y * (ty - 1);
            }
            const float* a = o.a.data();
            const float* b = o.b.data();
            const float scale = o.amplitude * 1.4f / float(total_);
            for (int32_t x = 0; x < width_; ++x) {
                const int i = o.column[size_t(x)];
                const float t = o.t[size_t(x)], w = o.w[size_t(x)];
                const float n = (1 - w) * (a[i] * t + b[i]) + w * (a[i + 1] * (t - 1) + b[i + 1]);
                out[x] += (turbulent ? std::abs(n) : n) * scale;
            }
        }
    }

private:
    struct Gradient {
        float x, y;
    };
    struct Octave {
        double cellX = 1, cellY = 1;
        float amplitude = 1, offset = 0;
        int columns = 0;
        std::vector<int> column;
        std::vector<float> t, w, a, b;
    };
    static float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    Gradient gradient(int i, int j) const {
        return gradients_[permutation_[size_t((permutation_[size_t(i & 255)] + j) & 255)]];
    }

    int32_t width_;
    std::array<uint8_t, 256> permutation_{};
    std::array<Gradient, 256> gradients_{};
    std::vector<Octave> octaves_;
    double total_ = 0;
};

// Fills the picture from a field computed a row at a time into values 0..1.
template <class RowField>
void FillRows(BytePicture rgba, const Painter& painter, RowField&& field) {
    std::vector<float> values(static_cast<size_t>(rgba.width));
    for (int32_t y = 0; y < rgba.height; ++y) {
        field(y, values.data());
        painter.fillRow(rgba.row(y), values.data(), rgba.width);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// 1: straight lines. 3 seed; 4 count; 5 length (px); 6 angle (degrees); 7 width (px);
// 8-10 colour; 14 style; 15 across (each line crosses the whole picture); 16 rays (lines leave
// the centre in every direction); 17 angle spread (%, 100 = any direction); 18 length
// variation (%).
bool ScriptLines(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const double length = SlotIn(s, 5, 0, 100000), lineWidth = SlotIn(s, 7, 1, 1000);
        const double angle = SlotIn(s, 6, -3600, 3600) * kPi / 180.0, spread = FractionOf(s, 17) * kPi;
        const double lengthVariation = FractionOf(s, 18);
        const bool across = SwitchOn(s, 15), rays = SwitchOn(s, 16);
        const double diagonal = std::hypot(width, height);
        const double reach = across ? diagonal : std::min(length, 2 * diagonal);
        const int64_t area = AreaOf(width, height);
        const int64_t n = BoundedCount(SlotIn(s, 4, 0, INT32_MAX), (reach + lineWidth) * lineWidth, area);
        Coverage coverage(width, height);
        for (int64_t i = 0; i < n; ++i) {
            const double len = reach * (1.0 - lengthVariation * rng.unit());
            double ox = rng.unit() * width, oy = rng.unit() * height;
            double a = angle + (rng.unit() - 0.5) * spread;
            if (rays) {
                ox = width * 0.5, oy = height * 0.5, a = rng.unit() * 2 * kPi;
                cv::line(coverage.plane, At(ox, oy), At(ox + std::cos(a) * len, oy + std::sin(a) * len), kFull,
                         Thick(lineWidth), cv::LINE_AA, kShift);
                continue;
            }
            const double dx = std::cos(a) * len * 0.5, dy = std::sin(a) * len * 0.5;
            cv::line(coverage.plane, At(ox - dx, oy - dy), At(ox + dx, oy + dy), kFull, Thick(lineWidth), cv::LINE_AA,
                     kShift);
        }
        coverage.layOver(rgba, Painter(s[14], InkAt(s, 8)));
    });
}

// 2: circles. 3 seed; 4 count; 5 diameter (px); 7 line width (px); 8-10 colour; 14 style;
// 15 filled; 16 ellipses (each squashed and turned at random); 17 line width variation (%);
// 18 size variation (%).
bool ScriptCircles(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const double diagonal = std::hypot(width, height);
        const double diameter = std::min<double>(SlotIn(s, 5, 0, 100000), 2 * diagonal);
        const double lineWidth = SlotIn(s, 7, 1, 1000);
        const double widthVariation = FractionOf(s, 17), sizeVariation = FractionOf(s, 18);
        const bool filled = SwitchOn(s, 15), ellipses = SwitchOn(s, 16);
        const double perShape = filled ? diameter * diameter * 0.8 + 4 : kPi * (diameter + lineWidth) * lineWidth;
        const int64_t n = BoundedCount(SlotIn(s, 4, 0, INT32_MAX), perShape, AreaOf(width, height));
        Coverage coverage(width, height);
        for (int64_t i = 0; i < n; ++i) {
            const double cx = rng.unit() * width, cy = rng.unit() * height;
            const double r = 0.5 * diameter * (1.0 - sizeVariation * rng.unit());
            const double lw = std::max(1.0, lineWidth * (1.0 - widthVariation * rng.unit()));
            double squash = 1.0, turn = 0.0;
            if (ellipses) squash = 0.25 + 0.75 * rng.unit(), turn = rng.unit() * 180.0;
            cv::ellipse(coverage.plane, At(cx, cy), cv::Size(Fixed(r), Fixed(r * squash)), turn, 0, 360, kFull,
                        filled ? cv::FILLED : Thick(lw), cv::LINE_AA, kShift);
        }
        coverage.layOver(rgba, Painter(s[14], InkAt(s, 8)));
    });
}

// 3: rectangles. 3 seed; 4 count; 5 width (px); 6 height (px); 7 line width (px); 8-10 colour;
// 14 style; 15 filled; 16 turned (each at a random angle); 17 line width variation (%);
// 18 size variation (%).
bool ScriptRectangles(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const double diagonal = std::hypot(width, height);
        const double w0 = std::min<double>(SlotIn(s, 5, 0, 100000), 2 * diagonal);
        const double h0 = std::min<double>(SlotIn(s, 6, 0, 100000), 2 * diagonal);
        const double lineWidth = SlotIn(s, 7, 1, 1000);
        const double widthVariation = FractionOf(s, 17), sizeVariation = FractionOf(s, 18);
        const bool filled = SwitchOn(s, 15), turned = SwitchOn(s, 16);
        const double perShape = filled ? w0 * h0 + 4 : 2 * (w0 + h0 + 2 * lineWidth) * lineWidth;
        const int64_t n = BoundedCount(SlotIn(s, 4, 0, INT32_MAX), perShape, AreaOf(width, height));
        Coverage coverage(width, height);
        std::vector<cv::Point> corners(4);
        for (int64_t i = 0; i < n; ++i) {
            const double cx = rng.unit() * width, cy = rng.unit() * height;
            const double scale = 1.0 - sizeVariation * rng.unit();
            const double hw = 0.5 * w0 * scale, hh = 0.5 * h0 * scale;
            const double lw = std::max(1.0, lineWidth * (1.0 - widthVariation * rng.unit()));
            const double a = turned ? rng.unit() * kPi : 0.0, c = std::cos(a), sn = std::sin(a);
            const double ux[4] = {-hw, hw, hw, -hw}, uy[4] = {-hh, -hh, hh, hh};
            for (int k = 0; k < 4; ++k)
                corners[size_t(k)] = At(cx + ux[k] * c - uy[k] * sn, cy + ux[k] * sn + uy[k] * c);
            if (filled)
                cv::fillConvexPoly(coverage.plane, corners, kFull, cv::LINE_AA, kShift);
            else
                StrokePolyline(coverage.plane, corners, true, Thick(lw));
        }
        coverage.layOver(rgba, Painter(s[14], InkAt(s, 8)));
    });
}

// 4: smooth curves through random points. 3 seed; 4 count; 5 curvature (0..64: how far the
// curve turns between its points, 64 = half a turn); 7 length (px); 8 line width (px);
// 9-11 colour; 15 style; 16 closed loops; 17 line width variation (%); 18 length variation (%).
bool ScriptSplines(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const double diagonal = std::hypot(width, height);
        const double curvature = SlotIn(s, 5, 0, 64) / 64.0;
        const double length = std::min<double>(SlotIn(s, 7, 0, 100000), 4 * diagonal);
        const double lineWidth = SlotIn(s, 8, 1, 1000);
        const double widthVariation = FractionOf(s, 17), lengthVariation = FractionOf(s, 18);
        const bool closed = SwitchOn(s, 16);
        // A thick curve is drawn a segment at a time, each with a round joint: segments at least
        // as long as the line is wide keep that overdraw to about twice the line's area.
        const int64_t n =
            BoundedCount(SlotIn(s, 4, 0, INT32_MAX), 2 * (length + lineWidth) * lineWidth + 64, AreaOf(width, height));
        Coverage coverage(width, height);
        constexpr int kControls = 6;
        std::vector<cv::Point2d> controls(kControls);
        std::vector<cv::Point> curve;
        for (int64_t i = 0; i < n; ++i) {
            const double len = length * (1.0 - lengthVariation * rng.unit());
            const double lw = std::max(1.0, lineWidth * (1.0 - widthVariation * rng.unit()));
            const double cx = rng.unit() * width, cy = rng.unit() * height;
            double heading = rng.unit() * 2 * kPi;
            if (closed) {
                // A loop of the given length: points around a circle, pushed in and out.
                const double radius = len / (2 * kPi);
                for (int k = 0; k < kControls; ++k) {
                    const double a = heading + k * 2 * kPi / kControls;
                    const double r = radius * (1.0 + curvature * (rng.unit() - 0.5));
                    controls[size_t(k)] = {cx + std::cos(a) * r, cy + std::sin(a) * r};
                }
            } else {
                const double step = len / (kControls - 1);
                cv::Point2d p(cx, cy);
                for (int k = 0; k < kControls; ++k) {
                    controls[size_t(k)] = p;
                    heading += (rng.unit() - 0.5) * 2 * kPi * curvature;
                    p += cv::Point2d(std::cos(heading), std::sin(heading)) * step;
                }
            }
            const int samples = std::clamp(int(len / (kControls - 1) / std::max(4.0, lw)), 4, 64);
            CatmullRom(controls, closed, samples, curve);
            StrokePolyline(coverage.plane, curve, closed, Thick(lw));
        }
        coverage.layOver(rgba, Painter(s[15], InkAt(s, 9)));
    });
}

// 37: worms, thick curves that wander at random. 3 seed; 4 count; 5 length (px); 6 turn
// (0..1000: how quickly a worm may bend); 7 width (px); 8-10 colour; 14 style; 15 tapered (thin
// towards the tail); 16 length variation (%).
bool ScriptWorms(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const double diagonal = std::hypot(width, height);
        const double length = std::min<double>(SlotIn(s, 5, 0, 100000), 4 * diagonal);
        const double turn = SlotIn(s, 6, 0, 1000) / 1000.0 * 0.6;  // radians a step, at most
        const double wormWidth = SlotIn(s, 7, 1, 1000);
        const bool tapered = SwitchOn(s, 15);
        const double lengthVariation = FractionOf(s, 16);
        // Steps of half the width, each with a round joint: about three times the body's area.
        const double step = std::max(1.5, wormWidth * 0.5);
        const int64_t n =
            BoundedCount(SlotIn(s, 4, 0, INT32_MAX), 3 * (length + wormWidth) * wormWidth + 16, AreaOf(width, height));
        Coverage coverage(width, height);
        std::vector<cv::Point> body;
        for (int64_t i = 0; i < n; ++i) {
            const double len = length * (1.0 - lengthVariation * rng.unit());
            const int steps = std::max(1, int(len / step));
            cv::Point2d p(rng.unit() * width, rng.unit() * height);
            double heading = rng.unit() * 2 * kPi, bend = 0.0;
            body.assign(1, At(p.x, p.y));
            for (int k = 0; k < steps; ++k) {
                // The bend itself wanders, so a worm curls in arcs rather than jitters.
                bend = std::clamp(bend + (rng.unit() - 0.5) * turn, -turn, turn);
                heading += bend;
                p += cv::Point2d(std::cos(heading), std::sin(heading)) * step;
                body.push_back(At(p.x, p.y));
            }
            if (!tapered) {
                StrokePolyline(coverage.plane, body, false, Thick(wormWidth));
                continue;
            }
            for (size_t k = 1; k < body.size(); ++k) {
                const double w = wormWidth * (1.0 - double(k - 1) / double(body.size()));
                cv::line(coverage.plane, body[k - 1], body[k], kFull, Thick(w), cv::LINE_AA, kShift);
            }
        }
        coverage.layOver(rgba, Painter(s[14], InkAt(s, 8)));
    });
}

// 59: fibers, many thin wavy strands. 3 seed; 4 density (strands per 100000 pixels); 5 length
// (px); 6 waviness (px each side); 7 waves along a strand; 8-10 colour; 11 direction spread
// (%, 100 = any direction); 12 direction (0..100 = 0..180 degrees); 16 style.
bool ScriptFibers(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const int64_t area = AreaOf(width, height);
        const double diagonal = std::hypot(width, height);
        const double length = std::min<double>(SlotIn(s, 5, 0, 100000), 2 * diagonal);
        const double waviness = std::min<double>(SlotIn(s, 6, 0, 100000), diagonal);
        const double waves = SlotIn(s, 7, 0, 1000);
        const double direction = SlotIn(s, 12, -1000, 1000) * kPi / 100.0, spread = FractionOf(s, 11) * kPi;
        const int64_t requested = int64_t(SlotIn(s, 4, 0, 1000000)) * std::max<int64_t>(1, area / 100000);
        // An anti-aliased hairline touches about two pixels a step. A wavy strand runs longer than
        // its length, so the strands also share a budget of pixels measured along their paths.
        const int64_t n = BoundedCount(requested, 2 * length + 16, area);
        double budget = 2.0 * double(area) + 65536.0;
        Coverage coverage(width, height);
        std::vector<cv::Point> strand;
        for (int64_t i = 0; i < n && budget > 0; ++i) {
            const double a = direction + (rng.unit() - 0.5) * spread;
            const double amplitude = waviness * (0.4 + 0.6 * rng.unit()), phase = rng.unit() * 2 * kPi;
            const double len = length * (0.6 + 0.4 * rng.unit());
            const double cx = rng.unit() * width, cy = rng.unit() * height;
            const cv::Point2d along(std::cos(a), std::sin(a)), across(-along.y, along.x);
            // Segments of about 8 pixels, and at least 8 to a wave.
            const int points = std::clamp(std::max(int(len / 8), int(waves * 8)) + 2, 2, 4096);
            strand.clear();
            cv::Point2d last;
            for (int k = 0; k < points; ++k) {
                const double t = double(k) / (points - 1);
                const double off = amplitude * std::sin(2 * kPi * waves * t + phase);
                const cv::Point2d q = cv::Point2d(cx, cy) + along * ((t - 0.5) * len) + across * off;
                if (k) budget -= 2 * std::hypot(q.x - last.x, q.y - last.y);
                last = q;
                strand.push_back(At(q.x, q.y));
            }
            budget -= 16;
            StrokePolyline(coverage.plane, strand, false, 1);
        }
        coverage.layOver(rgba, Painter(s[16], InkAt(s, 8)));
    });
}

// 58: branching trees growing from the bottom edge. 3 seed; 4 count; 5 trunk length (px);
// 6 spread (0..10: the angle between branches, 10 to 70 degrees); 8 trunk width (px, thinner
// at each fork); 9-11 colour; 15 style; 16 leaves (a dot at each twig's end); 17 irregularity
// (%: angles and lengths vary); 19 branching depth (0..100: 2 to 12 forks).
bool ScriptTrees(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        // A tree stands about 3.3 trunks tall: the trunk is kept short enough for it to fit.
        const double trunk = std::min<double>(SlotIn(s, 5, 0, 100000), 0.3 * height + 2);
        const double forkAngle = (10.0 + SlotIn(s, 6, 0, 10) * 6.0) * kPi / 180.0;
        const double trunkWidth = SlotIn(s, 8, 1, 1000);
        const bool leaves = SwitchOn(s, 16);
        const double irregularity = FractionOf(s, 17);
        const int depth = 2 + SlotIn(s, 19, 0, 100) / 10;
        constexpr double kShorter = 0.72, kThinner = 0.7;
        // Pixels of one tree, summed over its levels; and its segments.
        double perTree = 0, reach = trunk, w = trunkWidth;
        for (int level = 0; level < depth; ++level, reach *= kShorter, w = std::max(1.0, w * kThinner))
            perTree += double(int64_t(1) << level) * (reach + w) * w;
        const double segments = double((int64_t(1) << depth) - 1);
        // Trees cover about half the band they stand in along the bottom edge, so that crowns stay
        // apart enough to be seen as trees.
        const auto band = int64_t(double(width) * std::min<double>(height, 3.3 * trunk + 1));
        int64_t n = BoundedCount(SlotIn(s, 4, 0, INT32_MAX), perTree, band, 0.5);
        n = std::min<int64_t>(n, std::max<int64_t>(1, int64_t(4e6 / segments)));
        Coverage coverage(width, height);
        struct Branch {
            cv::Point2d from;
            double angle, length, width;
            int level;
        };
        std::vector<Branch> stack;
        for (int64_t i = 0; i < n; ++i) {
            const double lean = (rng.unit() - 0.5) * 0.3 * (1.0 + irregularity);
            const double size = 1.0 - 0.5 * irregularity * rng.unit();
            stack.assign(1, Branch{{rng.unit() * width, double(height)}, -kPi / 2 + lean, trunk * size, trunkWidth, 0});
            while (!stack.empty()) {
                const Branch b = stack.back();
                stack.pop_back();
                const cv::Point2d to = b.from + cv::Point2d(std::cos(b.angle), std::sin(b.angle)) * b.length;
                cv::line(coverage.plane, At(b.from.x, b.from.y), At(to.x, to.y), kFull, Thick(b.width), cv::LINE_AA,
                         kShift);
                if (b.level + 1 >= depth) {
                    if (leaves)
                        cv::circle(coverage.plane, At(to.x, to.y), Fixed(std::max(1.5, b.width * 1.5)), kFull,
                                   cv::FILLED, cv::LINE_AA, kShift);
                    continue;
                }
                for (const double side : {-1.0, 1.0}) {
                    const double a = b.angle + side * forkAngle * 0.5 * (1.0 + irregularity * (rng.unit() - 0.5));
                    const double len = b.length * kShorter * (1.0 + irregularity * 0.5 * (rng.unit() - 0.5));
                    stack.push_back({to, a, len, std::max(1.0, b.width * kThinner), b.level + 1});
                }
            }
        }
        coverage.layOver(rgba, Painter(s[15], InkAt(s, 9)));
    });
}

// 43: points, small round or square dots. 3 seed; 4 count; 5 size (diameter, px); 6-8 colour;
// 12 style; 13 square; 14 size variation (%).
bool ScriptPoints(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const double size = std::max(1.0, std::min<double>(SlotIn(s, 5, 0, 100000), std::hypot(width, height)));
        const bool square = SwitchOn(s, 13);
        const double sizeVariation = FractionOf(s, 14);
        const int64_t n = BoundedCount(SlotIn(s, 4, 0, INT32_MAX), size * size + 8, AreaOf(width, height));
        Coverage coverage(width, height);
        for (int64_t i = 0; i < n; ++i) {
            const double x = rng.unit() * width, y = rng.unit() * height;
            const double d = std::max(1.0, size * (1.0 - sizeVariation * rng.unit()));
            StampDot(coverage.plane, x, y, d * 0.5, square);
        }
        coverage.layOver(rgba, Painter(s[12], InkAt(s, 6)));
    });
}

// 20: blobs, soft round shapes that melt together where they meet. 3 seed; 4 count; 5 size
// (diameter, px); 7-9 colour; 13 style; 14 soft (the blobs' glow shown as it fades, rather
// than their merged outline).
bool ScriptBlobs(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const double size = std::max(2.0, std::min<double>(SlotIn(s, 5, 0, 100000), std::hypot(width, height)));
        const bool soft = SwitchOn(s, 14);
        const int64_t n = BoundedCount(SlotIn(s, 4, 0, INT32_MAX), size * size * 0.8 + 16, AreaOf(width, height));
        struct Blob {
            double x, y, r;
        };
        std::vector<Blob> blobs(static_cast<size_t>(n));
        double radii = 0;
        for (Blob& b : blobs) {
            b.x = rng.unit() * width, b.y = rng.unit() * height,
            b.r = std::max(1.0, 0.5 * size * (0.5 + 0.5 * rng.unit()));
            radii += b.r;
        }
        std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.y - a.r < b.y - b.r; });
        // Each blob adds (1 - d^2/r^2)^2 to a field; its outline is where the field is 1/4 (at
        // 0.71 r for a lone blob), with an edge about a pixel wide for the blobs' mean radius.
        const double edge = 1.41 / std::max(1.0, n ? radii / double(n) : 1.0);
        const Painter painter(s[13], InkAt(s, 7));
        std::vector<float> field(static_cast<size_t>(width));
        std::vector<uint8_t> coverage(static_cast<size_t>(width));
        std::vector<const Blob*> active;
        size_t next = 0;
        for (int32_t y = 0; y < height; ++y) {
            const double py = y + 0.5;
            while (next < blobs.size() && blobs[next].y - blobs[next].r <= py) active.push_back(&blobs[next++]);
            std::erase_if(active, [&](const Blob* b) { return b->y + b->r < py; });
            if (active.empty()) continue;
            std::fill(field.begin(), field.end(), 0.0f);
            for (const Blob* b : active) {
                const double dy = py - b->y, span2 = b->r * b->r - dy * dy;
                if (span2 <= 0) continue;
                const double span = std::sqrt(span2), inv = 1.0 / (b->r * b->r);
                const int x0 = std::max(0, int(b->x - span)), x1 = std::min(width - 1, int(b->x + span));
                for (int x = x0; x <= x1; ++x) {
                    const double dx = x + 0.5 - b->x, q = 1.0 - (dx * dx + dy * dy) * inv;
                    if (q > 0) field[size_t(x)] += float(q * q);
                }
            }
            for (int32_t x = 0; x < width; ++x) {
                const double f = field[size_t(x)];
                const double c = soft ? std::min(1.0, f) : std::clamp((f - 0.25) / edge + 0.5, 0.0, 1.0);
                coverage[size_t(x)] = uint8_t(c * 255.0 + 0.5);
            }
            painter.coverRow(rgba.row(y), coverage.data(), width);
        }
    });
}

// 42: a regular pattern in white (black with switch 13). 3 size (px); 4 spacing (px); 5 line
// width (px); 6 kind: 0 stripes, 1 checks, 2 dots, 3 grid, 4 zigzag, 5 diamonds, 6 rings,
// 7 crosses, 8 waves (others clamped); 10 style; 11 offset of every other row (% of the
// period, for dots, diamonds and crosses); 12 rotation (0..100 = 0..180 degrees); 13 black.
bool ScriptPattern(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        const double size = SlotIn(s, 3, 1, 100000), spacing = SlotIn(s, 4, 0, 100000);
        const double lineWidth = SlotIn(s, 5, 1, 100000);
        const int kind = SlotIn(s, 6, 0, 8);
        const double offset = FractionOf(s, 11);
        const double rotation = SlotIn(s, 12, -1000, 1000) * kPi / 100.0;
        const uint8_t tone = SwitchOn(s, 13) ? 0 : 255;
        const Painter painter(s[10], Ink{tone, tone, tone});
        // Quarter turns exactly, so turned patterns stay as crisp as unturned ones.
        auto exact = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
        const double period = size + spacing, c = exact(std::cos(rotation)), sn = exact(std::sin(rotation));
        // Coverage of a pixel whose centre is `d` pixels outside a shape (negative inside).
        auto cover = [](double d) { return std::clamp(0.5 - d, 0.0, 1.0); };
        // Signed distance from v to the nearest multiple of p.
        auto nearest = [](double v, double p) { return v - p * std::floor(v / p + 0.5); };
        auto band = [&](double v, double bandWidth, double p) {
            return bandWidth >= p ? 1.0 : cover(std::abs(nearest(v, p)) - bandWidth * 0.5);
        };
        std::vector<uint8_t> coverage(static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y) {
            const double py = y + 0.5 - height * 0.5;
            for (int32_t x = 0; x < width; ++x) {
                const double px = x + 0.5 - width * 0.5;
                double u = px * c + py * sn;
                const double v = -px * sn + py * c;
                double value = 0;
                switch (kind) {
                case 0: value = band(v, size, period); break;
                case 1: {
                    const double a = band(u, size, 2 * size), b = band(v, size, 2 * size);
                    value = a + b - 2 * a * b;
                    break;
                }
                case 3: value = std::max(band(u, lineWidth, period), band(v, lineWidth, period)); break;
                case 4:
                case 8: {
                    // A line whose height follows a triangle (zigzag) or sine wave along u.
                    const double phase = u / (2 * size);
                    const double wave = kind == 4 ? (std::abs(nearest(phase, 1.0)) * 4 - 1) * size * 0.5
                                                  : std::sin(2 * kPi * phase) * size * 0.5;
                    const double slope = kind == 4 ? 1.0 : kPi * 0.5 * std::abs(std::cos(2 * kPi * phase));
                    value =
                        cover((std::abs(nearest(v - wave, period)) - lineWidth * 0.5) / std::sqrt(1 + slope * slope));
                    break;
                }
                case 6: value = band(std::hypot(u, v), lineWidth, period); break;
                default: {
                    // Shapes on a lattice, every other row shifted.
                    if (int64_t(std::floor(v / period + 0.5)) & 1) u += offset * period;
                    const double cu = nearest(u, period), cw = nearest(v, period);
                    double d;
                    if (kind == 2)
                        d = std::hypot(cu, cw) - size * 0.5;
                    else if (kind == 5)
                        d = (std::abs(cu) + std::abs(cw) - size * 0.5) / std::numbers::sqrt2;
                    else
                        d = std::min(std::max(std::abs(cu) - size * 0.5, std::abs(cw) - lineWidth * 0.5),
                                     std::max(std::abs(cw) - size * 0.5, std::abs(cu) - lineWidth * 0.5));
                    value = cover(d);
                }
                }
                coverage[size_t(x)] = uint8_t(value * 255.0 + 0.5);
            }
            painter.coverRow(rgba.row(y), coverage.data(), width);
        }
    });
}

// 5: plasma clouds by midpoint displacement. 3 seed; 4 roughness (0..500); 5-7 colour;
// 11 style; 12 veins (bright ridges where the cloud crosses its middle tone).
bool ScriptPlasma(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const double roughness = SlotIn(s, 4, 0, 500) / 500.0;
        const bool veins = SwitchOn(s, 12);
        // A square grid of 2^k + 1 points covering the picture's longer side, at most 2049.
        int n = 2;
        while (n < std::max(width, height) && n < 2048) n *= 2;
        const int side = n + 1;
        std::vector<float> grid(size_t(side) * size_t(side));
        auto g = [&](int x, int y) -> float& { return grid[size_t(y) * size_t(side) + size_t(x)]; };
        auto jitter = [&](double amplitude) { return float((rng.unit() - 0.5) * amplitude); };
        g(0, 0) = jitter(1), g(n, 0) = jitter(1), g(0, n) = jitter(1), g(n, n) = jitter(1);
        const double keep = 0.45 + 0.45 * roughness;  // the displacement kept at each halving
        double amplitude = 1.0;
        for (int step = n; step > 1; step /= 2, amplitude *= keep) {
            const int h = step / 2;
            for (int y = h; y < n; y += step)
                for (int x = h; x < n; x += step)
                    g(x, y) = (g(x - h, y - h) + g(x + h, y - h) + g(x - h, y + h) + g(x + h, y + h)) * 0.25f +
                              jitter(amplitude);
            for (int y = 0; y <= n; y += h)
                for (int x = (y / h) % 2 == 0 ? h : 0; x <= n; x += step) {
                    float sum = 0;
                    int k = 0;
                    if (x >= h) sum += g(x - h, y), ++k;
                    if (x + h <= n) sum += g(x + h, y), ++k;
                    if (y >= h) sum += g(x, y - h), ++k;
                    if (y + h <= n) sum += g(x, y + h), ++k;
                    g(x, y) = sum / float(k) + jitter(amplitude);
                }
        }
        const auto [lo, hi] = std::minmax_element(grid.begin(), grid.end());
        const float low = *lo, range = std::max(1e-6f, *hi - *lo);
        for (float& v : grid) {
            v = (v - low) / range;
            if (veins) v = 1.0f - std::abs(2.0f * v - 1.0f);
        }
        // The grid spans the longer side; pixels sample it bilinearly.
        const double scale = double(n) / std::max(width, height);
        FillRows(rgba, Painter(s[11], InkAt(s, 5)), [&](int32_t y, float* out) {
            const double gy = std::min((y + 0.5) * scale, double(n) - 1e-6);
            const int j = int(gy);
            const auto ty = float(gy - j);
            for (int32_t x = 0; x < width; ++x) {
                const double gx = std::min((x + 0.5) * scale, double(n) - 1e-6);
                const int i = int(gx);
                const auto tx = float(gx - i);
                const float top = g(i, j) + (g(i + 1, j) - g(i, j)) * tx;
                const float bottom = g(i, j + 1) + (g(i + 1, j + 1) - g(i, j + 1)) * tx;
                out[x] = top + (bottom - top) * ty;
            }
        });
    });
}

// 11: Perlin noise, several octaves of smooth gradient noise. 3 seed; 4 scale across, 5 scale
// down (1..101: the largest features' size, in percent of half the picture's width and height);
// 6-8 colour; 12 style; 13 turbulence (the octaves' magnitudes: billowing, with dark creases).
bool ScriptPerlinNoise(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        const double cellX = std::max(1.0, SlotIn(s, 4, 1, 1000) / 200.0 * width);
        const double cellY = std::max(1.0, SlotIn(s, 5, 1, 1000) / 200.0 * height);
        const bool turbulent = SwitchOn(s, 13);
        GradientNoise noise(uint32_t(s[3]), width, cellX, cellY, 6, 0.5);
        FillRows(rgba, Painter(s[12], InkAt(s, 6)), [&](int32_t y, float* out) {
            // Gains that spread the sums over about the whole range.
            noise.row(y, turbulent, out);
            for (int32_t x = 0; x < width; ++x) out[x] = turbulent ? 1.8f * out[x] : 0.5f + 1.1f * out[x];
        });
    });
}

// 55: fractal plasma, bands of colour that follow a fractal noise. 3 seed; 4-6 colour;
// 10 style; 11 marble (veins running across the picture, bent by the noise).
bool ScriptFractalPlasma(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        const bool marble = SwitchOn(s, 11);
        const double cell = std::max(width, height) / 3.0;
        GradientNoise noise(uint32_t(s[3]), width, cell, cell, 6, 0.5);
        const double across = 5.0 / std::max(1, width);  // turns a pixel
        const SineTable sine;
        FillRows(rgba, Painter(s[10], InkAt(s, 4)), [&](int32_t y, float* out) {
            noise.row(y, false, out);
            for (int32_t x = 0; x < width; ++x) {
                const double turns = marble ? (x + 0.5) * across + 6.0 / (2 * kPi) * out[x] : 3.0 * out[x];
                out[x] = 0.5f + 0.5f * sine.ofTurns(turns);
            }
        });
    });
}

// 24: sine plasma, interfering sine waves (no seed). 3 waves across; 4 waves down; 5 phase
// across; 6 phase down (0..250 = a whole turn); 7-9 colour; 13 style.
bool ScriptSinePlasma(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        const double fx = SlotIn(s, 3, 0, 10000), fy = SlotIn(s, 4, 0, 10000);
        const double phx = SlotIn(s, 5, -100000, 100000) * 2 * kPi / 250.0;
        const double phy = SlotIn(s, 6, -100000, 100000) * 2 * kPi / 250.0;
        // Four waves: across, down, diagonal, and rings around the centre.
        std::vector<float> across(static_cast<size_t>(width)), half(static_cast<size_t>(width)),
            halfCos(static_cast<size_t>(width)), du(static_cast<size_t>(width));
        for (int32_t x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width;
            across[size_t(x)] = float(std::sin(2 * kPi * fx * u + phx));
            half[size_t(x)] = float(std::sin(kPi * fx * u + phx));
            halfCos[size_t(x)] = float(std::cos(kPi * fx * u + phx));
            du[size_t(x)] = float((u - 0.5) * fx);
        }
        const SineTable sine;
        const double ringPhase = (phx + phy) / (2 * kPi);
        FillRows(rgba, Painter(s[13], InkAt(s, 7)), [&](int32_t y, float* out) {
            const double v = (y + 0.5) / height;
            const auto down = float(std::sin(2 * kPi * fy * v + phy));
            const auto hs = float(std::sin(kPi * fy * v)), hc = float(std::cos(kPi * fy * v));
            const auto dv = float((v - 0.5) * fy);
            for (int32_t x = 0; x < width; ++x) {
                const float diagonal = half[size_t(x)] * hc + halfCos[size_t(x)] * hs;
                const double turns = std::sqrt(du[size_t(x)] * du[size_t(x)] + dv * dv) + ringPhase;
                const float ring = sine.ofTurns(turns);
                out[x] = 0.5f + 0.125f * (across[size_t(x)] + down + diagonal + ring);
            }
        });
    });
}

// 21: noise, random cells. 3 seed; 4 cell width, 5 cell height (px); 6 density (% of cells
// lit); 7-9 colour; 13 style; 14 coloured (each channel drawn on its own).
bool ScriptNoise(const ScriptSlots& s, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    return Guarded([&] {
        RandomGenerator rng{uint32_t(s[3])};
        const int32_t cellW = SlotIn(s, 4, 1, width), cellH = SlotIn(s, 5, 1, height);
        const double density = FractionOf(s, 6);
        const bool coloured = SwitchOn(s, 14);
        const Painter painter(s[13], InkAt(s, 7));
        const int32_t cellsAcross = (width + cellW - 1) / cellW;
        std::vector<std::array<uint8_t, 3>> cells(static_cast<size_t>(cellsAcross));
        for (int32_t y = 0; y < height; ++y) {
            if (y % cellH == 0)
                for (auto& c : cells) {
                    const bool lit = rng.unit() < density;
                    const auto a = uint8_t(rng.draw() & 255);
                    c = {a, coloured ? uint8_t(rng.draw() & 255) : a, coloured ? uint8_t(rng.draw() & 255) : a};
                    if (!lit) c = {0, 0, 0};
                }
            uint8_t* row = rgba.row(y);
            for (int32_t x = 0; x < width; ++x) {
                const auto& c = cells[size_t(x / cellW)];
                painter.fill(row + 4 * size_t(x), c[0], c[1], c[2]);
            }
        }
    });
}

}  // namespace calv
