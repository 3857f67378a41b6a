// Hostile calls: every export the public header declares is called with each argument in
// turn replaced by a bad value, the others at sane defaults, from three engine states (no
// canvas yet; a small painted canvas; after the canvas was deleted). Each call runs in its
// own process, forked from the prepared state, under a time limit; afterwards the child
// checks that the engine still works and that the painted layers are intact.
//
// The list of exports and their signatures is read from the header at run time and the
// calls are made through libffi, so an export is covered the day it is declared.
//
// Host buffers. Every buffer argument gets exactly the bytes the call describes, placed so
// that it ends at an inaccessible page: a byte read or written past what the call describes
// faults. What a call describes comes from one table (kHostBuffers) for the exports whose
// buffer size the caller gives (strides, sides, counts, capacities); every other buffer is
// canvas-sized, at most 8 bytes a pixel. A description the engine must refuse (a side below
// 1 or above the canvas limit, a stride below a row, negative or odd for 16-bit pixels, a
// count out of range, a buffer past the largest the engine handles) gets a buffer of no
// bytes at all: what is refused must not be touched.
//
// The caller's contract (never exercised): a non-null buffer smaller than its description.
// The hostile pointer value "small" (16 bytes before the inaccessible page) is tried only
// where the description needs no more than that, which is where no canvas exists or the
// description is refused; a valid description larger than the test lends (64 MB: a byte
// count or capacity the caller gives); freeing a block the engine did not allocate
// (CVX_Free); result pointers (int32_t*) too small for their int.
//
// What "intact" means after a call: in the painted state, exports that only read the layers
// (read-backs, picks, file writers, host-buffer converters and fills, the renderer) must
// leave layers 0..3 byte-identical; every other export may change pixels, so the layers
// need only stay readable. In every state the renderer must still run; after the canvas was
// deleted, a fresh canvas must still be made, given a background and read back.
//
// Usage: calvcore_hostile <libcalvcore.so> <calvcore.h> [--jobs N] [--shards N] [--timeout S]
//                         [--only NAME] [--state none|painted|deleted] [--list]
// --jobs runs that many processes at once; --shards splits each state's exports over that
// many processes, each preparing the state itself.
#include <dlfcn.h>
#include <fcntl.h>
#include <ffi.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/calvcore.h"

// Sanitizer reports end the child at once; a small quarantine keeps forking cheap.
extern "C" const char* __asan_default_options() {
    // Leak checks are off since every child ends with _exit. Halting at the first error with
    // abort_on_error off makes the child exit with the sanitizer's nonzero code, which the runner
    // reports as a crash by exit code. Short allocation stacks keep reports quick.
    return "detect_leaks=0:halt_on_error=1:abort_on_error=0:quarantine_size_mb=16:malloc_context_size=5";
}
// UBSan also stops at the first error; its "runtime error:" line is the first key firstReportLine
// looks for.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

// ---- The engine's limits, as the vocabulary of host buffers states them ---------------

constexpr int64_t kMaxSide = 10000;
// The largest canvas: 10000 x 10000 pixels.
constexpr int64_t kMaxPixels = kMaxSide * kMaxSide;
// At 8 bytes a pixel that is 800,000,000 bytes, the most any buffer description may ask for;
// LimitBytes refuses more.
constexpr int64_t kMaxHostBytes = kMaxPixels * 8;

// ---- The header ------------------------------------------------------------------------

enum class Kind { Int, IntPtr, Float, Double, Text, Buffer, Result, Handle, Callback };

// One argument as the header names it. type is the squeezed text, such as const uint8_t*, and kind
// decides which bad values it gets and how it is passed.
struct Param {
    std::string type, name;
    Kind kind;
    int align = 1;  // for buffers: 2 for 16-bit pixels
};

// One declared export: its result type, its arguments, the address dlsym found and the libffi call
// description. cif keeps a pointer into argTypes, so argTypes must not change after main prepares
// it.
struct Export {
    std::string name, result;
    std::vector<Param> params;
    void* fn = nullptr;
    ffi_cif cif{};
    std::vector<ffi_type*> argTypes;
};

