// Paint scripts: the text files a Lua filter writes through its paint_ functions, read and
// played back with the engine's brush. docs/paint-scripts.md describes the format and what
// every record means.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calv::paint {

enum class Op {
    DrawStart,        // x y layer: a stroke begins at (x, y)
    SmoothPlot,       // x y pressure begin end: a point of the stroke, or its opening or closing mark
    DrawStop,         // flag: the stroke ends
    SelectBrush,      // kind variant mixMode
    SetBrushSize,     // side in pixels
    SetBrushDensity,  // 0..1
    SetBrushOpacity,  // 0..1
    SetColour,         // r g b, 0..255
    SetColourBanks,    // bankMode, then four bank colours r g b, 0..255
    Line,             // x1 y1 x2 y2
    Spline,           // x0 y0 x1 y1 x2 y2 x3 y3: a cubic Bezier curve
    Dab,              // x y pressure
    Filter,           // effect, randomValue, six sliders, two options, six flags, r g b, path
    End,              // the script's last record
};

struct Record {
    Op op;
    int line;                     // 1-based line of the keyword
    std::vector<double> numbers;  // the values in order (a Filter's effect name and path excluded)
    std::string effectName;       // Filter: the effect by name, empty when given by number
    std::string path;             // Filter: the path handed to the effect (may be empty)
};

struct Script {
    bool isPaintScript = false;  // the first line is the format mark
    int32_t seed = 0;
    std::vector<Record> records;
    std::vector<std::string> problems;  // "line N: what was wrong", in file order
};

// Reads the text of a paint script. Lines end in CR LF or LF. A record with an unknown
// keyword, a value that is not a finite number, or too few lines before the file ends is
// reported with its line number and left out; reading goes on with the next keyword. Never
// fails on any input.
Script ParsePaintScript(std::string_view text);

// The canvas a player paints on: width x height, one opaque white layer (slot 1), the
// effect services started. False when the engine could not make it.
bool CreatePlayerCanvas(int32_t width, int32_t height);

// The largest brush side the player's canvas supports.
constexpr int32_t kPlayerMaxBrush = 256;

// Plays a paint script onto the width x height canvas CreatePlayerCanvas made. Returns the
// problems found reading and playing it ("line N: ..."), in line order; empty when every
// record played.
std::vector<std::string> PlayPaintScript(std::string_view text, int32_t width, int32_t height);

// The engine's effects in the order a Filter record numbers them (1-based).
std::vector<std::string> EffectNames();

}  // namespace calv::paint
