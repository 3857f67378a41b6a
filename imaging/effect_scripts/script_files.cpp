/*
 * Reads a small line-based text script that describes a picture, checks every part of it, and
 * draws it into an RGBA buffer. ParseScript splits the text into lines and blank-separated tokens
 * and checks the header for the picture's size. It hands each command line to ParseCommand, which
 * fills a ScriptCommand through LineReader's checked readers, and the first failure records a
 * message with its line and column in a shared ScriptError. Parsing also counts open layers and
 * adds up a work budget, so a script that would be too slow is rejected before it runs.
 * RenderScript clears the picture and runs the commands in order on the top of a stack of layers;
 * blend pops the top layer onto the one below it.
 */
#include "imaging/effect_scripts/script_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <opencv2/imgproc.hpp>
#include <sys/stat.h>

#include "core/picture_view.h"
#include "core/random.h"
#include "imaging/effect_scripts/numbered_effects.h"
#include "imaging/opencv_setup.h"

namespace calv {

namespace {

// A whole number as text. (snprintf rather than std::to_string, whose helper templates
// would be instantiated with default visibility and leave the library as exports.)
std::string Decimal(long long v) {
    // 24 bytes hold any long long in decimal: at most 19 digits, a minus sign and the terminator.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", v);
    return buffer;
}

}  // namespace

std::string ScriptError::text() const {
    if (line <= 0) return message;
    return "line " + Decimal(line) + ", column " + Decimal(column) + ": " + message;
}

namespace {

// ---------------------------------------------------------------------------------------
// Reading

constexpr std::string_view kMagic = "calvscript";
// Positions in these lists are what word() stores in ScriptCommand::choice, and the drawing code
// compares them with the enums below, so each list must stay in the same order as its enum.
constexpr std::array<std::string_view, 3> kSpreads = {"pad", "repeat", "mirror"};
constexpr std::array<std::string_view, 3> kNoiseKinds = {"smooth", "ridged", "bands"};
constexpr std::array<std::string_view, 9> kBlendModes = {"normal",  "multiply", "screen",   "overlay",   "darken",
                                                         "lighten", "add",      "subtract", "difference"};
constexpr std::array<std::string_view, 2> kLevelChannels = {"colour", "alpha"};
// Indexes into the word lists above; kLevelChannels has no enum, and its index 1 ("alpha") is
// tested directly when rendering.
enum Spread { Pad, Repeat, Mirror };
enum NoiseKind { Smooth, Ridged, Bands };
enum BlendMode { Normal, Multiply, Screen, Overlay, Darken, Lighten, Add, Subtract, Difference };

// The text views the script's own characters, so a token is only valid while that text lives; the
// column is 1-based.
struct Token {
    std::string_view text;
    int32_t column;
};

// One line's reader: its tokens, and the error it reports at a token.
class LineReader {
public:
    // error_ is held by reference: every failure on this line writes into the caller's
    // ScriptError, so the reader must not outlive it.
    LineReader(int32_t line, std::vector<Token> tokens, ScriptError& error)
        : line_(line), tokens_(std::move(tokens)), error_(error) {}

    int32_t count() const { return int32_t(tokens_.size()); }
    // A reader of parts of this line's tokens, reporting to the same error.
    LineReader part(std::vector<Token> tokens) const { return LineReader(line_, std::move(tokens), error_); }
    // No bounds check; commands call arguments() first so that every index they read exists.
    const Token& at(int32_t i) const { return tokens_[size_t(i)]; }

