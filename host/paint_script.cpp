#include "host/paint_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <utility>

#include "api/calvcore.h"
#include "effects/effect_table.h"

namespace calv::paint {
namespace {

struct Keyword {
    std::string_view text;
    Op op;
    int values;
};

constexpr std::array kKeywords = {
    Keyword{"DrawStart", Op::DrawStart, 3},
    Keyword{"SmoothPlot2", Op::SmoothPlot, 5},
    Keyword{"DrawStop", Op::DrawStop, 1},
    Keyword{"SelectBrush", Op::SelectBrush, 3},
    Keyword{"SetBrushSize", Op::SetBrushSize, 1},
    Keyword{"SetBrushDensity", Op::SetBrushDensity, 1},
    Keyword{"SetBrushOpacity", Op::SetBrushOpacity, 1},
    Keyword{"SetColor", Op::SetColour, 3},
    Keyword{"SetColorBanks", Op::SetColourBanks, 13},
    Keyword{"Line2", Op::Line, 4},
    Keyword{"Spline", Op::Spline, 8},
    Keyword{"Dab", Op::Dab, 3},
    Keyword{"Filter", Op::Filter, 20},
    Keyword{"ScriptEnd", Op::End, 0},
};
constexpr int kFilterValues = 20;

const Keyword* FindKeyword(std::string_view s) {
    for (const Keyword& k : kKeywords)
        if (k.text == s) return &k;
    return nullptr;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The file's lines without their CR LF or LF; a last line without an end counts too.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A finite number in Lua's number format (decimal, optional fraction and exponent).
bool ParseNumber(std::string_view s, double& out) {
    s = Trim(s);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(out);
}

// A value as a report shows it: at most 32 characters, control bytes as '?'.
std::string Shown(std::string_view s) {
    std::string out;
    for (const char c : s.substr(0, 32)) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
    if (s.size() > 32) out += "...";
    return out;
}

std::string At(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// Reads "Description" n with its n lines and "RandomSeed" v after the format mark; returns
// the index of the first record line.
size_t ReadHeader(const std::vector<std::string_view>& lines, Script& script) {
    size_t i = 1;
    if (i < lines.size() && Trim(lines[i]) == "Description") {
        double n = 0;
        if (i + 1 < lines.size() && ParseNumber(lines[i + 1], n) && n >= 0) {
            i += 2 + size_t(std::min(n, double(lines.size())));
        } else {
            script.problems.push_back(At(int(i + 1), "the description has no line count"));
            i += 2;
        }
    }
    if (i < lines.size() && Trim(lines[i]) == "RandomSeed") {
        double seed = 0;
        if (i + 1 < lines.size() && ParseNumber(lines[i + 1], seed))
            script.seed = int32_t(std::clamp(std::trunc(seed), -2147483648.0, 2147483647.0));
        else
            script.problems.push_back(At(int(i + 1), "the random seed is not a number"));
        i += 2;
    }
    return std::min(i, lines.size());
}

}  // namespace

Script ParsePaintScript(std::string_view text) {
    Script script;
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty() || Trim(lines[0]) != "1554") {
        script.problems.push_back(At(1, "not a paint script (the first line is not 1554)"));
        return script;
    }
    script.isPaintScript = true;
    size_t i = ReadHeader(lines, script);
    bool skippingUnknown = false;  // after an unknown keyword, lines up to the next keyword are its values
    while (i < lines.size()) {
        const int line = int(i + 1);
        const std::string_view word = Trim(lines[i]);
        const Keyword* k = FindKeyword(word);
        if (!k) {
            if (!word.empty() && !skippingUnknown)
                script.problems.push_back(At(line, "unknown record \"" + Shown(word) + "\""));
            skippingUnknown = skippingUnknown || !word.empty();
            ++i;
            continue;
        }
        skippingUnknown = false;
        Record record{k->op, line, {}, {}, {}};
        size_t next = i + 1;
        bool whole = true;
        for (int v = 0; v < k->values; ++v, ++next) {
            const std::string keyword(k->text);
            if (next >= lines.size()) {
                script.problems.push_back(At(line, keyword + " record cut short by the end of the file"));
                whole = false;
                break;
            }
            const std::string_view value = lines[next];
            double number = 0;
            if (k->op == Op::Filter && v == kFilterValues - 1 && !FindKeyword(Trim(value))) {
                record.path = std::string(value);
                continue;
            }
            if (ParseNumber(value, number)) {
                record.numbers.push_back(number);
                continue;
            }
            if (FindKeyword(Trim(value))) {
                // The record stops short: the next one starts here.
                script.problems.push_back(At(line, keyword + " record has " + std::to_string(v) + " of its " +
                                                       std::to_string(k->values) + " values"));
                whole = false;
                break;
            }
            if (k->op == Op::Filter && v == 0 && !Trim(value).empty()) {
                record.effectName = std::string(Trim(value));
                continue;
            }
            script.problems.push_back(At(int(next + 1), keyword + " value \"" + Shown(value) + "\" is not a number"));
            whole = false;
            // The rest of the record's lines are passed over, up to a keyword.
            const size_t end = std::min(i + 1 + size_t(k->values), lines.size());
            for (++next; next < end && !FindKeyword(Trim(lines[next]));) ++next;
            break;
        }
        i = std::min(next, lines.size());
        if (!whole) continue;
        script.records.push_back(std::move(record));
        if (k->op == Op::End) break;  // what follows the end is not played
    }
    return script;
}

std::vector<std::string> EffectNames() {
    std::vector<std::string> names;
    for (const EffectRow& row : EffectTable()) names.emplace_back(row.name);
    return names;
}

bool CreatePlayerCanvas(int32_t width, int32_t height) {
    CVX_CreateImage(nullptr, width, height, kPlayerMaxBrush, 0);
    if (!CVX_CreateLayer(1, width, height)) return false;
    CVX_SetLayerOptions(1, 1, 0, 100, "Normal");
    CVX_SetLayer(1);
    CVX_IPLInit(0);
    return true;
}

namespace {

// A brush the SelectBrush record picks by kind and variant: the engine's tool settings.
struct Preset {
    int kind, variant;
    const char* name;
    int32_t gritSize, gritBlockThreshold, gritCellThreshold, softness, colourVary, drawingLength;
    int32_t blendStrength, primaryColourStrength;  // a blend strength above 0 carries paint along
};

constexpr std::array kPresets = {
    Preset{1, 0, "round", 0, 0, 0, 0, 0, 0, 0, 0},       Preset{1, 1, "soft round", 0, 0, 0, 140, 0, 0, 0, 0},
    Preset{1, 2, "airbrush", 0, 0, 0, 255, 0, 0, 0, 0},  Preset{2, 0, "fine chalk", 2, 110, 170, 40, 8, 4, 0, 0},
    Preset{2, 1, "chalk", 3, 110, 170, 40, 12, 4, 0, 0}, Preset{2, 2, "coarse chalk", 5, 100, 160, 60, 16, 6, 0, 0},
    Preset{3, 0, "smear", 0, 0, 0, 100, 0, 0, 200, 0},   Preset{3, 1, "wet paint", 0, 0, 0, 100, 0, 0, 200, 128},
};

const Preset* FindPreset(double kind, double variant) {
    for (const Preset& p : kPresets)
        if (p.kind == kind && p.variant == variant) return &p;
    return nullptr;
}

constexpr int32_t kMixNormal = 32;

bool KnownMixMode(double m) { return m == std::trunc(m) && ((m >= 32 && m <= 48) || (m >= 249 && m <= 262)); }

// Coordinates far off the canvas are held to a bound, so walking a stroke stays finite.
constexpr double kCoordinateBound = 100000;
constexpr long kMaxDabsPerStroke = 2000000;
// Dabs lie this fraction of their side apart.
constexpr double kSpacing = 0.12;

struct Point {
    double x, y, p;
};

Point Lerp(const Point& a, const Point& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.p + (b.p - a.p) * t};
}

double Distance(const Point& a, const Point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Pieces to lay a curve of about `length` pixels as straight lines: one every 2 pixels.
int PiecesFor(double length) { return int(std::clamp(std::ceil(length / 2), 1.0, 1024.0)); }

class Player {
public:
    Player(int32_t width, int32_t height, std::vector<std::string>& problems)
        : width_(width), height_(height), problems_(problems) {}

    // The brush before any record: the hard round tip, 20 pixels, black, full opacity and
    // density.
    void start(int32_t seed) {
        CVX_SetRandomSeed(seed);
        CVX_SetDensity(256);
        selectTool();
    }

    void play(const Record& r) {
        const std::vector<double>& v = r.numbers;
        const bool strokeRecord = r.op == Op::SmoothPlot || r.op == Op::DrawStop;
        const bool brushChange = r.op == Op::SetColour || r.op == Op::SetBrushSize || r.op == Op::SetBrushDensity ||
                                 r.op == Op::SetBrushOpacity || r.op == Op::SetColourBanks;
        if (inStroke_ && !strokeRecord && !brushChange) endStroke();
        switch (r.op) {
        case Op::DrawStart: beginStroke({coord(v[0]), coord(v[1]), 1}); return;
        case Op::SmoothPlot:
            if (!inStroke_) return report(r.line, "stroke point outside a stroke");
            if (v[4] != 0) return endStroke();
            if (v[3] != 0) return;  // the opening mark
            return addPoint({coord(v[0]), coord(v[1]), pressure(v[2])});
        case Op::DrawStop:
            if (inStroke_) endStroke();
            return;
        case Op::SelectBrush: {
            const Preset* p = FindPreset(v[0], v[1]);
            if (!p) return report(r.line, "no brush of kind " + number(v[0]) + " variant " + number(v[1]));
            if (v[2] != 0 && !KnownMixMode(v[2])) return report(r.line, "no mix mode " + number(v[2]));
            preset_ = p;
            mixMode_ = v[2] == 0 ? kMixNormal : int32_t(v[2]);
            return selectTool();
        }
        case Op::SetBrushSize:
            size_ = int32_t(std::clamp(std::lround(std::clamp(v[0], 0.0, 1e6)), 1L, long(kPlayerMaxBrush)));
            CVX_SetSize(size_);
            CVX_SetBrushShape("", 0);
            return;
        case Op::SetBrushDensity: CVX_SetDensity(int32_t(std::lround(std::clamp(v[0], 0.0, 1.0) * 256))); return;
        case Op::SetBrushOpacity: opacity_ = std::clamp(v[0], 0.0, 1.0); return;
        case Op::SetColour:
            for (int c = 0; c < 3; ++c) colour_[c] = channel(v[size_t(c)]);
            CVX_SetColor(colour_[0], colour_[1], colour_[2]);
            return;
        case Op::SetColourBanks: {
            if (v[0] != 0 && !(KnownMixMode(v[0]) && v[0] >= 249))
                return report(r.line, "no bank mix mode " + number(v[0]));
            int32_t b[12];
            for (int c = 0; c < 12; ++c) b[c] = channel(v[size_t(c) + 1]);
            CVX_SetColorBanks(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11]);
            if (v[0] != 0) {
                mixMode_ = int32_t(v[0]);
                CVX_SetMixMode(mixMode_, 256);
            }
            return;
        }
        case Op::Line:
            beginStroke({coord(v[0]), coord(v[1]), 1});
            walkTo({coord(v[2]), coord(v[3]), 1});
            return endStroke();
        case Op::Spline: {
            const Point c[4] = {{coord(v[0]), coord(v[1]), 1},
                                {coord(v[2]), coord(v[3]), 1},
                                {coord(v[4]), coord(v[5]), 1},
                                {coord(v[6]), coord(v[7]), 1}};
            beginStroke(c[0]);
            const int n = PiecesFor(Distance(c[0], c[1]) + Distance(c[1], c[2]) + Distance(c[2], c[3]));
            for (int k = 1; k <= n; ++k) {
                const double t = double(k) / n, s = 1 - t;
                const double a = s * s * s, b = 3 * s * s * t, d = 3 * s * t * t, e = t * t * t;
                walkTo({a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
                        a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y, 1});
            }
            return endStroke();
        }
        case Op::Dab: beginStroke({coord(v[0]), coord(v[1]), pressure(v[2])}); return endStroke();
        case Op::Filter: return filter(r);
        case Op::End: return;
        }
    }

    void finish() {
        if (inStroke_) endStroke();
        CVX_DeletePaintLayer();
    }

private:
    static double coord(double v) { return std::clamp(v, -kCoordinateBound, kCoordinateBound); }
    static double pressure(double v) { return std::clamp(v, 0.0, 1.0); }
    static int32_t channel(double v) { return int32_t(std::clamp(std::trunc(v), 0.0, 255.0)); }
    static std::string number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.14g", v);
        return text;
    }
    void report(int line, const std::string& what) { problems_.push_back(At(line, what)); }