// Normalises a declaration's spacing so types compare as plain strings: runs of whitespace become
// one space and every star is written as "* ". For example "const  uint8_t *  src" becomes "const
// uint8_t* src".
std::string Squeeze(std::string s) {
    s = std::regex_replace(s, std::regex(R"(\s+)"), " ");
    s = std::regex_replace(s, std::regex(R"(\s*\*\s*)"), "* ");
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// Sorts an argument into a Kind by its exact type text, and by its name for the void* arguments
// that are handles. A type with no rule ends the program with status 2, so a new argument type
// cannot go untested.
Kind KindOf(const std::string& type, const std::string& name, int& align) {
    align = 1;
    if (type == "int32_t" || type == "uint32_t") return Kind::Int;
    if (type == "intptr_t") return Kind::IntPtr;
    if (type == "float") return Kind::Float;
    if (type == "double") return Kind::Double;
    if (type == "const char*") return Kind::Text;
    if (type == "int32_t*") return Kind::Result;
    if (type == "CVX_MessageCallback") return Kind::Callback;  // a host function: null is the only bad value to try
    // Only void* arguments with these three names are handles; every other void* is a buffer.
    if (type == "void*" && (name == "hostWindow" || name == "window" || name == "block")) return Kind::Handle;
    if (type == "uint16_t*" || type == "const uint16_t*") {
        align = 2;
        return Kind::Buffer;
    }
    if (type == "uint8_t*" || type == "const uint8_t*" || type == "void*" || type == "const void*") {
        // void buffers get align 2, the same rounding as 16-bit pixels.
        align = type.find("void") != std::string::npos ? 2 : 1;
        return Kind::Buffer;
    }
    std::fprintf(stderr, "hostile: no values for argument type '%s %s'\n", type.c_str(), name.c_str());
    std::exit(2);
}

// The libffi type of a result or argument; intptr_t goes as a 64-bit signed value, matching the
// int64_t Value::i handed for it.
ffi_type* FfiTypeOf(const std::string& type) {
    if (type == "void") return &ffi_type_void;
    if (type == "int32_t") return &ffi_type_sint32;
    if (type == "uint32_t") return &ffi_type_uint32;
    if (type == "intptr_t") return &ffi_type_sint64;
    if (type == "float") return &ffi_type_float;
    if (type == "double") return &ffi_type_double;
    // Any pointer type, const char* and int32_t* included, is passed as a pointer.
    if (!type.empty() && type.back() == '*') return &ffi_type_pointer;
    if (type == "CVX_MessageCallback") return &ffi_type_pointer;
    std::fprintf(stderr, "hostile: cannot call with type '%s'\n", type.c_str());
    std::exit(2);
}

// Finds every CALV_API declaration that starts a line, has a parenthesised argument list and ends
// in a semicolon, then splits its arguments on commas. The argument list may span lines; the
// result type may not.
std::vector<Export> ReadHeader(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    // Block comments are removed first, and a newline is put in front so that a declaration on the
    // header's first line still matches the pattern's leading newline.
    std::string text = "\n" + std::regex_replace(ss.str(), std::regex(R"(/\*[\s\S]*?\*/)"), " ");
    std::vector<Export> out;
    // Group 1 is the result type, group 2 the export's name and group 3 the raw argument list.
    const std::regex decl(R"(\nCALV_API ([^;()\n]*?)\s*\b([A-Za-z_]\w*)\s*\(([^)]*)\)\s*;)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), decl); it != std::sregex_iterator(); ++it) {
        Export e;
        e.result = Squeeze((*it)[1]);
        e.name = (*it)[2];
        std::stringstream list((*it)[3].str());
        std::string item;
        while (std::getline(list, item, ',')) {
            item = Squeeze(item);
            // An argument list of just void, or an empty one, adds no parameter.
            if (item == "void" || item.empty()) continue;
            std::smatch m;
            // The last identifier is the name and everything before it the type; an argument
            // written without a name takes its type as the name with an empty type, which KindOf
            // then refuses.
            if (!std::regex_match(item, m, std::regex(R"((.*?)\s*\b([A-Za-z_]\w*))"))) {
                std::fprintf(stderr, "hostile: cannot read argument '%s' of %s\n", item.c_str(), e.name.c_str());
                std::exit(2);
            }
            // Kind::Int is only a placeholder until KindOf sets the real kind.
            Param p{Squeeze(m[1]), m[2], Kind::Int};
            p.kind = KindOf(p.type, p.name, p.align);
            e.params.push_back(p);
        }
        out.push_back(std::move(e));
    }
    return out;
}

// ---- Values ------------------------------------------------------------------------------

struct Value {
    // The integer for Int and IntPtr arguments; Int arguments are narrowed into i32 just before
    // the call.
    int64_t i = 0;
    int32_t i32 = 0;
    // Float arguments are stored in d and narrowed into f just before the call.
    float f = 0;
    double d = 0;
    // The pointer for text, buffer, handle and result arguments; buffers are placed into it per
    // call.
    void* p = nullptr;
    // What the value is called in a failure report.
    std::string label;
    bool small = false;  // the 16-byte buffer, for Buffer and Handle arguments
};

// ASCII lowercase, so argument names match the default table whatever their case.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The painted canvas.
constexpr int32_t W = 48, H = 32;
// The slots whose pixels the painted state records and checks.
constexpr int32_t kPaintedSlots[] = {0, 1, 2, 3};

// Paths for text arguments, all under the unit's own directory: the input, the output, and the bad
// paths of ValuesFor.
struct Texts {
    std::string dir, in, out, longText, missing, unreadable, subdir, garbagePng, garbageBmp, garbageTif;
};

// A sane integer for an argument, looked up by export first and then by lowercased argument name;
// names with no rule get 1. For example dstStride becomes dststride and gets W * 8 = 384, a row of
// the painted canvas at 8 bytes a pixel, wide enough for every pixel size the buffer table uses.
int64_t DefaultInt(const std::string& exportName, const std::string& nameIn) {
    const std::string n = Lower(nameIn);
    static const std::map<std::string, int64_t> byName = {
        {"width", W},       {"height", H},         {"maxwidth", W},     {"maxheight", H},
        {"x", 4},           {"y", 4},              {"x0", 2},           {"y0", 2},
        {"x1", 20},         {"y1", 12},            {"row", 3},          {"stride", W * 8},
        {"srcstride", W * 8}, {"dststride", W * 8}, {"bufferstride", W * 8}, {"srcrowpixels", W},
        {"count", W},       {"datalength", 64},    {"dstcapacity", W * H * 4 + 256},
        {"slot", 2},        {"layer", 2},          {"source", 2},       {"target", 3},
        {"from", 2},        {"to", 3},             {"a", 2},            {"b", 3},
        {"maxbrushsize", 32}, {"size", 8},         {"scale", 1},        {"levels", 10},
        {"megabytes", 64},  {"amount", 100},       {"opacitypercent", 50}, {"percent", 50},
        {"tolerance", 20},  {"dpi", 72},           {"seed", 7},         {"kind", 32},
        {"reserved", 0},    {"randomvalue", 1},    {"value", 128},      {"level", 2},
        {"textureargument", W}, {"mode", 1},
    };
    // Per-export rules come first and cover every integer argument of that export; for CVX_Memcpy
    // this makes count 64, and so two 64-byte buffers.
    if (exportName == "CVX_ReduceUndo") return 1;
    if (exportName == "CVX_Memcpy") return 64;
    // Any argument name starting with slider gets 500; names starting with option or spare get 0.
    if (n.rfind("slider", 0) == 0) return 500;
    if (n.rfind("option", 0) == 0 || n.rfind("spare", 0) == 0) return 0;
    if (auto it = byName.find(n); it != byName.end()) return it->second;
    return 1;
}

// A sane text for an argument: fixed words for text, extension, blend, mode and effect names, and
// paths into the unit's directory. Names with no rule get an empty string.
std::string DefaultText(const Texts& t, const std::string& exportName, const std::string& nameIn) {
    const std::string n = Lower(nameIn);
    if (n == "text") return "hostile";
    if (n == "extension") return ".png";
    if (n == "blendname" || n == "modename") return "Normal";
    if (n == "effectname") return "Vignette";
    if (n == "source") return t.in;
    if (n == "destination") return t.out;
    if (n == "path") {
        if (exportName == "CVX_SetStartDir") return t.dir;
        if (exportName == "CVX_IPLImageProcess") return "";
        // Writers and savers get the output path, so they never overwrite the input picture the
        // readers use.
        if (exportName.find("Write") != std::string::npos || exportName.find("Save") != std::string::npos)
            return t.out;
        // Any other path argument reads the PNG that PaintStroke wrote.
        return t.in;
    }
    return "";
}

// ---- What each host buffer holds ------------------------------------------------------

// Bytes a buffer argument must hold; nullopt when the engine must refuse the description.
using Need = std::optional<int64_t>;

// Declared ahead so that Describe can take a Call.
struct Call;
using Needs = std::map<std::string, Need>;  // by argument name
using Describe = std::function<Needs(const Call&)>;

// What the calls of one state may assume: the canvas, transfer-image and view sizes (0 where none
// exists), whether the state is painted or deleted, and each painted slot's pixel hash for the
// read-only check.
struct StateInfo {
    const char* name = "";
    int32_t canvasW = 0, canvasH = 0;  // 0 without a canvas
    // The size of the image CVX_ReadFromFile left for the GetNew exports; 0 in the state without a
    // canvas.
    int32_t transferW = 0, transferH = 0;
    int32_t viewW = 0, viewH = 0;
    bool painted = false, deleted = false;
    std::map<int32_t, uint64_t> layerSums;
};

// One call as the buffer table sees it: its export, the argument values as they will be passed,
// and the state. W and H are initialised from s, which is why s is declared before them.
struct Call {
    const Export& e;
    const std::vector<Value>& values;
    const StateInfo& s;
    int64_t W = s.canvasW, H = s.canvasH;
    // The integer value of the named argument; a name the export lacks ends the program with
    // status 2, so a table entry cannot silently read the wrong argument.
    int64_t i(const char* name) const {
        for (std::size_t k = 0; k < e.params.size(); ++k)
            if (e.params[k].name == name) return values[k].i;
        std::fprintf(stderr, "hostile: %s has no argument %s\n", e.name.c_str(), name);
        std::exit(2);
    }
};

// Refuses any byte count over kMaxHostBytes.
Need LimitBytes(int64_t bytes) { return bytes <= kMaxHostBytes ? Need(bytes) : std::nullopt; }

// Rows `stride` bytes apart of w x h pixels of `bpp` bytes.
Need Rows(int64_t stride, int64_t w, int64_t h, int64_t bpp, int64_t align = 1) {
    // Either side below 1 or above 10000 is refused.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    // A stride shorter than a row, or not a multiple of align (2 for 16-bit pixels), is refused; a
    // negative stride falls under the first test.
    if (stride < w * bpp || stride % align) return std::nullopt;
    // The last row needs only its own pixels, not a whole stride: stride 384, width 48, height 32
    // and 3 bytes a pixel need 384 x 31 + 144 = 12048 bytes.
    return LimitBytes(stride * (h - 1) + w * bpp);
}
// Rows with no padding between them.
Need Packed(int64_t w, int64_t h, int64_t bpp) { return Rows(w * bpp, w, h, bpp); }
// A pixel count from 1 to 10000 x 10000, at bpp bytes each.
Need Pixels(int64_t count, int64_t bpp) {
    if (count < 1 || count > kMaxPixels) return std::nullopt;
    return count * bpp;
}
// A byte count the caller gives: any positive one is the caller's to back.
Need AsBytes(int64_t count) { return count < 1 ? std::nullopt : Need(count); }
// The rectangle at (x, y) of an image whose rows are rowPixels RGBA64 pixels.
Need RectInRows(int64_t x, int64_t y, int64_t w, int64_t h, int64_t rowPixels) {
    // The origin must not be negative, the row may be at most 10000 pixels, and the rectangle must
    // end within the row and within 10000 rows.
    if (x < 0 || y < 0 || rowPixels > kMaxSide || x + w > rowPixels || y + h > kMaxSide) return std::nullopt;
    // Reuses the side and stride checks; the stride rowPixels x 8 could only fail them for a
    // rectangle wider than the row, which is ruled out above.
    if (!Rows(rowPixels * 8, w, h, 8)) return std::nullopt;
    // Bytes up to the rectangle's last pixel: x 2, y 1, width 3 and height 2 in rows of 10 pixels
    // end at pixel 1 x 10 + 5 of row offset, (2 - 1 + 1) x 10 + 5 = 25, so 200 bytes.
    return LimitBytes(((y + h - 1) * rowPixels + x + w) * 8);
}

// Exports whose buffers the caller sizes (by stride, sides, count or capacity), and those
// sized by something other than the canvas. Every other buffer is canvas-sized.
const std::map<std::string, Describe>& HostBuffers() {
    // Keyed by export name; each entry reads the call's own values, so a varied stride, side or
    // count changes what is lent. Entries may name only arguments the header declares, or Call::i
    // ends the program.
    static const std::map<std::string, Describe> table = {
        {"CVX_Memcpy", [](const Call& c) -> Needs {
             return {{"dst", AsBytes(c.i("count"))}, {"src", AsBytes(c.i("count"))}};
         }},
        {"CVX_LoadRGBA32Layer", [](const Call& c) -> Needs {
             // The caller's width, height and stride describe the source, at 4 bytes a pixel.
             return {{"src", Rows(c.i("srcStride"), c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_LoadRGBA32Into", [](const Call& c) -> Needs {
             return {{"src", Rows(c.i("srcStride"), c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_LoadRGBA32", [](const Call& c) -> Needs { return {{"src", Rows(c.i("srcStride"), c.W, c.H, 4)}}; }},
        {"CVX_LoadImageBrushFromRGBA32", [](const Call& c) -> Needs {
             return {{"pixels", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_LoadRGBA32LayerCompressed", [](const Call& c) -> Needs { return {{"data", AsBytes(c.i("dataLength"))}}; }},
        {"CVX_LoadRGB24", [](const Call& c) -> Needs { return {{"src", Rows(c.i("srcStride"), c.W, c.H, 3)}}; }},
        {"CVX_LoadRGB24ToAlpha", [](const Call& c) -> Needs { return {{"src", Rows(c.i("srcStride"), c.W, c.H, 3)}}; }},
        // A bitmap larger than the canvas is clipped: only the canvas's part is read.
        {"CVX_Load", [](const Call& c) {
             return Needs{{"src", Rows(c.i("srcStride"), std::min<int64_t>(c.i("width"), c.W),
                                                            std::min<int64_t>(c.i("height"), c.H), 3)}}; }},
        {"CVX_GetRGB24", [](const Call& c) -> Needs { return {{"dst", Rows(c.i("dstStride"), c.W, c.H, 3)}}; }},
        {"CVX_GetRGB24Layer", [](const Call& c) -> Needs { return {{"dst", Rows(c.i("dstStride"), c.W, c.H, 3)}}; }},
        {"CVX_GetRGB24FromAlpha", [](const Call& c) -> Needs {
             return {{"dst", Rows(c.i("dstStride"), c.W, c.H, 3)}};
         }},
        {"CVX_GetRGBA32Layer", [](const Call& c) -> Needs { return {{"dst", Rows(c.i("dstStride"), c.W, c.H, 4)}}; }},
        {"CVX_GetRGBA32", [](const Call& c) -> Needs { return {{"dst", Rows(c.i("dstStride"), c.W, c.H, 4)}}; }},
        {"CVX_GetRGBA64LayerRect", [](const Call& c) -> Needs {
             // 16-bit rows: the stride must also be even.
             return {{"dst", Rows(c.i("dstStride"), c.i("width"), c.i("height"), 8, 2)}};
         }},
        {"CVX_GetRGBA64Layer", [](const Call& c) -> Needs {
             return {{"dst", Rows(c.i("dstStride"), c.W, c.H, 8, 2)}};
         }},
        {"CVX_SetRGBA64Layer", [](const Call& c) -> Needs {
             return {{"src", Rows(c.i("srcStride"), c.W, c.H, 8, 2)}};
         }},
        {"CVX_GetRGBA32LayerCompressed", [](const Call& c) -> Needs { return {{"dst", AsBytes(c.i("dstCapacity"))}}; }},
        {"CVX_RGBA64RectToRGBA32", [](const Call& c) {
             // The source is a rectangle inside a wider RGBA64 image; the destination is packed to
             // the rectangle's size.
             return Needs{{"src", RectInRows(c.i("x"), c.i("y"), c.i("width"), c.i("height"), c.i("srcRowPixels"))},
                                                {"dst", Packed(c.i("width"), c.i("height"), 4)}}; }},
        {"CVX_RGBA64RectToRGBA24", [](const Call& c) {
             return Needs{{"src", RectInRows(c.i("x"), c.i("y"), c.i("width"), c.i("height"), c.i("srcRowPixels"))},
                                                {"dst", Packed(c.i("width"), c.i("height"), 3)}}; }},
        {"CVX_GetRGB24FromRGBA64Rect", [](const Call& c) {
             return Needs{{"dst", Rows(c.i("dstStride"), c.i("width"), c.i("height"), 3)},
                                                {"src", Rows(c.i("srcStride"), c.i("width"), c.i("height"), 8, 2)}}; }},
        {"CVX_GetRGB24FromRGBA64", [](const Call& c) {
             return Needs{{"dst", Rows(c.i("dstStride"), c.W, c.H, 3)},
                                                {"src", Rows(c.i("srcStride"), c.W, c.H, 8, 2)}}; }},
        {"CVX_GetRGBA32FromRGBA64Rect", [](const Call& c) {
             return Needs{{"dst", Rows(c.i("dstStride"), c.i("width"), c.i("height"), 4)},
                                                {"src", Rows(c.i("srcStride"), c.i("width"), c.i("height"), 8, 2)}}; }},
        {"CVX_GetRGBA32FromRGBA64", [](const Call& c) {
             return Needs{{"dst", Rows(c.i("dstStride"), c.i("width"), c.i("height"), 4)},
                                                {"src", Rows(c.i("srcStride"), c.i("width"), c.i("height"), 8, 2)}}; }},
        {"CVX_RGBToRGBA", [](const Call& c) -> Needs {
             // Converters size both sides from the caller's sides, 3 bytes a pixel for RGB and 4
             // for RGBA.
             return {{"dst", Packed(c.i("width"), c.i("height"), 4)}, {"src", Packed(c.i("width"), c.i("height"), 3)}};
         }},
        {"CVX_RGBAToRGB", [](const Call& c) -> Needs {
             return {{"dst", Packed(c.i("width"), c.i("height"), 3)}, {"src", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_RGBAlphaToRGB", [](const Call& c) -> Needs {
             return {{"dst", Packed(c.i("width"), c.i("height"), 3)}, {"src", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_RGBToRGBAlpha", [](const Call& c) -> Needs {
             return {{"dst", Packed(c.i("width"), c.i("height"), 4)}, {"src", Packed(c.i("width"), c.i("height"), 3)}};
         }},
        {"CVX_SetPixelRGB24", [](const Call& c) -> Needs { return {{"buffer", Rows(c.i("stride"), c.W, c.H, 3)}}; }},
        {"CVX_ClearRGBA64", [](const Call& c) -> Needs { return {{"buffer", Rows(c.i("stride"), c.W, c.H, 8, 2)}}; }},
        {"CVX_ClearRGBA32", [](const Call& c) -> Needs { return {{"buffer", Rows(c.i("stride"), c.W, c.H, 4)}}; }},
        {"CVX_ClearRGBA32Buf", [](const Call& c) -> Needs {
             return {{"buffer", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        // Below two pixels the compressors write one run of the first pixel.
        {"CVX_RLECompressRGBA64ToRGBA32", [](const Call& c) -> Needs {
             // A count of 0 or less is still described as one pixel, so the buffer is lent rather
             // than refused; dst allows 5 bytes for each pixel.
             const int64_t n = std::max<int64_t>(c.i("count"), 1);
             return {{"src", Pixels(n, 8)}, {"dst", Pixels(n, 5)}};
         }},
        {"CVX_RLEUncompressRGBA32ToRGBA64", [](const Call& c) -> Needs {
             return {{"src", Pixels(c.i("count"), 5)}, {"dst", Pixels(c.i("count"), 8)}};
         }},
        {"CVX_RLECompressG16ToG8", [](const Call& c) -> Needs {
             // The same one-pixel floor for the mask compressor, 2 bytes a pixel on each side.
             const int64_t n = std::max<int64_t>(c.i("count"), 1);
             return {{"src", Pixels(n, 2)}, {"dst", Pixels(n, 2)}};
         }},
        {"CVX_RLEUncompressG8ToG16", [](const Call& c) -> Needs {
             return {{"src", Pixels(c.i("count"), 2)}, {"dst", Pixels(c.i("count"), 2)}};
         }},
        {"CVX_GetRGBA32LayerLineRLE", [](const Call& c) -> Needs { return {{"dst", Pixels(c.W, 5)}}; }},
        {"CVX_PutRGBA32LayerLineRLE", [](const Call& c) -> Needs { return {{"src", Pixels(c.W, 5)}}; }},
        {"CVX_GetMaskLineRLE", [](const Call& c) -> Needs { return {{"dst", Pixels(c.W, 2)}}; }},
        {"CVX_PutMaskLineRLE", [](const Call& c) -> Needs { return {{"src", Pixels(c.W, 2)}}; }},
        {"CVX_MergeLayerIntoRect", [](const Call& c) -> Needs {
             // The rectangle buffer is packed 16-bit RGBA rows, width x 8 bytes apart.
             return {{"buffer", Rows(c.i("width") * 8, c.i("width"), c.i("height"), 8, 2)}};
         }},
        {"CVX_MergeRect", [](const Call& c) -> Needs {
             return {{"buffer", Rows(c.i("width") * 8, c.i("width"), c.i("height"), 8, 2)}};
         }},
        {"CVX_Render", [](const Call& c) {
             // The renderer writes at most the view, so the described rectangle is clipped to the
             // state's view size.
             return Needs{{"buffer", Rows(c.i("bufferStride"), std::min<int64_t>(c.i("width"), c.s.viewW),
                                                               std::min<int64_t>(c.i("height"), c.s.viewH), 3)}}; }},
        {"CVX_SaveMask", [](const Call& c) -> Needs { return {{"dst", Rows(c.i("stride"), c.W, c.H, 3)}}; }},
        {"CVX_LoadMask", [](const Call& c) -> Needs {
             return {{"src", Rows(c.i("stride"), c.i("width"), c.i("height"), 3)}};
         }},
        {"CVX_ApplyMaskToAlphaRect_RGBA32", [](const Call& c) {
             // x0..x1 and y0..y1 are inclusive: the defaults 2..20 and 2..12 give 19 x 11 pixels,
             // and with a 384-byte stride that is 384 x 10 + 76 = 3916 bytes.
             return Needs{{"buffer", Rows(c.i("stride"), c.i("x1") - c.i("x0") + 1, c.i("y1") - c.i("y0") + 1, 4)}}; }},
        {"CVX_AdjustRGBA32ByMaskAndTexture", [](const Call& c) -> Needs {
             return {{"picture", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_AdjustRGBA32RectByMaskAndTexture", [](const Call& c) -> Needs {
             return {{"picture", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_AdjustRGBA32PreFilter", [](const Call& c) -> Needs {
             return {{"picture", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_AdjustRGBA32PostFilter", [](const Call& c) -> Needs {
             return {{"picture", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_AdjustRGBA64PreFilter", [](const Call& c) -> Needs {
             return {{"picture", Packed(c.i("width"), c.i("height"), 8)}};
         }},
        {"CVX_AdjustRGBA64PostFilter", [](const Call& c) -> Needs {
             return {{"picture", Packed(c.i("width"), c.i("height"), 8)}};
         }},
        {"CVX_SetColorAlphaRGBABuf", [](const Call& c) -> Needs {
             return {{"picture", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_SetColorRGBABuf", [](const Call& c) -> Needs {
             return {{"picture", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_ReadFromFileRGB24", [](const Call& c) -> Needs {
             return {{"dst", Packed(c.i("width"), c.i("height"), 3)}};
         }},
        {"CVX_ReadFromFileRGBA32", [](const Call& c) -> Needs {
             return {{"dst", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_WriteToFileRGB24", [](const Call& c) -> Needs {
             return {{"pixels", Packed(c.i("width"), c.i("height"), 3)}};
         }},
        {"CVX_WriteToFileRGBA32", [](const Call& c) -> Needs {
             return {{"pixels", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_WriteAVI_RGB24", [](const Call& c) -> Needs {
             return {{"pixels", Packed(c.i("width"), c.i("height"), 3)}};
         }},
        {"CVX_BlurMoreBufferRGB24", [](const Call& c) -> Needs {
             return {{"buffer", Packed(c.i("width"), c.i("height"), 3)}};
         }},
        {"CVX_ProcessBuffer_HSLAdjust", [](const Call& c) -> Needs {
             return {{"buffer", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_ProcessBuffer_HSVAdjust", [](const Call& c) -> Needs {
             return {{"buffer", Packed(c.i("width"), c.i("height"), 4)}};
         }},
        {"CVX_GetNewRGBA32", [](const Call& c) -> Needs { return {{"dst", Packed(c.s.transferW, c.s.transferH, 4)}}; }},
        {"CVX_GetNewRGBA24", [](const Call& c) -> Needs { return {{"dst", Packed(c.s.transferW, c.s.transferH, 3)}}; }},
        {"CVX_GetResizedNewRGBA24", [](const Call& c) -> Needs {
             return {{"dst", Packed(c.i("width"), c.i("height"), 3)}};
         }},
        {"CVX_RGBA32ToClipboardRect", [](const Call& c) -> Needs {
             return {{"pixels", Packed(c.i("width"), c.i("height"), 4)}};
         }},
    };
    // Built once, on first use.
    return table;
}

// Exports where any non-null handle is the caller's contract.
const std::set<std::string> kOwnedHandles = {"CVX_Free"};

// Exports that only read the layers: after them, the painted layers must be byte-identical.
bool ReadsLayersOnly(const std::string& n) {
    // Prefixes of the exports counted as read-only; each is matched at the start of the name only.
    static const char* prefixes[] = {"CVX_Get",      "CVX_Is",        "CVX_Can",       "CVX_Find",
                                     "CVX_Write",    "CVX_SavePage",  "CVX_SaveMask",  "CVX_Make",
                                     "CVX_RLE",      "CVX_Read",      "CVX_RGB",       "CVX_MergeRect",
                                     "CVX_MergeLayerInto", "CVX_Render", "CVX_ClearRGBA", "CVX_Alloc",
                                     "BankAdrs",     "CVX_Memcpy"};
    // Only the exact name CVX_Merge; other names starting with CVX_Merge match only through the
    // two prefixes above.
    if (n == "CVX_Merge") return true;
    // The worker count changes who does the work, never the pixels.
    if (n == "CVX_SetWorkerCount") return true;
    for (const char* p : prefixes)
        if (n.rfind(p, 0) == 0) return true;
    return false;
}

// ---- Guarded memory ----------------------------------------------------------------------

// A zero-filled region committed lazily, followed by an inaccessible page.
struct GuardedRegion {
    uint8_t* base = nullptr;
    std::size_t size = 0;
    // Rounds bytes up to whole pages and maps one more page behind them, without reserving swap,
    // so a 64 MB region costs memory only where it is touched.
    void create(std::size_t bytes) {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        size = (bytes + page - 1) / page * page;
        void* p = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
        if (p == MAP_FAILED) {
            std::perror("hostile: mmap");
            std::exit(2);
        }
        base = static_cast<uint8_t*>(p);
        // The extra page becomes inaccessible, so any access one byte past size traps.
        mprotect(base + size, page, PROT_NONE);
    }
    // A pointer to the last bytes before the guard page, so a buffer placed here ends exactly at
    // it. endMinus(0) is the guard page itself, so a buffer lent no bytes traps on its first
    // access.
    uint8_t* endMinus(std::size_t bytes) const { return base + size - bytes; }
};

// The most a single buffer argument is lent; a larger valid description is skipped as the caller's
// contract.
constexpr std::size_t kLendable = 64u << 20;
// One region for each buffer or handle argument of a call, taken in argument order.
GuardedRegion gBuffers[4];
// Scratch space for the checks: the render and the layer read-backs.
GuardedRegion gCheck;
// A row of the widest canvas at 4 bytes a pixel; gCheck holds 2048 such rows.
constexpr int32_t kCheckStride = int32_t(kMaxSide) * 4;

// ---- The exports the checks and the states use -------------------------------------------

struct Api {
    // Direct, typed entry points for preparing states and checking; decltype of the header's
    // declarations keeps their signatures in step with it.
    decltype(&CVX_CreateImage) CreateImage;
    decltype(&CVX_DeleteImage) DeleteImage;
    decltype(&CVX_CreateLayer) CreateLayer;
    decltype(&CVX_SetLayerOptions) SetLayerOptions;
    decltype(&CVX_SetLayer) SetLayer;
    decltype(&CVX_LoadRGBA32Layer) LoadRGBA32Layer;
    decltype(&CVX_GetRGBA32Layer) GetRGBA32Layer;
    decltype(&CVX_SetViewSize) SetViewSize;
    decltype(&CVX_Render) Render;
    decltype(&CVX_SetSize) SetSize;
    decltype(&CVX_SetAlpha) SetAlpha;
    decltype(&CVX_SetTool) SetTool;
    decltype(&CVX_SetBrushShape) SetBrushShape;
    decltype(&CVX_DrawDabGrit) DrawDabGrit;
    decltype(&CVX_SaveUndoBuffer) SaveUndoBuffer;
    decltype(&CVX_CreatePaintLayer) CreatePaintLayer;
    decltype(&CVX_IPLAllocSrcBuffer32) IPLAllocSrcBuffer32;
    decltype(&CVX_IPLAllocDstBuffer32) IPLAllocDstBuffer32;
    decltype(&CVX_IPLAllocSrcBuffer24) IPLAllocSrcBuffer24;
    decltype(&CVX_IPLAllocDstBuffer24) IPLAllocDstBuffer24;
    decltype(&CVX_WriteToFileRGBA32) WriteToFileRGBA32;
    decltype(&CVX_ReadFromFile) ReadFromFile;
    decltype(&CVX_GetNewRGBAWidth) GetNewRGBAWidth;
    decltype(&CVX_GetNewRGBAHeight) GetNewRGBAHeight;
    decltype(&CVX_CreateTexture) CreateTexture;
    decltype(&CVX_SetStartDir) SetStartDir;
} api;

template <class F>
void bind(void* lib, F& slot, const char* name) {
    // Fills one Api slot from the library; a missing symbol ends the program with status 2.
    slot = reinterpret_cast<F>(dlsym(lib, name));
    if (!slot) {
        std::fprintf(stderr, "hostile: %s missing from the library\n", name);
        std::exit(2);
    }
}

void BindApi(void* lib) {
// Each name gets the CVX_ prefix, so BIND(Render) looks up CVX_Render.
#define BIND(n) bind(lib, api.n, "CVX_" #n)
    BIND(CreateImage); BIND(DeleteImage); BIND(CreateLayer); BIND(SetLayerOptions); BIND(SetLayer);
    BIND(LoadRGBA32Layer); BIND(GetRGBA32Layer); BIND(SetViewSize); BIND(Render); BIND(SetSize); BIND(SetAlpha);
    BIND(SetTool); BIND(SetBrushShape); BIND(DrawDabGrit); BIND(SaveUndoBuffer); BIND(CreatePaintLayer);
    BIND(IPLAllocSrcBuffer32); BIND(IPLAllocDstBuffer32); BIND(IPLAllocSrcBuffer24); BIND(IPLAllocDstBuffer24);
    BIND(WriteToFileRGBA32); BIND(ReadFromFile); BIND(GetNewRGBAWidth); BIND(GetNewRGBAHeight);
    BIND(CreateTexture); BIND(SetStartDir);
#undef BIND
}

// A hash of one layer, read back as packed RGBA32 into gCheck. Each byte is xored in and then
// multiplied by a large odd constant, so a change in any byte changes the sum.
uint64_t LayerSum(int32_t slot, int32_t w, int32_t h) {
    uint8_t* buf = gCheck.base;
    // A read-back that does not report h rows gives 0 instead of a hash.
    if (api.GetRGBA32Layer(buf, w * 4, slot) != h) return 0;
    uint64_t sum = 1469598103934665603ull;
    for (int64_t k = 0; k < int64_t(w) * h * 4; ++k) sum = (sum ^ buf[k]) * 1099511628211ull;
    return sum;
}

// ---- The three states ------------------------------------------------------------------

std::vector<uint8_t> SamplePicture(int32_t w, int32_t h, int seed) {
    // A deterministic RGBA picture that differs by seed: colour ramps in x and y, an xor pattern
    // in blue, and alpha between 128 and 255, so the layers partly show through one another.
    std::vector<uint8_t> p(std::size_t(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = &p[(std::size_t(y) * w + x) * 4];
            q[0] = uint8_t(x * 5 + seed * 40);
            q[1] = uint8_t(y * 7 + seed * 20);
            q[2] = uint8_t((x ^ y) * 3);
            q[3] = uint8_t(128 + (x + y + seed) % 128);
        }
    return p;
}

// Builds the painted state: a 48 x 32 canvas and view, and slots 0 to 3, with pictures in 0 and 3
// and a Multiply blend on 3. It adds a row of dabs on layer 2 saved as an undo step, a paint layer
// with dabs left unsaved, the IPL buffers, a 20 x 14 PNG written and read back, and a texture.
// Then it records the sizes and the hash of each painted slot.
void PaintStroke(const Texts& t, StateInfo& s) {
    // The start directory is set first, to the unit's directory.
    api.SetStartDir(t.dir.c_str());
    api.CreateImage(nullptr, W, H, 32, 0);
    api.SetViewSize(W, H);
    for (int32_t slot : kPaintedSlots) api.CreateLayer(slot, W, H);
    api.SetLayerOptions(1, 1, 0, 100, "Normal");
    api.SetLayerOptions(2, 1, 0, 100, "Normal");
    api.SetLayerOptions(3, 1, 0, 70, "Multiply");
    for (int32_t slot : {0, 3}) {
        const auto p = SamplePicture(W, H, slot);
        // Loads the whole W x H picture at the layer's origin.
        api.LoadRGBA32Layer(p.data(), W * 4, slot, 0, 0, W, H, 0);
    }
    api.SetLayer(2);
    api.SetSize(12);
    api.SetAlpha(100);
    api.SetTool(1.0f, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    // Dabs every 5 pixels from x = 6, one pixel lower for every 4 across; the values are 8-bit
    // colours shifted into the engine's 16-bit range.
    for (int32_t x = 6; x < W; x += 5) api.DrawDabGrit(x, 10 + x / 4, 200 << 8, 60 << 8, 40 << 8);
    api.SaveUndoBuffer(1, 0);
    api.CreatePaintLayer(100, "Normal");
    for (int32_t x = 4; x < W; x += 6) api.DrawDabGrit(x, 24, 30 << 8, 80 << 8, 200 << 8);
    // Allocated so that the exports working on these buffers find them in place.
    api.IPLAllocSrcBuffer32();
    api.IPLAllocDstBuffer32();
    api.IPLAllocSrcBuffer24();
    api.IPLAllocDstBuffer24();
    const auto p = SamplePicture(20, 14, 5);
    // Writes the input file that every reading export defaults to, then reads it so the GetNew
    // exports have an image.
    api.WriteToFileRGBA32(p.data(), 20, 14, t.in.c_str(), ".png", 72);
    api.ReadFromFile(t.in.c_str());
    api.CreateTexture(3);
    s.canvasW = W;
    s.canvasH = H;
    s.viewW = W;
    s.viewH = H;
    // The transfer size is what the engine reports for that image.
    s.transferW = api.GetNewRGBAWidth();
    s.transferH = api.GetNewRGBAHeight();
    s.painted = true;
    // The hashes are taken after every step above, so the check compares against the finished
    // state.
    for (int32_t slot : kPaintedSlots) s.layerSums[slot] = LayerSum(slot, W, H);
}

// Prepares one state in the process that will fork its calls; the state without a canvas makes no
// call at all.
void Prepare(const std::string& state, const Texts& t, StateInfo& s) {
    // The label used in reports.
    s.name = state == "none" ? "no canvas" : state == "painted" ? "painted" : "deleted";
    if (state == "none") return;
    PaintStroke(t, s);
    if (state == "deleted") {
        // The deleted state is the painted one after CVX_DeleteImage, with no layers left to hash.
        api.DeleteImage();
        // The canvas keeps its size after deletion: canvas-sized buffers stay canvas-sized.
        s.painted = false;
        s.deleted = true;
        s.layerSums.clear();
    }
}

// ---- The check after a call -------------------------------------------------------------

enum : int { kOk = 0, kLayersChanged = 71, kLayerUnreadable = 72, kNoFreshCanvas = 73 };

// Runs in the child after the call and returns its exit code. Rendering a 64 x 64 region must
// survive in every state. In the painted state a read-only export must leave each slot's hash
// unchanged, and after any other export each slot must still read back. The deleted state must
// make a new 40 x 30 canvas whose layer's first pixel reads back as four bytes of 255.
int Check(const StateInfo& s, bool readOnly) {
    // The result is ignored: only surviving the render matters.
    api.Render(gCheck.base, kCheckStride, 0, 0, 64, 64);
    if (s.painted) {
        // The painted layers still read back (byte-identical after a call that only reads).
        for (int32_t slot : kPaintedSlots) {
            if (readOnly) {
                if (LayerSum(slot, W, H) != s.layerSums.at(slot)) return kLayersChanged;
            } else {
                // kCheckStride fits any canvas; a crash here is reported like a crash in the call.
                api.GetRGBA32Layer(gCheck.base, kCheckStride, slot);
            }
        }
        return kOk;
    }
    // After the canvas was deleted, a fresh one is made, given a background and read back.
    // (Not in the state that never had a canvas: its first canvas builds the brush's random
    // tables, which would multiply the run's time; the deleted state makes the same calls.)
    if (!s.deleted) return kOk;
    api.CreateImage(nullptr, 40, 30, 16, 0);
    if (api.CreateLayer(1, 40, 30) != 1) return kNoFreshCanvas;
    // 160 bytes is one row of 40 RGBA32 pixels; the call must report all 30 rows.
    if (api.GetRGBA32Layer(gCheck.base, 160, 1) != 30) return kNoFreshCanvas;
    // The first pixel's four bytes must all be 255.
    for (int k = 0; k < 4; ++k)
        if (gCheck.base[k] != 255) return kNoFreshCanvas;
    return kOk;
}

// ---- Running the calls -------------------------------------------------------------------

struct Outcome {
    // One failure row: the state, the export, the varied argument and its value's label, the
    // outcome and the first sanitizer line.
    std::string state, exportName, param, value, what, detail;
};

struct Tally {
    // skipped counts calls never made because they would break the caller's contract.
    int tried = 0, crashes = 0, hangs = 0, broken = 0, skipped = 0;
};

// The bad values of one argument kind, each labelled for the report.
std::vector<Value> ValuesFor(const Param& p, const Texts& t) {
    std::vector<Value> v;
    auto integer = [&](int64_t i, const char* l) { Value x; x.i = i; x.label = l; v.push_back(x); };
    auto real = [&](double d, const char* l) { Value x; x.d = d; x.label = l; v.push_back(x); };
    auto text = [&](const std::string* s, const char* l) {
        Value x;
        x.p = s ? const_cast<char*>(s->c_str()) : nullptr;
        x.label = l;
        v.push_back(x);
    };
    switch (p.kind) {
    case Kind::Int:
    case Kind::IntPtr:
        integer(0, "0");
        integer(-1, "-1");
        integer(INT32_MIN, "INT32_MIN");
        integer(INT32_MAX, "INT32_MAX");
        // 65536 is past the 16-bit range and 10001 is one past the largest canvas side.
        integer(65536, "65536");
        integer(10001, "10001");
        integer(64, "64");
        break;
    case Kind::Float:
    case Kind::Double:
        // Stored as doubles; float arguments are narrowed at the call, and 1e30 still fits a
        // float.
        real(std::numeric_limits<double>::quiet_NaN(), "NaN");
        real(INFINITY, "+inf");
        real(-INFINITY, "-inf");
        real(1e30, "1e30");
        real(-1e30, "-1e30");
        break;
    case Kind::Text: {
        // Static, so its pointer outlives every call.
        static const std::string empty;
        // Null and empty strings, then paths that fail in different ways: a name of 5000
        // characters, a missing directory, a file with no permissions, a directory, and files
        // whose first bytes look like PNG, BMP and TIFF but continue in junk.
        text(nullptr, "null");
        text(&empty, "\"\"");
        text(&t.longText, "long text");
        text(&t.missing, "missing path");
        text(&t.unreadable, "unreadable file");
        text(&t.subdir, "directory");
        text(&t.garbagePng, "garbage .png");
        text(&t.garbageBmp, "garbage .bmp");
        text(&t.garbageTif, "garbage .tif");
        break;
    }
    case Kind::Buffer:
    case Kind::Handle: {
        // Null, or the 16 bytes before a guard page; placeBuffers decides whether the small buffer
        // can be tried.
        Value n;
        n.label = "null";
        v.push_back(n);
        Value s;
        s.small = true;
        s.label = "small buffer";
        v.push_back(s);
        break;
    }
    case Kind::Result:
    // Only null is tried: a result pointer too small for its int is the caller's contract, and
    // null is the only bad callback.
    case Kind::Callback: {
        Value n;
        n.label = "null";
        v.push_back(n);
        break;
    }
    }
    return v;
}

// The sane value of one argument. Text goes into keep and gets its pointer once every default is
// built; buffers are placed per call; handles and callbacks stay null.
Value DefaultValue(const Export& e, const Param& p, const Texts& t, std::vector<std::string>& keep) {
    Value v;
    switch (p.kind) {
    case Kind::Int:
    case Kind::IntPtr: v.i = DefaultInt(e.name, p.name); break;
    // Floats default to 1.0 and doubles to 0.1.
    case Kind::Float: v.d = 1.0; break;
    case Kind::Double: v.d = 0.1; break;
    case Kind::Text:
        keep.push_back(DefaultText(t, e.name, p.name));
        v.label = "text";
        break;
    case Kind::Result: {
        // Eight static ints used in turn, so result arguments get distinct writable ints that
        // outlive the call.
        static int32_t results[8];
        static int next = 0;
        v.p = &results[next++ % 8];
        break;
    }
    case Kind::Buffer: break;  // placed per call
    case Kind::Handle: break;    // null
    case Kind::Callback: break;  // null
    }
    return v;
}

// Makes the call in a child process; returns what became of it.
struct Runner {
    // A Runner serves one shard of one state and writes its outcomes into failures and tally.
    const std::vector<Export>& exports;
    const Texts& t;
    const StateInfo& s;
    int timeout;
    // The file that receives each child's stderr, emptied before every call.
    int errFd;
    std::vector<Outcome>& failures;
    Tally& tally;

    // Places every buffer argument; false when the call would hand a buffer smaller than
    // it describes (the caller's contract).
    bool placeBuffers(const Export& e, std::vector<Value>& args, int varied) {
        // Describes every buffer from the values of this call, then lends each exactly that many
        // bytes, ending at a guard page. A refused description lends 0 bytes. An argument the
        // table does not describe gets W x H x 8 bytes of the canvas, which is 0 in the state with
        // no canvas.
        std::map<std::string, Need> needs;
        const auto& table = HostBuffers();
        if (auto it = table.find(e.name); it != table.end()) needs = it->second(Call{e, args, s});
        int region = 0;
        for (std::size_t k = 0; k < e.params.size(); ++k) {
            const Param& p = e.params[k];
            Value& v = args[k];
            // A handle keeps its default, null, unless this call tries the small buffer;
            // CVX_Free's small handle is skipped.
            if (p.kind == Kind::Handle) {
                if (v.small) {
                    if (kOwnedHandles.count(e.name)) return false;
                    v.p = gBuffers[region++].endMinus(16);
                }
                continue;
            }
            if (p.kind != Kind::Buffer) continue;
            int64_t need;
            // nullopt means refused, and becomes 0 bytes.
            if (auto it = needs.find(p.name); it != needs.end())
                need = it->second.value_or(0);
            else
                need = int64_t(s.canvasW) * s.canvasH * 8;
            // Rounds up to the argument's alignment so a 16-bit buffer's start stays aligned: 3
            // bytes at align 2 become 4.
            need = (need + p.align - 1) / p.align * p.align;
            // The varied argument itself: null is passed as it is, and the small buffer only where
            // 16 bytes cover the description.
            if (int(k) == varied) {
                if (!v.small) continue;  // null
                if (need > 16) return false;
                v.p = gBuffers[region++].endMinus(16);
                continue;
            }
            // A valid description above what the test lends is skipped, not shortened.
            if (need > int64_t(kLendable)) return false;
            v.p = gBuffers[region++].endMinus(std::size_t(need));
        }
        return true;
    }

    // Places the buffers, marshals the values for libffi, forks and makes the call in the child,
    // then classifies how the child ended. Only failures are recorded.
    void run(const Export& e, int varied, std::vector<Value> args) {
        if (!placeBuffers(e, args, varied)) {
            ++tally.skipped;
            return;
        }
        ++tally.tried;
        // Each pointer points into args, which is not resized after this.
        std::vector<void*> argPtrs(args.size());
        for (std::size_t k = 0; k < args.size(); ++k) {
            Value& v = args[k];
            switch (e.params[k].kind) {
            case Kind::Int:
                // Int arguments are passed as 32 bits; every bad integer tried fits.
                v.i32 = int32_t(v.i);
                argPtrs[k] = &v.i32;
                break;
            case Kind::IntPtr: argPtrs[k] = &v.i; break;
            case Kind::Float:
                v.f = float(v.d);
                argPtrs[k] = &v.f;
                break;
            case Kind::Double: argPtrs[k] = &v.d; break;
            // Text, buffers, handles, results and callbacks pass the pointer held in p.
            default: argPtrs[k] = &v.p; break;
            }
        }
        // Empties the stderr file so firstReportLine reads only this child's output.
        if (ftruncate(errFd, 0) == 0) lseek(errFd, 0, SEEK_SET);
        // Flushes stdio so buffered output is not written twice, once by each process.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // The child's stderr, sanitizer reports included, goes to the file.
            dup2(errFd, 2);
            // SIGALRM's default action ends the child, which the parent reports as a hang.
            alarm(unsigned(timeout));
            // Room for any result the header's types return.
            uint64_t result[2] = {};
            ffi_call(const_cast<ffi_cif*>(&e.cif), FFI_FN(e.fn), result, argPtrs.data());
            // Re-armed so the check gets a full timeout of its own.
            alarm(unsigned(timeout));
            // Layers must stay unchanged only in the painted state, and only after an export that
            // just reads them.
            _exit(Check(s, s.painted && ReadsLayersOnly(e.name)));
        }
        int status = 0;
        // Waits for this child, retrying when a signal interrupts the wait.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::string what;
        // SIGALRM means the call or the check ran past the timeout.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
            what = "hang";
            ++tally.hangs;
        } else if (WIFSIGNALED(status)) {
            what = std::string("crash (") + strsignal(WTERMSIG(status)) + ")";
            ++tally.crashes;
        } else if (WEXITSTATUS(status) == kLayersChanged) {
            what = "layers changed";
            ++tally.broken;
        } else if (WEXITSTATUS(status) == kLayerUnreadable || WEXITSTATUS(status) == kNoFreshCanvas) {
            what = "engine unusable after it";
            ++tally.broken;
        } else if (WEXITSTATUS(status) != 0) {
            what = "crash (exit " + std::to_string(WEXITSTATUS(status)) + ")";
            ++tally.crashes;
        } else {
            return;
        }
        // A run with no varied argument is labelled "-" with the value "defaults".
        failures.push_back({s.name, e.name, varied >= 0 ? e.params[std::size_t(varied)].name : "-",
                            varied >= 0 ? args[std::size_t(varied)].label : "defaults", what, firstReportLine()});
    }

    // The first line of the child's stderr that starts at one of three sanitizer keys, tried in
    // this order. It reads at most 8191 bytes from the start of the file and gives an empty string
    // when no key is found.
    std::string firstReportLine() {
        char buf[8192];
        const ssize_t n = pread(errFd, buf, sizeof buf - 1, 0);
        if (n <= 0) return "";
        buf[n] = 0;
        std::string text(buf);
        for (const char* key : {"runtime error:", "ERROR: AddressSanitizer", "SUMMARY:"}) {
            const auto at = text.find(key);
            if (at != std::string::npos) {
                const auto end = text.find('\n', at);
                return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            }
        }
        return "";
    }

    // Every export whose place in the header falls to this shard (its index modulo `shards`).
    void runAll(const std::string& only, int shard, int shards) {
        // Export index modulo shards picks this shard's exports, so each export is tried by
        // exactly one shard of each state.
        for (std::size_t index = 0; index < exports.size(); ++index) {
            const Export& e = exports[index];
            if (int(index % std::size_t(shards)) != shard) continue;
            if (!only.empty() && e.name != only) continue;
            // keep owns the default texts; reserving room for every argument keeps their
            // characters in place while it grows.
            std::vector<std::string> keep;
            keep.reserve(e.params.size());
            std::vector<Value> defaults;
            for (const Param& p : e.params) defaults.push_back(DefaultValue(e, p, t, keep));
            std::size_t textIndex = 0;
            for (std::size_t k = 0; k < e.params.size(); ++k)
                if (e.params[k].kind == Kind::Text) defaults[k].p = const_cast<char*>(keep[textIndex++].c_str());
            // First the call with every argument sane, then one call for each bad value of each
            // argument, with the other arguments at their defaults.
            run(e, -1, defaults);
            for (std::size_t k = 0; k < e.params.size(); ++k)
                for (const Value& bad : ValuesFor(e.params[k], t)) {
                    std::vector<Value> args = defaults;
                    args[k] = bad;
                    run(e, int(k), args);
                }
        }
    }
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Creates the unit's inputs: the directory folder.png, a file with no permissions, and files that
// begin with PNG, BMP or TIFF signatures followed by 3000 deterministic pseudo-random bytes.
// in.png itself is written later, by PaintStroke.
Texts MakeTexts(const std::string& dir) {
    Texts t;
    t.dir = dir;
    t.in = dir + "/in.png";
    t.out = dir + "/out.png";
    // Its last path component is 5004 characters long.
    t.longText = dir + "/" + std::string(5000, 'L') + ".png";
    t.missing = dir + "/no/such/file.png";
    t.unreadable = dir + "/unreadable.png";
    t.subdir = dir + "/folder.png";
    t.garbagePng = dir + "/garbage.png";
    t.garbageBmp = dir + "/garbage.bmp";
    t.garbageTif = dir + "/garbage.tif";
    mkdir(t.subdir.c_str(), 0755);
    std::string junk;
    uint32_t r = 12345;
    // The same bytes on every run; each is the top byte of the generator's next state.
    for (int k = 0; k < 3000; ++k) junk.push_back(char((r = r * 1103515245u + 12345u) >> 24));
    WriteFile(t.unreadable, "\x89PNG\r\n\x1a\n" + junk);
    chmod(t.unreadable.c_str(), 0);
    WriteFile(t.garbagePng, "\x89PNG\r\n\x1a\n" + junk);
    WriteFile(t.garbageBmp, "BM" + junk);
    WriteFile(t.garbageTif, "II*\0" + junk);
    return t;
}

// One shard of one state: the state prepared once, then every call of the shard forked from
// it. Failures are written to the unit's report.
void RunState(const std::string& state, int shard, int shards, const std::vector<Export>& exports,
              const std::string& root, int timeout, const std::string& only) {
    // One unit is a state and a shard, with its own directory and report, so units run in parallel
    // without sharing files.
    const std::string unit = state + "." + std::to_string(shard);
    const std::string dir = root + "/" + unit;
    mkdir(dir.c_str(), 0755);
    const Texts t = MakeTexts(dir);
    StateInfo s;
    // The state is prepared once here; every call is forked from it, so no call sees another's
    // effects.
    Prepare(state, t, s);
    const std::string errPath = dir + "/child-stderr";
    // Opened read-write: children write to it through dup2 and the runner reads it back with
    // pread.
    const int errFd = open(errPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    std::vector<Outcome> failures;
    Tally tally;
    Runner r{exports, t, s, timeout, errFd, failures, tally};
    r.runAll(only, shard, shards);
    // The report is one tab-separated T line of counts, then one F line for each failure.
    std::ostringstream o;
    o << "T\t" << tally.tried << '\t' << tally.crashes << '\t' << tally.hangs << '\t' << tally.broken << '\t'
      << tally.skipped << '\n';
    for (const Outcome& f : failures)
        o << "F\t" << f.state << '\t' << f.exportName << '\t' << f.param << '\t' << f.value << '\t' << f.what << '\t'
          << f.detail << '\n';
    // Written to root/unit.report, where the main process reads it once this process ends.
    std::ofstream(root + "/" + unit + ".report") << o.str();
}

}  // namespace

// Reads the header, opens the library and prepares one libffi call for each export. It then forks
// one process for each state and shard, at most jobs at once, and sums their reports. It prints
// every failure and exits 1 if any call crashed, hung or broke the engine, or if a state failed.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s libcalvcore.so calvcore.h [--jobs N] [--shards N] [--timeout S] [--only NAME]"
                     " [--state none|painted|deleted] [--list]\n",
                     argv[0]);
        return 2;
    }
    // Defaults: two processes at once, one shard per state, five seconds a call.
    int jobs = 2, shards = 1, timeout = 5;
    std::string only, onlyState;
    bool list = false;
    for (int k = 3; k < argc; ++k) {
        const std::string a = argv[k];
        // Counts and the timeout are at least 1; an option missing its value, or an unknown one,
        // is ignored.
        if (a == "--jobs" && k + 1 < argc) jobs = std::max(1, std::atoi(argv[++k]));
        else if (a == "--shards" && k + 1 < argc) shards = std::max(1, std::atoi(argv[++k]));
        else if (a == "--timeout" && k + 1 < argc) timeout = std::max(1, std::atoi(argv[++k]));
        else if (a == "--only" && k + 1 < argc) only = argv[++k];
        else if (a == "--list") list = true;
        else if (a == "--state" && k + 1 < argc) onlyState = argv[++k];
    }
    std::vector<Export> exports = ReadHeader(argv[2]);
    if (exports.empty()) {
        std::fprintf(stderr, "hostile: no exports read from %s\n", argv[2]);
        return 2;
    }
    // RTLD_NOW resolves every symbol at load, so an incomplete library fails here.
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "hostile: %s\n", dlerror());
        return 2;
    }
    BindApi(lib);
    for (Export& e : exports) {
        // Every declared export must be exported; any mismatch ends the run with status 2 before a
        // call is made.
        e.fn = dlsym(lib, e.name.c_str());
        if (!e.fn) {
            std::fprintf(stderr, "hostile: %s declared but not exported\n", e.name.c_str());
            return 2;
        }
        for (const Param& p : e.params) e.argTypes.push_back(FfiTypeOf(p.type));
        if (ffi_prep_cif(&e.cif, FFI_DEFAULT_ABI, unsigned(e.argTypes.size()), FfiTypeOf(e.result),
                         e.argTypes.data()) != FFI_OK) {
            std::fprintf(stderr, "hostile: cannot prepare a call of %s\n", e.name.c_str());
            return 2;
        }
    }
    // --list prints the signatures as read and stops before any memory is mapped or any process is
    // forked.
    if (list) {
        for (const Export& e : exports) {
            std::printf("%s %s(", e.result.c_str(), e.name.c_str());
            for (std::size_t k = 0; k < e.params.size(); ++k)
                std::printf("%s%s %s", k ? ", " : "", e.params[k].type.c_str(), e.params[k].name.c_str());
            std::printf(")\n");
        }
        return 0;
    }
    // Mapped before forking, so every child inherits the same regions at the same addresses.
    for (GuardedRegion& g : gBuffers) g.create(kLendable);
    // 2048 rows of kCheckStride bytes.
    gCheck.create(std::size_t(kCheckStride) * 2048);

    // A private root for every unit's directory and report, removed at the end.
    char tmpl[] = "/tmp/calv-hostile-XXXXXX";
    const char* root = mkdtemp(tmpl);
    if (!root) {
        std::perror("hostile: mkdtemp");
        return 2;
    }
    // The scanner calls meet one small device of SANE's test backend, and only it: probing
    // every installed backend would take seconds a call, and find no scanner on a build machine.
    const std::string sane = std::string(root) + "/sane";
    mkdir(sane.c_str(), 0755);
    WriteFile(sane + "/dll.conf", "test\n");
    WriteFile(sane + "/test.conf", "number_of_devices 1\nresolution 25.4\nbr_x 40.0\nbr_y 30.0\n");
    // Set before forking, so every child inherits it.
    setenv("SANE_CONFIG_DIR", sane.c_str(), 1);

    const std::vector<std::string> states = {"none", "painted", "deleted"};
    std::map<pid_t, std::string> running;
    std::vector<std::string> reports;
    // Waits for any child. If it is a unit, reads its report and appends an X line when the unit
    // process did not exit with 0. A pid it does not know is ignored.
    auto reap = [&] {
        int status = 0;
        const pid_t pid = wait(&status);
        auto it = running.find(pid);
        if (it == running.end()) return;
        std::ifstream in(std::string(root) + "/" + it->second + ".report");
        std::stringstream text;
        text << in.rdbuf();
        std::string report = text.str();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            report += "X\t" + it->second + "\t-\t-\t-\tthe state itself failed\n";
        reports.push_back(report);
        running.erase(it);
    };
    // Each state's exports are split into shards, so that the jobs stay busy to the end.
    for (int shard = 0; shard < shards; ++shard)
        for (const std::string& state : states) {
            // --state limits the run to one state; while jobs processes are running, the loop
            // waits for one to finish first.
            if (!onlyState.empty() && state != onlyState) continue;
            while (int(running.size()) >= jobs) reap();
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                RunState(state, shard, shards, exports, root, timeout, only);
                std::fflush(nullptr);
                _exit(0);
            }
            // Remembered by pid so reap can find the unit's report.
            running[pid] = state + "." + std::to_string(shard);
        }
    while (!running.empty()) reap();

    // Adds up the T lines of every report and collects the F and X lines; an X line also marks the
    // run failed.
    Tally total;
    std::vector<std::string> failures;
    bool stateFailed = false;
    for (const std::string& r : reports) {
        std::istringstream in(r);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("T\t", 0) == 0) {
                Tally t;
                std::sscanf(line.c_str() + 2, "%d\t%d\t%d\t%d\t%d", &t.tried, &t.crashes, &t.hangs, &t.broken,
                            &t.skipped);
                total.tried += t.tried;
                total.crashes += t.crashes;
                total.hangs += t.hangs;
                total.broken += t.broken;
                total.skipped += t.skipped;
            } else if (line.rfind("F\t", 0) == 0) {
                failures.push_back(line.substr(2));
            } else if (line.rfind("X\t", 0) == 0) {
                stateFailed = true;
                failures.push_back(line.substr(2));
            }
        }
    }
    // Removes the root and everything the units wrote.
    std::string cmd = std::string("rm -rf ") + root;
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "hostile: could not remove %s\n", root);

    for (const std::string& f : failures) {
        // state, export, argument, value, outcome, first report line
        std::istringstream in(f);
        // Splits each line back into its six tab-separated fields.
        std::string state, name, param, value, what, detail;
        std::getline(in, state, '\t');
        std::getline(in, name, '\t');
        std::getline(in, param, '\t');
        std::getline(in, value, '\t');
        std::getline(in, what, '\t');
        std::getline(in, detail, '\t');
        // Printed as export(argument = value) [state]: outcome, followed by the sanitizer line
        // when there is one.
        std::printf("  %s(%s = %s) [%s]: %s%s%s\n", name.c_str(), param.c_str(), value.c_str(), state.c_str(),
                    what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    std::printf("hostile calls: %d tried over %zu exports, %d crashes, %d hangs, %d left the engine broken or "
                "the layers changed; %d not made (the caller's contract)\n",
                total.tried, exports.size(), total.crashes, total.hangs, total.broken, total.skipped);
    // Skipped calls do not fail the run.
    return total.crashes + total.hangs + total.broken == 0 && !stateFailed ? 0 : 1;
}