    // Fails at token i, or just after the last token when i is past them.
    bool fail(int32_t i, std::string message) const {
        // Always returns false, so a command can write `return r.fail(...)` or end a chain of &&
        // checks. For "fill" at column 1 and "#ff0000" at column 6, a failure past the end points
        // at column 13, just after the last token.
        error_.line = line_;
        if (i >= 0 && size_t(i) < tokens_.size())
            error_.column = tokens_[size_t(i)].column;
        else if (!tokens_.empty())
            error_.column = tokens_.back().column + int32_t(tokens_.back().text.size());
        else
            error_.column = 1;
        error_.message = std::move(message);
        return false;
    }
    // The command takes `least`..`most` tokens after its word.
    bool arguments(int32_t least, int32_t most) const {
        // n leaves out the command word: "tile 4" has count 2 and n 1, so arguments(2, 2) fails at
        // index 2, just after "4".
        const int32_t n = count() - 1;
        if (n < least) return fail(count(), "too few values for \"" + std::string(at(0).text) + "\"");
        // Reports the first surplus token, at index most + 1, which exists because n is above
        // most.
        if (n > most) return fail(most + 1, "unexpected \"" + std::string(at(most + 1).text) + "\"");
        return true;
    }
    // A decimal number: an optional minus, digits, and for a non-integer a point and digits.
    bool number(int32_t i, double least, double most, bool integer, double& out) const {
        const std::string_view t = at(i).text;
        // A token is never empty, so t[0] exists; a lone "-" has no digits and fails below.
        size_t k = t[0] == '-' ? 1 : 0;
        const size_t digitsStart = k;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
        // At most 10 integer digits and 6 fraction digits keep the text short before strtod sees
        // it.
        bool ok = k > digitsStart && k - digitsStart <= 10;
        // For a whole number a point is not consumed, so k stops short of the end and the check
        // below fails, as it does for "1." with no fraction digits.
        if (ok && k < t.size() && !integer && t[k] == '.') {
            const size_t fraction = ++k;
            while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
            ok = k > fraction && k - fraction <= 6;
        }
        if (!ok || k != t.size())
            return fail(i,
                        std::string(integer ? "not a whole number" : "not a number") + ": \"" + std::string(t) + "\"");
        // The format was checked above, so strtod reads the whole token; the range is checked on
        // the converted value, so "-0.5" against 0..100 fails as out of range.
        out = std::strtod(std::string(t).c_str(), nullptr);
        if (out < least || out > most)
            return fail(i, "\"" + std::string(t) + "\" is out of range " + range(least, most));
        return true;
    }
    bool number(int32_t i, double least, double most, double& out) const { return number(i, least, most, false, out); }
    bool whole(int32_t i, double least, double most, double& out) const { return number(i, least, most, true, out); }
    // "#rrggbb" or "#rrggbbaa".
    bool colour(int32_t i, ScriptColour& out) const {
        const std::string_view t = at(i).text;
        // Alpha stays 255 when only "#rrggbb" is given.
        uint8_t v[4] = {0, 0, 0, 255};
        if ((t.size() != 7 && t.size() != 9) || t[0] != '#')
            return fail(i, "not a colour (#rrggbb or #rrggbbaa): \"" + std::string(t) + "\"");
        for (size_t k = 1; k < t.size(); ++k) {
            const char c = t[k];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return fail(i, "not a colour (#rrggbb or #rrggbbaa): \"" + std::string(t) + "\"");
            // An odd k puts its digit in the high nibble and the following even k ORs the low
            // nibble into the same byte: for "#1a…", k 1 gives 0x10 and k 2 gives 0x1a in v[0].
            v[(k - 1) / 2] = uint8_t((k % 2 ? d << 4 : v[(k - 1) / 2] | d));
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    // On a match, out is the word's index in the list; otherwise the message names every allowed
    // word, as in "\"x\" is not one of pad, repeat, mirror".
    template <size_t N>
    bool word(int32_t i, const std::array<std::string_view, N>& words, int32_t& out) const {
        for (size_t k = 0; k < N; ++k)
            if (at(i).text == words[k]) {
                out = int32_t(k);
                return true;
            }
        std::string list;
        for (std::string_view w : words) list += (list.empty() ? "" : ", ") + std::string(w);
        return fail(i, "\"" + std::string(at(i).text) + "\" is not one of " + list);
    }

private:
    // %g prints limits without trailing zeros, as in "0..100" or "1..64".
    static std::string range(double least, double most) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g..%g", least, most);
        return buffer;
    }
    int32_t line_;
    std::vector<Token> tokens_;
    ScriptError& error_;
};

// Splits a line at blanks (spaces, tabs); false for a byte outside printable ASCII.
bool TokensOf(std::string_view line, int32_t lineNumber, std::vector<Token>& tokens, ScriptError& error) {
    // Each call starts an empty list, so the vector can be reused from line to line.
    tokens.clear();
    size_t k = 0;
    while (k < line.size()) {
        const unsigned char c = static_cast<unsigned char>(line[k]);
        if (c == ' ' || c == '\t') {
            ++k;
            continue;
        }
        // Only bytes 0x21..0x7e may start a token, so control characters and any non-ASCII byte
        // (UTF-8 text included) fail; the column is the byte offset plus one.
        if (c < 0x21 || c > 0x7e) {
            error = {lineNumber, int32_t(k) + 1, "a character that has no place in a script"};
            return false;
        }
        const size_t start = k;
        // A token runs to the next blank, and every byte in it is checked the same way.
        while (k < line.size() && line[k] != ' ' && line[k] != '\t') {
            const unsigned char d = static_cast<unsigned char>(line[k]);
            if (d < 0x21 || d > 0x7e) {
                error = {lineNumber, int32_t(k) + 1, "a character that has no place in a script"};
                return false;
            }
            ++k;
        }
        tokens.push_back({line.substr(start, k - start), int32_t(start) + 1});
    }
    return true;
}

// How many per-pixel steps a command costs, to bound a script's time before it runs.
int64_t WorkOf(const ScriptCommand& c) {
    switch (c.kind) {
    case ScriptCommandKind::Noise: return int64_t(c.number[3]) + 1;
    case ScriptCommandKind::Blur: return 8 + int64_t(c.number[0]) / 4;
    case ScriptCommandKind::Effect: return 16;
    default: return 1;
    }
}

// Command words must match exactly, in lower case. c.kind is set before the values are checked;
// depth changes only when a layer or blend line is accepted, and ParseScript stops at the first
// false.
bool ParseCommand(const LineReader& r, ScriptCommand& c, int32_t& depth) {
    const std::string_view w = r.at(0).text;
    using K = ScriptCommandKind;
    double* n = c.number;
    if (w == "fill") {
        c.kind = K::Fill;
        return r.arguments(1, 1) && r.colour(1, c.colour[0]);
    }
    if (w == "linear" || w == "radial") {
        c.kind = w == "linear" ? K::Linear : K::Radial;
        if (!r.arguments(6, 7)) return false;
        // Radial radii of at least 0.01 percent keep DrawGradient from dividing by zero, while a
        // linear end point may lie anywhere in -1000..1000.
        const double rmin = c.kind == K::Radial ? 0.01 : -1000;
        if (!r.number(1, -1000, 1000, n[0]) || !r.number(2, -1000, 1000, n[1]) || !r.number(3, rmin, 1000, n[2]) ||
            !r.number(4, rmin, 1000, n[3]) || !r.colour(5, c.colour[0]) || !r.colour(6, c.colour[1]))
            return false;
        // A gradient of zero length would make DrawGradient's 1 / (dx² + dy²) infinite.
        if (c.kind == K::Linear && n[0] == n[2] && n[1] == n[3]) return r.fail(1, "the gradient starts where it ends");
        // The seventh value, the spread, is optional; without it c.choice is left as it was.
        return r.count() == 7 || r.word(7, kSpreads, c.choice);
    }
    if (w == "noise") {
        c.kind = K::Noise;
        // The values are the kind, the seed, the cells across, the cells down, the octaves, the
        // roughness in percent and two colours, stored in number[0..4] and colour[0..1].
        return r.arguments(8, 8) && r.word(1, kNoiseKinds, c.choice) && r.whole(2, 0, 2147483647, n[0]) &&
               r.whole(3, 1, 256, n[1]) && r.whole(4, 1, 256, n[2]) && r.whole(5, 1, 8, n[3]) &&
               r.number(6, 0, 100, n[4]) && r.colour(7, c.colour[0]) && r.colour(8, c.colour[1]);
    }
    if (w == "rect" || w == "ellipse") {
        c.kind = w == "rect" ? K::Rect : K::Ellipse;
        // Positions and sizes are percents of the picture; a rect takes its corner and size, an
        // ellipse its centre and radii, and sizes cannot be negative.
        return r.arguments(5, 5) && r.number(1, -1000, 1000, n[0]) && r.number(2, -1000, 1000, n[1]) &&
               r.number(3, 0, 1000, n[2]) && r.number(4, 0, 1000, n[3]) && r.colour(5, c.colour[0]);
    }
    if (w == "tile") {
        c.kind = K::Tile;
        return r.arguments(2, 2) && r.whole(1, 1, 64, n[0]) && r.whole(2, 1, 64, n[1]);
    }
    if (w == "blur") {
        c.kind = K::Blur;
        return r.arguments(1, 1) && r.whole(1, 0, 64, n[0]);
    }
    if (w == "levels") {
        c.kind = K::Levels;
        if (!r.arguments(2, 3) || !r.whole(1, 0, 255, n[0]) || !r.whole(2, 0, 255, n[1])) return false;
        // Equal levels would divide by zero in Levels' stretch.
        if (n[0] == n[1]) return r.fail(2, "the two levels are the same");
        return r.count() == 3 || r.word(3, kLevelChannels, c.choice);
    }
    if (w == "layer") {
        c.kind = K::Layer;
        if (!r.arguments(0, 0)) return false;
        // The same limit is checked again by RenderScript when the layer is opened.
        if (depth == kMaxScriptLayers) return r.fail(0, "more than " + Decimal(kMaxScriptLayers) + " layers open");
        ++depth;
        return true;
    }
    if (w == "blend") {
        c.kind = K::Blend;
        if (!r.arguments(2, 2) || !r.word(1, kBlendModes, c.choice) || !r.number(2, 0, 100, n[0])) return false;
        // Rejects a blend with no open layer; RenderScript returns false in that case as well.
        if (depth == 0) return r.fail(0, "\"blend\" without a layer to blend");
        --depth;
        return true;
    }
    if (w == "effect") {
        c.kind = K::Effect;
        // The most values are the effect number plus one slot=value for each slot, since no slot
        // may appear twice.
        if (!r.arguments(1, 1 + kScriptSlotCount - kFirstScriptSlot)) return false;  // each slot at most once
        double number;
        if (!r.whole(1, 1, 59, number)) return false;
        c.effect = int32_t(number);
        // A number in range is still refused unless FindNumberedEffect finds it.
        if (!FindNumberedEffect(c.effect)) return r.fail(1, "there is no effect " + Decimal(c.effect));
        for (int32_t i = 2; i < r.count(); ++i) {
            const std::string_view t = r.at(i).text;
            const size_t eq = t.find('=');
            if (eq == std::string_view::npos || eq == 0 || eq + 1 == t.size())
                return r.fail(i, "not slot=value: \"" + std::string(t) + "\"");
            // Each half is a whole number, reported at its own column.
            const LineReader h =
                r.part({{t.substr(0, eq), r.at(i).column}, {t.substr(eq + 1), r.at(i).column + int32_t(eq) + 1}});
            double slot, value;
            // Slots run from kFirstScriptSlot to kScriptSlotCount - 1, and values cover the full
            // int32 range.
            if (!h.whole(0, kFirstScriptSlot, kScriptSlotCount - 1, slot) ||
                !h.whole(1, -2147483648.0, 2147483647.0, value))
                return false;
            // A linear scan is enough, since there are only a few slots.
            for (const auto& [s, v] : c.slots)
                if (s == int32_t(slot)) return r.fail(i, "slot " + Decimal(s) + " is set twice");
            c.slots.emplace_back(int32_t(slot), int32_t(value));
        }
        return true;
    }
    return r.fail(0, "unknown command \"" + std::string(w) + "\"");
}

}  // namespace

// script and error are reset first, so an earlier parse leaves nothing behind; ParseScript stops
// at the first error it finds.
bool ParseScript(std::string_view text, Script& script, ScriptError& error) {
    script = {};
    error = {};
    if (text.size() > kMaxScriptFileBytes) {
        error.message = "the file is larger than " + Decimal(kMaxScriptFileBytes) + " bytes";
        return false;
    }
    std::vector<Token> tokens;
    int32_t lineNumber = 0, depth = 0;
    int64_t work = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // A trailing "\n" ends the loop without an extra empty line, so "a\n" counts as one line.
        pos = end + 1;
        ++lineNumber;
        // Drops the '\r' of CRLF endings before the length and token checks.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxScriptLineLength) {
            error = {lineNumber, int32_t(kMaxScriptLineLength) + 1,
                     "the line is longer than " + Decimal(kMaxScriptLineLength) + " characters"};
            return false;
        }
        if (!TokensOf(line, lineNumber, tokens, error)) return false;
        // The reader is built for every line, including the header, so header errors also get
        // columns.
        const LineReader r(lineNumber, tokens, error);
        // The header must be on the very first line; no blank line or comment may come before it.
        if (lineNumber == 1) {
            // The header: the magic word and the picture's size.
            if (r.count() == 0 || r.at(0).text != kMagic) {
                error = {1, r.count() ? r.at(0).column : 1, "a script starts with \"calvscript <width> <height>\""};
                return false;
            }
            double w, h;
            if (!r.arguments(2, 2) || !r.whole(1, 1, kMaxScriptSide, w) || !r.whole(2, 1, kMaxScriptSide, h))
                return false;
            // The product is taken in double, so two large sides cannot overflow before the pixel
            // limit is checked.
            if (w * h > double(kMaxScriptPixels))
                return r.fail(1, "the picture is larger than " + Decimal(kMaxScriptPixels) + " pixels");
            script.width = int32_t(w), script.height = int32_t(h);
            continue;
        }
        // A comment is any line whose first token starts with '#'; a colour further along the line
        // is not affected.
        if (r.count() == 0 || r.at(0).text[0] == '#') continue;  // blank line or comment
        if (int32_t(script.commands.size()) == kMaxScriptCommands)
            return r.fail(0, "more than " + Decimal(kMaxScriptCommands) + " commands");
        ScriptCommand c;
        c.line = lineNumber;
        if (!ParseCommand(r, c, depth)) return false;
        // Work is counted as cost times pixels in int64: blur 64 on a 1000 × 1000 picture adds 24
        // million.
        work += WorkOf(c) * int64_t(script.width) * int64_t(script.height);
        if (work > kMaxScriptWork) return r.fail(0, "the script does too much work for its picture size");
        script.commands.push_back(std::move(c));
    }
    // lineNumber stays 0 only for empty text, because any character makes at least one line.
    if (lineNumber == 0) {
        error.message = "the file is empty";
        return false;
    }
    if (depth > 0) {
        // An unclosed layer is reported on the line after the last one, at column 1.
        error = {lineNumber + 1, 1, "a layer is not blended before the end"};
        return false;
    }
    return true;
}