    void selectTool() {
        const Preset& p = *preset_;
        CVX_SetSize(size_);
        CVX_SetTool(1.0f, p.gritSize, p.gritBlockThreshold, p.gritCellThreshold, p.softness, p.colourVary,
                    p.drawingLength, p.blendStrength, p.primaryColourStrength, p.blendStrength > 0, 0, 0, 0, "", "", 0);
        CVX_SetMixMode(mixMode_, 256);
    }

    // Strokes of the Normal mix mode are laid into the paint layer and merged at the
    // brush's opacity, so overlapping dabs of one stroke do not build up past it. The other
    // mix modes and the brushes that carry paint work on the picture under the dab, so
    // their dabs go straight into the canvas at the brush's opacity.
    bool direct() const { return mixMode_ != kMixNormal || preset_->blendStrength > 0; }

    void beginStroke(const Point& p) {
        const int32_t percent = int32_t(std::lround(opacity_ * 100));
        if (direct()) {
            CVX_DeletePaintLayer();
            CVX_SetAlpha(percent);
        } else {
            CVX_CreatePaintLayer(percent, "Normal");
            CVX_SetAlpha(100);
        }
        if (preset_->blendStrength > 0)
            CVX_CopyBlendBufferSurface(int32_t(std::lround(p.x)), int32_t(std::lround(p.y)), 0, 0);
        inStroke_ = true;
        strokeDirect_ = direct();
        started_ = havePressure_ = false;
        points_.assign(1, p);
        dabs_ = 0;
    }

