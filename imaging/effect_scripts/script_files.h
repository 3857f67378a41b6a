// Script files: a small text format that describes a picture (patterns, backgrounds,
// textures, grit, brush tips, displacement maps) as a size and a list of drawing commands.
// docs/script-files.md gives the grammar. A file is read whole and checked strictly before
// anything is drawn: a file that breaks any rule is "not a script", and the error says where.
// Rendering fills a caller-allocated RGBA32 picture (engine byte order, a view of four
// channels whose rows may lie further apart than a row is long) of the size the file's
// header gives.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture_view.h"

namespace calv {

// What a script may be: checked while reading, so that rendering is bounded in memory and time.
constexpr std::size_t kMaxScriptFileBytes = 64 * 1024;
constexpr std::size_t kMaxScriptLineLength = 256;
constexpr int32_t kMaxScriptCommands = 256;
constexpr int32_t kMaxScriptSide = 4096;
constexpr int64_t kMaxScriptPixels = 4096 * 1024;
constexpr int32_t kMaxScriptLayers = 4;  // layers above the picture itself
// Per-pixel steps of all commands together (a noise octave, a blur pass, ... each one step a pixel).
constexpr int64_t kMaxScriptWork = int64_t(1) << 26;

// Where a file broke the rules: line and column count from 1 (0 when the whole file is at fault).
struct ScriptError {
    int32_t line = 0, column = 0;
    std::string message;
    // "line 3, column 7: unknown command "fil"" - the text a host shows.
    std::string text() const;
};

enum class ScriptCommandKind { Fill, Linear, Radial, Noise, Rect, Ellipse, Tile, Blur, Levels, Layer, Blend, Effect };

struct ScriptColour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// One command as read: its numbers in the order the grammar gives them, its colours, and
// a word's choice (gradient spread, noise kind, blend mode) as an index.
struct ScriptCommand {
    ScriptCommandKind kind = ScriptCommandKind::Fill;
    double number[6] = {};
    ScriptColour colour[2];
    int32_t choice = 0;
    int32_t line = 0;
    // effect: the number and its slots 3..19 (slot, value), each slot at most once.
    int32_t effect = 0;
    std::vector<std::pair<int32_t, int32_t>> slots;
};

struct Script {
    int32_t width = 0, height = 0;
    std::vector<ScriptCommand> commands;
};

// Reads a script from text; false (and `error` filled) when the text is not a script.
bool ParseScript(std::string_view text, Script& script, ScriptError& error);
// Reads a script file (at most kMaxScriptFileBytes are read); false when the file cannot be
// read or is not a script.
bool LoadScriptFile(const char* path, Script& script, ScriptError& error);

// Renders into `rgba`, which must be script.width x script.height of four channels. False
// when the shape does not match, a command cannot run (a numbered effect that fails, memory)
// - the picture's contents are then unspecified. The bytes between rows are left alone.
bool RenderScript(const Script& script, BytePicture rgba);

// Loads and renders a file in one go into `rgba` (resized to width x height x 4).
bool RenderScriptFile(const char* path, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);

}  // namespace calv