bool LoadScriptFile(const char* path, Script& script, ScriptError& error) {
    error = {};
    if (!path) {
        error.message = "no file";
        return false;
    }
    // Only a regular file: a pipe or a device could block or never end.
    struct stat status {};
    // stat follows links, so a link to a regular file is accepted.
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        error.message = "not a file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error.message = "the file cannot be opened";
        return false;
    }
    // One byte more than a script may hold, so that a longer file is seen to be too long.
    std::string text(kMaxScriptFileBytes + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    // A short file stops the read early and sets eof and fail but not bad, so gcount gives its
    // true length and the check below still passes.
    text.resize(size_t(file.gcount()));
    if (file.bad()) {
        error.message = "the file cannot be read";
        return false;
    }
    return ParseScript(text, script, error);
}

// ---------------------------------------------------------------------------------------
// Drawing

namespace {

// The pixel at (x, y) of an RGBA32 picture.
uint8_t* PixelAt(BytePicture p, int32_t x, int32_t y) { return p.row(y) + size_t(x) * 4; }

// A colour with straight components 0..255 and alpha 0..1.
struct Paint {
    float r, g, b, a;
};

// Colour channels stay 0..255 while alpha becomes a fraction, as Over and Mix expect.
Paint PaintOf(const ScriptColour& c) { return {float(c.r), float(c.g), float(c.b), float(c.a) / 255.0f}; }

// Rounds half up and clamps, so 254.6 gives 255 and -3 gives 0.
uint8_t ByteOf(float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

// Lays `paint` over the pixel with coverage k (0..1), straight alpha on both sides.
void Over(uint8_t* p, const Paint& paint, float k) {
    // The paint's alpha is scaled by coverage; with nothing to add, the pixel stays as it is.
    const float as = paint.a * k;
    if (as <= 0) return;
    // Full coverage by opaque paint replaces the pixel outright.
    if (as >= 1) {
        p[0] = ByteOf(paint.r), p[1] = ByteOf(paint.g), p[2] = ByteOf(paint.b), p[3] = 255;
        return;
    }
    // Straight-alpha "over": the result's alpha is as + ab(1 − as), and colours are weighted by
    // their share and divided back. Half-transparent paint over an opaque pixel gives keep 0.5 and
    // ao 1; ao is never 0 here because as is above 0.
    const float ab = float(p[3]) / 255.0f, keep = ab * (1 - as), ao = as + keep;
    p[0] = ByteOf((paint.r * as + float(p[0]) * keep) / ao);
    p[1] = ByteOf((paint.g * as + float(p[1]) * keep) / ao);
    p[2] = ByteOf((paint.b * as + float(p[2]) * keep) / ao);
    p[3] = ByteOf(ao * 255.0f);
}

// Between two colours at t (0..1), through premultiplied values so that a transparent end
// fades without darkening.
Paint Mix(const Paint& a, const Paint& b, float t) {
    // Alpha is interpolated directly and the premultiplied colours are divided back by it: opaque
    // red to transparent black at t = 0.5 gives alpha 0.5 with red still 255, not a darkened 128.
    const float al = a.a + (b.a - a.a) * t;
    if (al <= 0) return {0, 0, 0, 0};
    return {(a.r * a.a + (b.r * b.a - a.r * a.a) * t) / al, (a.g * a.a + (b.g * b.a - a.g * a.a) * t) / al,
            (a.b * a.a + (b.b * b.a - a.b * a.a) * t) / al, al};
}

float SpreadFraction(double t, int32_t how) {
    switch (how) {
    // Repeat wraps, so 1.25 gives 0.25; Mirror folds every second unit back, so 1.25 gives 0.75;
    // Pad clamps to the end colours.
    case Repeat: return float(t - std::floor(t));
    case Mirror: {
        const double m = t - 2 * std::floor(t / 2);  // 0..2
        return float(m <= 1 ? m : 2 - m);
    }
    default: return float(std::clamp(t, 0.0, 1.0));
    }
}

// Percent of the picture's width or height, in pixels.
double Across(BytePicture p, double percent) { return percent * 0.01 * p.width; }
double Down(BytePicture p, double percent) { return percent * 0.01 * p.height; }

// Start and end points and radii are percents of the picture's width and height, measured at pixel
// centres.
void DrawGradient(BytePicture p, const ScriptCommand& c) {
    const Paint from = PaintOf(c.colour[0]), to = PaintOf(c.colour[1]);
    const double x0 = Across(p, c.number[0]), y0 = Down(p, c.number[1]);
    if (c.kind == ScriptCommandKind::Linear) {
        const double dx = Across(p, c.number[2]) - x0, dy = Down(p, c.number[3]) - y0;
        // t is the projection of the pixel centre onto the start-to-end segment, 0 at the start
        // and 1 at the end.
        const double inv = 1.0 / (dx * dx + dy * dy);
        for (int32_t y = 0; y < p.height; ++y) {
            uint8_t* px = p.row(y);
            for (int32_t x = 0; x < p.width; ++x, px += 4) {
                const double t = ((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) * inv;
                // Painted with Over at full coverage, so a gradient with transparent colours lets
                // what is under it show through.
                Over(px, Mix(from, to, SpreadFraction(t, c.choice)), 1);
            }
        }
    } else {
        // For a radial gradient, t is the pixel's scaled distance from the centre, 1 on the
        // ellipse with radii rx and ry.
        const double rx = Across(p, c.number[2]), ry = Down(p, c.number[3]);
        for (int32_t y = 0; y < p.height; ++y) {
            uint8_t* px = p.row(y);
            for (int32_t x = 0; x < p.width; ++x, px += 4) {
                const double u = (x + 0.5 - x0) / rx, v = (y + 0.5 - y0) / ry;
                Over(px, Mix(from, to, SpreadFraction(std::sqrt(u * u + v * v), c.choice)), 1);
            }
        }
    }
}

// The pixels a shape's box [lo, hi) touches, within the picture.
void Span(double lo, double hi, int32_t size, int32_t& first, int32_t& end) {
    // floor and ceil take in partly covered edge pixels; clamping to 0..size gives an empty range
    // (first == end) for a shape off the picture.
    first = int32_t(std::clamp(std::floor(lo), 0.0, double(size)));
    end = int32_t(std::clamp(std::ceil(hi), 0.0, double(size)));
}

// A rectangle, its edges antialiased by the part of each pixel it covers.
void DrawRect(BytePicture p, const ScriptCommand& c) {
    const double x0 = Across(p, c.number[0]), y0 = Down(p, c.number[1]);
    const double x1 = x0 + Across(p, c.number[2]), y1 = y0 + Down(p, c.number[3]);
    int32_t xa, xe, ya, ye;
    Span(x0, x1, p.width, xa, xe);
    Span(y0, y1, p.height, ya, ye);
    const Paint paint = PaintOf(c.colour[0]);
    for (int32_t y = ya; y < ye; ++y) {
        // ky is the overlap of pixel row [y, y + 1) with [y0, y1): with y0 = 2.25, row 2 is
        // covered 0.75.
        const double ky = std::min(y + 1.0, y1) - std::max(double(y), y0);
        uint8_t* px = PixelAt(p, xa, y);
        for (int32_t x = xa; x < xe; ++x, px += 4) {
            const double kx = std::min(x + 1.0, x1) - std::max(double(x), x0);
            // The coverage is the pixel's covered area, the product of the row and column
            // overlaps.
            Over(px, paint, float(std::clamp(kx * ky, 0.0, 1.0)));
        }
    }
}

// An ellipse, antialiased over about a pixel across its edge.
void DrawEllipse(BytePicture p, const ScriptCommand& c) {
    const double cx = Across(p, c.number[0]), cy = Down(p, c.number[1]);
    const double rx = Across(p, c.number[2]), ry = Down(p, c.number[3]);
    // A zero radius draws nothing and keeps the divisions below away from zero.
    if (rx <= 0 || ry <= 0) return;
    int32_t xa, xe, ya, ye;
    // The box is widened by a pixel on each side for the antialiased edge.
    Span(cx - rx - 1, cx + rx + 1, p.width, xa, xe);
    Span(cy - ry - 1, cy + ry + 1, p.height, ya, ye);
    const Paint paint = PaintOf(c.colour[0]);
    for (int32_t y = ya; y < ye; ++y) {
        uint8_t* px = PixelAt(p, xa, y);
        for (int32_t x = xa; x < xe; ++x, px += 4) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = dx / rx, v = dy / ry, d = std::sqrt(u * u + v * v);
            // Distance from the edge in pixels: (d - 1) over the length of d's gradient.
            const double gx = dx / (rx * rx), gy = dy / (ry * ry), g = std::sqrt(gx * gx + gy * gy);
            // g is |∇d| times d, so (d − 1)·d / g approximates the distance in pixels. g is 0 only
            // at the centre, where the fallback gives a distance of −min(rx, ry) and so full
            // coverage.
            const double edge = g > 0 ? (d - 1) * d / g : (d - 1) * std::min(rx, ry);
            // Coverage is 1 when the pixel lies half a pixel or more inside the edge, 0 when it
            // lies half a pixel or more outside, and linear between.
            Over(px, paint, float(std::clamp(0.5 - edge, 0.0, 1.0)));
        }
    }
}

// Value noise on a lattice that wraps at the picture's edges, so the picture tiles without
// seams: each octave doubles the cells and weighs roughness times the one before.
void DrawNoise(BytePicture p, const ScriptCommand& c) {
    const uint32_t seed = uint32_t(c.number[0]);
    const int32_t octaves = int32_t(c.number[3]);
    const float roughness = float(c.number[4] * 0.01);
    struct Octave {
        int32_t cx, cy;
        float weight, low, high;
        std::vector<float> lattice;
        std::vector<int32_t> i0, i1;  // lattice columns left and right of each pixel column
        std::vector<float> fx;        // smoothed position between them
    };
    // There are 1..8 octaves, each with its own lattice and per-column lookup tables.
    std::vector<Octave> oct(static_cast<size_t>(octaves));
    float weight = 1, low = 0, high = 0;
    for (int32_t o = 0; o < octaves; ++o) {
        Octave& q = oct[size_t(o)];
        // The cells double with each octave but never exceed the picture's size: 4 cells give 16
        // at octave 2.
        q.cx = std::min(int32_t(c.number[1]) << o, p.width);
        q.cy = std::min(int32_t(c.number[2]) << o, p.height);
        q.weight = weight;
        // Seeded from the script's seed and the octave's index, so the octaves draw different
        // lattices.
        RandomGenerator random(seed * 2654435761u + uint32_t(o) * 40503u + 1u);
        q.lattice.resize(size_t(q.cx) * size_t(q.cy));
        // The lattice's actual low and high are kept, so the summed noise can later be stretched
        // to the full range.
        q.low = 1, q.high = 0;
        for (float& v : q.lattice) {
            v = float(random.draw()) / 32767.0f;
            q.low = std::min(q.low, v), q.high = std::max(q.high, v);
        }
        // Ridged values are folded into 0..1 per pixel, so the whole 0..1 range is taken as the
        // bounds.
        if (c.choice == Ridged) q.low = 0, q.high = 1;
        q.i0.resize(size_t(p.width)), q.i1.resize(size_t(p.width)), q.fx.resize(size_t(p.width));
        for (int32_t x = 0; x < p.width; ++x) {
            // u is the pixel centre in lattice units, offset by half a cell so that lattice points
            // sit at cell centres.
            const double u = (x + 0.5) * q.cx / p.width - 0.5;
            const double f = std::floor(u);
            const double t = u - f;
            // Wraps lattice columns, including a negative floor at the left edge: with cx 4, f =
            // −1 gives column 3.
            q.i0[size_t(x)] = int32_t((int64_t(f) % q.cx + q.cx) % q.cx);
            q.i1[size_t(x)] = (q.i0[size_t(x)] + 1) % q.cx;
            // Smoothstep, 3t² − 2t³, gives the weight of the right-hand column.
            q.fx[size_t(x)] = float(t * t * (3 - 2 * t));
        }
        // The weighted sums of the octaves' lows and highs bound the summed noise.
        low += weight * q.low, high += weight * q.high;
        // Weights fall geometrically: roughness 50 gives 1, 0.5, 0.25, ….
        weight *= roughness;
    }
    // An empty range, such as a lattice of equal values, gives scale 0, so every pixel takes the
    // first colour.
    const float scale = high > low ? 1.0f / (high - low) : 0.0f;
    const Paint from = PaintOf(c.colour[0]), to = PaintOf(c.colour[1]);
    struct RowTerms {
        const float *r0, *r1;
        float fy;
    };
    // The row pointers and vertical weight depend only on y, so each octave works them out once
    // per row.
    std::vector<RowTerms> rows(oct.size());
    for (int32_t y = 0; y < p.height; ++y) {
        for (size_t o = 0; o < oct.size(); ++o) {
            const Octave& q = oct[o];
            const double v = (y + 0.5) * q.cy / p.height - 0.5;
            const double f = std::floor(v), t = v - f;
            const int32_t j0 = int32_t((int64_t(f) % q.cy + q.cy) % q.cy), j1 = (j0 + 1) % q.cy;
            rows[o] = {&q.lattice[size_t(j0) * size_t(q.cx)], &q.lattice[size_t(j1) * size_t(q.cx)],
                       float(t * t * (3 - 2 * t))};
        }
        uint8_t* out = p.row(y);
        for (int32_t x = 0; x < p.width; ++x) {
            float sum = 0;
            for (size_t o = 0; o < oct.size(); ++o) {
                const Octave& q = oct[o];
                const RowTerms& rt = rows[o];
                const size_t a = size_t(q.i0[size_t(x)]), b = size_t(q.i1[size_t(x)]);
                const float fx = q.fx[size_t(x)];
                const float top = rt.r0[a] + (rt.r0[b] - rt.r0[a]) * fx, bottom = rt.r1[a] + (rt.r1[b] - rt.r1[a]) * fx;
                float n = top + (bottom - top) * rt.fy;
                if (c.choice == Ridged) n = 1 - std::fabs(2 * n - 1);
                sum += q.weight * n;
            }
            float t = std::clamp((sum - low) * scale, 0.0f, 1.0f);
            // Bands run t through a cosine with five light-to-dark cycles over 0..1.
            if (c.choice == Bands) t = 0.5f - 0.5f * std::cos(t * 10.0f * 3.14159265f);
            Over(out + size_t(x) * 4, Mix(from, to, t), 1);
        }
    }
}

// The colour channels, or with `alphaOnly` the alpha, stretched so that `low` becomes 0 and
// `high` 255 (reversed when low is above high).
void Levels(BytePicture p, int32_t low, int32_t high, bool alphaOnly) {
    uint8_t table[256];
    // One lookup table serves every pixel: low 64 and high 192 map 64 to 0, 128 to 128 and 192 to
    // 255, clamping outside. With low above high the slope is negative, which reverses the
    // picture.
    for (int32_t v = 0; v < 256; ++v) table[v] = ByteOf(float(v - low) * 255.0f / float(high - low));
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* px = p.row(y);
        for (int32_t x = 0; x < p.width; ++x, px += 4) {
            if (alphaOnly) {
                px[3] = table[px[3]];
            } else {
                px[0] = table[px[0]], px[1] = table[px[1]], px[2] = table[px[2]];
            }
        }
    }
}

// The picture shrunk to one nx-th by one ny-th and repeated across it.
void Tile(BytePicture p, int32_t nx, int32_t ny) {
    if (nx == 1 && ny == 1) return;
    // Tile sizes are rounded and at least 1: a width of 100 split 3 across gives 33, so the fourth
    // tile shows only 1 column.
    const int32_t tw = std::max(1, int32_t(std::lround(double(p.width) / nx)));
    const int32_t th = std::max(1, int32_t(std::lround(double(p.height) / ny)));
    std::vector<uint8_t> small(size_t(tw) * size_t(th) * 4);
    // The picture is first shrunk by area averaging into a separate buffer, so writing the tiles
    // back cannot disturb what is being read.
    cv::resize(ViewOf(ConstBytePicture(p)), ViewOf(BytePicture::packed(small.data(), tw, th, 4)), cv::Size(tw, th), 0,
               0, cv::INTER_AREA);
    for (int32_t y = 0; y < p.height; ++y) {
        // y % th repeats the small picture's rows down the picture, and the loop below repeats
        // them across.
        const uint8_t* from = &small[size_t(y % th) * size_t(tw) * 4];
        for (int32_t x = 0; x < p.width; x += tw)
            std::memcpy(PixelAt(p, x, y), from, size_t(std::min(tw, p.width - x)) * 4);
    }
}

// A Gaussian blur that wraps around the edges (so a tiling picture stays seamless), on
// premultiplied colour so that transparent pixels do not darken their neighbours.
void Blur(BytePicture p, int32_t radius) {
    if (radius <= 0) return;
    cv::Mat pre(p.height, p.width, CV_8UC4);
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* s = p.row(y);
        uint8_t* d = pre.ptr<uint8_t>(y);
        for (int32_t x = 0; x < p.width * 4; x += 4) {
            const uint32_t a = s[x + 3];
            // Premultiplies with rounding, so a transparent pixel contributes no colour to the
            // blur.
            d[x] = uint8_t((s[x] * a + 127) / 255), d[x + 1] = uint8_t((s[x + 1] * a + 127) / 255);
            d[x + 2] = uint8_t((s[x + 2] * a + 127) / 255), d[x + 3] = uint8_t(a);
        }
    }
    // The wrapped border is capped at the picture's size; any reach beyond it falls to
    // GaussianBlur's BORDER_REFLECT.
    const int32_t bx = std::min(radius, p.width), by = std::min(radius, p.height);
    cv::Mat padded, blurred;
    cv::copyMakeBorder(pre, padded, by, by, bx, bx, cv::BORDER_WRAP);
    // The kernel spans 2·radius + 1 pixels with sigma radius / 2.
    cv::GaussianBlur(padded, blurred, cv::Size(2 * radius + 1, 2 * radius + 1), radius / 2.0, radius / 2.0,
                     cv::BORDER_REFLECT);
    for (int32_t y = 0; y < p.height; ++y) {
        // Skips the border to read back only the picture's own area.
        const uint8_t* s = blurred.ptr<uint8_t>(y + by) + size_t(bx) * 4;
        uint8_t* d = p.row(y);
        for (int32_t x = 0; x < p.width * 4; x += 4) {
            const uint32_t a = s[x + 3];
            for (int k = 0; k < 3; ++k)
                d[x + k] = a ? uint8_t(std::min<uint32_t>(255, (s[x + k] * 255 + a / 2) / a)) : 0;
            d[x + 3] = uint8_t(a);
        }
    }
}