    // The first dab of a stroke lies on its start point.
    void ensureStarted() {
        if (started_) return;
        started_ = true;
        carried_ = 0;
        dabAt(points_[0]);
    }

    // The stroke's points are joined by a Catmull-Rom curve, which passes through each; a
    // segment is laid once the point after it is known.
    void addPoint(const Point& p) {
        if (!havePressure_) {
            points_[0].p = p.p;  // the start point takes the first point's pressure
            havePressure_ = true;
        }
        if (p.x == points_.back().x && p.y == points_.back().y) return;
        points_.push_back(p);
        if (points_.size() >= 3) laySegment(points_.size() - 3);
    }

    // Lays the curve from point i to point i + 1.
    void laySegment(size_t i) {
        const Point& p1 = points_[i];
        const Point& p2 = points_[i + 1];
        const Point& p0 = i > 0 ? points_[i - 1] : p1;
        const Point& p3 = i + 2 < points_.size() ? points_[i + 2] : p2;
        ensureStarted();
        const int n = PiecesFor(Distance(p1, p2));
        for (int k = 1; k <= n; ++k) {
            const double t = double(k) / n, t2 = t * t, t3 = t2 * t;
            auto cr = [&](double a, double b, double c, double d) {
                return 0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
            };
            walkTo({cr(p0.x, p1.x, p2.x, p3.x), cr(p0.y, p1.y, p2.y, p3.y), p1.p + (p2.p - p1.p) * t});
        }
    }

    void endStroke() {
        if (points_.size() >= 2) laySegment(points_.size() - 2);
        ensureStarted();
        if (!strokeDirect_) CVX_MergePaintLayer(1);
        inStroke_ = false;
        points_.clear();
    }

    // Lays dabs along the straight piece from the last position to b, spaced by a fraction
    // of the dab's side (at least a pixel).
    void walkTo(const Point& b) {
        ensureStarted();
        const Point a = position_;
        const double length = Distance(a, b);
        double along = 0;
        while (length > 0 && dabs_ < kMaxDabsPerStroke) {
            const Point here = Lerp(a, b, along / length);
            const double spacing = std::max(1.0, size_ * here.p * kSpacing);
            const double need = spacing - carried_;
            if (along + need > length) {
                carried_ += length - along;
                break;
            }
            along += need;
            carried_ = 0;
            dabAt(Lerp(a, b, along / length));
        }
        position_ = b;
    }

    void dabAt(const Point& p) {
        position_ = p;
        ++dabs_;
        const long side = std::lround(size_ * p.p);
        if (side < 1) return;
        const long x = std::lround(p.x), y = std::lround(p.y), x0 = x - side / 2, y0 = y - side / 2;
        if (x0 + side <= 0 || y0 + side <= 0 || x0 >= width_ || y0 >= height_) return;
        CVX_SetScaleSize(int32_t(side));
        if (preset_->blendStrength > 0) CVX_MixBlendBufferSurface(int32_t(x), int32_t(y), 20);
        CVX_DrawDabGrit(int32_t(x), int32_t(y), colour_[0] << 8, colour_[1] << 8, colour_[2] << 8);
        CVX_DecDrawingLength();
    }