// Separable blend modes on channels in 0..1; Normal, the default, returns the source unchanged.
float BlendChannel(int32_t mode, float b, float s) {  // backdrop and source, 0..1
    switch (mode) {
    case Multiply: return b * s;
    case Screen: return b + s - b * s;
    // Overlay depends on the backdrop: it multiplies dark backdrops and screens light ones.
    case Overlay: return b <= 0.5f ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
    case Darken: return std::min(b, s);
    case Lighten: return std::max(b, s);
    case Add: return std::min(1.0f, b + s);
    case Subtract: return std::max(0.0f, b - s);
    case Difference: return std::fabs(b - s);
    default: return s;
    }
}

// Lays the layer `top` onto `under` (both of one shape) by a blend mode at an opacity: the
// mode's colour where both have paint, the layer's own colour where the one under is
// transparent.
void BlendLayers(BytePicture under, ConstBytePicture top, int32_t mode, float opacity) {
    for (int32_t y = 0; y < under.height; ++y) {
        const uint8_t* s = top.row(y);
        uint8_t* d = under.row(y);
        for (int32_t x = 0; x < under.width; ++x, s += 4, d += 4) {
            // Opacity scales the layer's alpha, so opacity 0 leaves the pixel untouched.
            const float as = float(s[3]) / 255.0f * opacity;
            if (as <= 0) continue;
            const float ab = float(d[3]) / 255.0f, ao = as + ab * (1 - as);
            for (int k = 0; k < 3; ++k) {
                const float cs = float(s[k]) / 255.0f, cb = float(d[k]) / 255.0f;
                // The backdrop's alpha weighs the mode's result against the layer's own colour, so
                // over a transparent backdrop the layer keeps its colour.
                const float mixed = (1 - ab) * cs + ab * BlendChannel(mode, cb, cs);
                // Composited like Over: opaque 0.5 grey multiplied onto opaque 0.5 grey gives
                // 0.25, which is 64.
                d[k] = ByteOf((as * mixed + (1 - as) * ab * cb) / ao * 255.0f);
            }
            d[3] = ByteOf(ao * 255.0f);
        }
    }
}