    void filter(const Record& r) {
        const std::vector<double>& v = r.numbers;
        std::string name = r.effectName;
        size_t k = 0;  // the first value after the effect
        if (name.empty()) {
            const std::vector<std::string> names = EffectNames();
            if (v[0] != std::trunc(v[0]) || v[0] < 1 || v[0] > double(names.size()))
                return report(r.line, "no effect number " + number(v[0]));
            name = names[size_t(v[0]) - 1];
            k = 1;
        } else if (!FindEffect(name.c_str())) {
            return report(r.line, "no effect named \"" + Shown(name) + "\"");
        }
        int32_t a[18];
        for (int j = 0; j < 18; ++j) a[j] = int32_t(std::lround(std::clamp(v[k + size_t(j)], -1e9, 1e9)));
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
        const int32_t done =
            CVX_IPLImageProcess(0, name.c_str(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                                a[11], a[12], a[13], a[14], a[15], a[16], a[17], r.path.c_str());
        CVX_IPLFreeSrcBuffer32();
        CVX_IPLFreeDstBuffer32();
        if (!done) report(r.line, "effect \"" + name + "\" did not run");
    }

    int32_t width_, height_;
    std::vector<std::string>& problems_;
    const Preset* preset_ = &kPresets[0];
    int32_t size_ = 20;
    int32_t mixMode_ = kMixNormal;
    double opacity_ = 1;
    int32_t colour_[3] = {0, 0, 0};

    bool inStroke_ = false;
    bool strokeDirect_ = false;  // the stroke's dabs go straight into the canvas
    bool started_ = false;       // the stroke's first dab is laid
    bool havePressure_ = false;  // the start point has taken the first point's pressure
    std::vector<Point> points_;  // the stroke's points so far, repeats left out
    Point position_{0, 0, 0};    // where the last dab or walk ended
    double carried_ = 0;         // distance walked since the last dab
    long dabs_ = 0;
};

}  // namespace

std::vector<std::string> PlayPaintScript(std::string_view text, int32_t width, int32_t height) {
    const Script script = ParsePaintScript(text);
    std::vector<std::string> problems = script.problems;
    if (script.isPaintScript) {
        Player player(width, height, problems);
        player.start(script.seed);
        for (const Record& r : script.records) player.play(r);
        player.finish();
    }
    // Reading and playing problems together, in line order.
    std::stable_sort(problems.begin(), problems.end(), [](const std::string& a, const std::string& b) {
        return std::atoi(a.c_str() + 5) < std::atoi(b.c_str() + 5);
    });
    return problems;
}

}  // namespace calv::paint