// Returns false when the effect cannot be added or execute fails; the result of each set is not
// checked.
bool RunEffect(BytePicture p, const ScriptCommand& c) {
    ScriptRun run;
    if (!run.add(c.effect)) return false;
    for (const auto& [slot, value] : c.slots) run.set(slot, value);
    return run.execute(p);
}

}  // namespace

bool RenderScript(const Script& script, BytePicture rgba) {
    const int32_t width = rgba.width, height = rgba.height;
    // The buffer must match the script's size and have 4 channels, and the pixel limit is checked
    // again here.
    if (!rgba.data || rgba.channels != 4 || width != script.width || height != script.height || width <= 0 ||
        height <= 0 || int64_t(width) * height > kMaxScriptPixels)
        return false;
    OpenCvSingleThreaded();
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Clears row by row using row(), so only each row's width × 4 bytes are written.
    for (int32_t y = 0; y < height; ++y) std::memset(rgba.row(y), 0, size_t(width) * 4);
    try {
        // The picture itself is the bottom layer; `layer` opens one above it, in packed rows.
        std::vector<std::vector<uint8_t>> layers;
        auto current = [&] {
            // The top of the stack: the caller's picture when no layer is open, otherwise the
            // newest layer in packed rows.
            return layers.empty() ? rgba : BytePicture::packed(layers.back().data(), width, height, 4);
        };
        using K = ScriptCommandKind;
        for (const ScriptCommand& c : script.commands) {
            // p is taken before the command runs; blend calls current() again after the pop to
            // reach the layer below.
            const BytePicture p = current();
            switch (c.kind) {
            case K::Fill: {
                // Fill copies the colour outright, replacing alpha as well, unlike the drawing
                // commands, which lay paint over.
                const uint8_t v[4] = {c.colour[0].r, c.colour[0].g, c.colour[0].b, c.colour[0].a};
                for (int32_t y = 0; y < height; ++y) {
                    uint8_t* px = p.row(y);
                    for (int32_t x = 0; x < width; ++x, px += 4) std::memcpy(px, v, 4);
                }
                break;
            }
            case K::Linear:
            case K::Radial: DrawGradient(p, c); break;
            case K::Noise: DrawNoise(p, c); break;
            case K::Rect: DrawRect(p, c); break;
            case K::Ellipse: DrawEllipse(p, c); break;
            case K::Tile: Tile(p, int32_t(c.number[0]), int32_t(c.number[1])); break;
            case K::Blur: Blur(p, int32_t(c.number[0])); break;
            case K::Levels: Levels(p, int32_t(c.number[0]), int32_t(c.number[1]), c.choice == 1); break;
            case K::Layer:
                if (int32_t(layers.size()) == kMaxScriptLayers) return false;
                // A new layer starts fully transparent.
                layers.emplace_back(bytes, uint8_t(0));
                break;
            case K::Blend: {
                if (layers.empty()) return false;
                // The top layer is moved out before the pop, so its buffer lives through the
                // blend.
                const std::vector<uint8_t> top = std::move(layers.back());
                layers.pop_back();
                BlendLayers(current(), ConstBytePicture::packed(top.data(), width, height, 4), c.choice,
                            float(c.number[0] * 0.01));
                break;
            }
            case K::Effect:
                if (!RunEffect(p, c)) return false;
                break;
            }
        }
        // True only when every layer has been blended back down.
        return layers.empty();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const cv::Exception&) {
        return false;
    }
}

bool RenderScriptFile(const char* path, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
    Script script;
    ScriptError error;
    if (!LoadScriptFile(path, script, error)) return false;
    try {
        // rgba is resized before rendering, so it changes even when rendering then fails; width
        // and height are set only on success.
        rgba.assign(size_t(script.width) * size_t(script.height) * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!RenderScript(script, BytePicture::packed(rgba.data(), script.width, script.height, 4))) return false;
    width = script.width, height = script.height;
    return true;
}

}  // namespace calv
