// The demo host: drives calvcore through its public header as a painting program does,
// and writes the flattened picture to a PNG file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calvcore.h"

namespace {

constexpr int W = 640, H = 400;

void Announce(const char* text) { std::printf("demo: %s\n", text); }

[[noreturn]] void Fail(const char* text) {
    std::fprintf(stderr, "demo: FAILED: %s (last error \"%s\")\n", text, CVX_GetLastError());
    std::exit(1);
}

// The engine writes the demo's pictures too.
bool WritePng(const char* path, const std::vector<uint8_t>& rgba, int w, int h) {
    return CVX_WriteToFileRGBA32(rgba.data(), w, h, path, ".png", 72) == 1;
}

// A colour wheel disc with soft edges: RGBA32, transparent outside.
std::vector<uint8_t> ColourDisc() {
    std::vector<uint8_t> p(size_t(W) * H * 4, 0);
    const double cx = W * 0.38, cy = H * 0.5, radius = H * 0.42;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            if (d > radius) continue;
            const double hue = std::atan2(dy, dx) / (2 * M_PI) + 0.5, sat = d / radius;
            uint8_t* q = &p[(size_t(y) * W + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                const double k = std::fmod(hue * 6 + (4 - 2 * c) + 6, 6);
                const double v = 1 - std::fmax(0.0, std::fmin(std::fmin(k, 4 - k), 1.0));
                q[c] = uint8_t(255 * (1 - sat * v));
            }
            q[3] = uint8_t(255 * std::fmin(1.0, (radius - d) / 6));
        }
    return p;
}

// Woven paper: a grey pattern whose dark threads let less paint through.
std::vector<uint8_t> Paper() {
    std::vector<uint8_t> p(size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double v = 0.5 + 0.25 * std::sin(x * 0.45) * std::cos(y * 0.45) + 0.25 * std::sin((x + y) * 0.08);
            uint8_t* q = &p[(size_t(y) * W + size_t(x)) * 4];
            q[0] = q[1] = q[2] = uint8_t(255 * std::fmin(1.0, std::fmax(0.0, v)));
            q[3] = 255;
        }
    return p;
}

// A warm band whose alpha comes from a separate grey ramp.
void FillBand(std::vector<uint8_t>& rgba, std::vector<uint8_t>& ramp) {
    rgba.assign(size_t(W) * H * 4, 0);
    ramp.assign(size_t(W) * H * 3, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* q = &rgba[(size_t(y) * W + size_t(x)) * 4];
            const bool inBand = y > H * 0.62 && y < H * 0.86;
            q[0] = 230;
            q[1] = uint8_t(80 + 150 * x / W);
            q[2] = 40;
            q[3] = inBand ? 255 : 0;
            ramp[(size_t(y) * W + size_t(x)) * 3] = uint8_t(255 * x / W);
        }
}

bool SameVisiblePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size(); i += 4) {
        if (a[i + 3] != b[i + 3]) return false;
        if (a[i + 3] != 0 && std::memcmp(&a[i], &b[i], 3) != 0) return false;
    }
    return true;
}

// Vertical stripes of cool colour, for a "Multiply" layer.
std::vector<uint8_t> Stripes() {
    std::vector<uint8_t> p(size_t(W) * H * 4, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if ((x / 24) % 3 != 0 || y < H / 8 || y > H * 7 / 8) continue;
            uint8_t* q = &p[(size_t(y) * W + size_t(x)) * 4];
            q[0] = uint8_t(120 + 100 * y / H), q[1] = 170, q[2] = 255, q[3] = 255;
        }
    return p;
}

// A bright "Difference" glow on the right, and the "Layer Mask" that fades it: black
// (hiding) on the left of the glow, white (showing) on its right.
std::vector<uint8_t> Glow() {
    std::vector<uint8_t> p(size_t(W) * H * 4, 0);
    const double cx = W * 0.75, cy = H * 0.4, radius = H * 0.35;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d > radius) continue;
            uint8_t* q = &p[(size_t(y) * W + size_t(x)) * 4];
            q[0] = 255, q[1] = uint8_t(60 + 120 * d / radius), q[2] = 200;
            q[3] = uint8_t(255 * (1 - d / radius));
        }
    return p;
}

std::vector<uint8_t> FadeMask() {
    std::vector<uint8_t> p(size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* q = &p[(size_t(y) * W + size_t(x)) * 4];
            const int v = std::clamp((x - W / 2) * 255 / (W / 2), 0, 255);
            q[0] = q[1] = q[2] = uint8_t(v);
            q[3] = 255;
        }
    return p;
}

// Writes a B, G, R view as a PNG.
bool WriteViewPng(const char* path, const std::vector<uint8_t>& bgr, int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = bgr[i + 2], rgb[i + 1] = bgr[i + 1], rgb[i + 2] = bgr[i];
    return CVX_WriteToFileRGB24(rgb.data(), w, h, path, ".png", 72) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "demo.png";

    CVX_SetRandomSeed(1234);
    CVX_CreateImage(nullptr, W, H, 64, 0);
    Announce("created a 640 x 400 canvas");

    if (!CVX_CreateLayer(1, W, H)) Fail("background layer");
    CVX_SetLayerOptions(1, 1, 0, 100, "Normal");
    Announce("white background in slot 1");

    if (!CVX_CreateLayer(2, W, H) || !CVX_CreateLayer(3, W, H) || !CVX_CreateLayer(4, W, H)) Fail("layers");
    CVX_SetLayerOptions(2, 1, 0, 100, "Normal");
    CVX_SetLayerOptions(3, 1, 0, 85, "Normal");
    Announce("layers 2 (Normal, 100%) and 3 (Normal, 85%)");

    const auto paperPicture = Paper();
    CVX_LoadRGBA32Layer(paperPicture.data(), W * 4, 4, 0, 0, W, H, 0);
    CVX_SetLayerOptions(4, 1, 0, 100, "Texturize3");
    if (!CVX_CreateTexture(4)) Fail("paper texture");
    Announce("paper texture taken from the Texturize3 layer 4");

    CVX_SetLayer(2);
    const auto disc = ColourDisc();
    CVX_LoadRGBA32Into(disc.data(), W * 4, 2, 0, 0, W, H);
    Announce("colour disc loaded into layer 2 through the mask and the paper texture");

    CVX_SetLayer(3);
    std::vector<uint8_t> bandPicture, ramp;
    FillBand(bandPicture, ramp);
    CVX_LoadRGBA32(bandPicture.data(), W * 4, 0);
    CVX_LoadRGB24ToAlpha(ramp.data(), W * 3, 0);
    Announce("warm band in layer 3, its alpha faded by a grey ramp");

    // Store layer 2 as a deflated block and restore it into slot 5: the round trip must
    // give back every visible pixel (loading clears the colour of transparent ones).
    std::vector<uint8_t> original(size_t(W) * H * 4), restored(size_t(W) * H * 4), block(size_t(W) * H * 5);
    CVX_GetRGBA32Layer(original.data(), W * 4, 2);
    const int32_t length = CVX_GetRGBA32LayerCompressed(block.data(), 0, int32_t(block.size()), 2, 6);
    if (length <= 0 || !CVX_CreateLayer(5, W, H) || !CVX_LoadRGBA32LayerCompressed(block.data(), 0, length, 5))
        Fail("deflated layer block");
    CVX_GetRGBA32Layer(restored.data(), W * 4, 5);
    if (!SameVisiblePixels(original, restored)) Fail("deflated layer block round trip");
    std::printf("demo: layer 2 stored as a %d-byte deflated block and restored exactly\n", length);
    CVX_DeleteLayer(5);

    // Store layer 3 and the mask row by row as run-length streams and play them back
    // into a fresh slot: the rows must come back as they were.
    std::vector<uint8_t> stream(size_t(W) * 5);
    size_t streamBytes = 0;
    if (!CVX_CreateLayer(6, W, H)) Fail("slot 6");
    for (int y = 0; y < H; ++y) {
        const int32_t n = CVX_GetRGBA32LayerLineRLE(stream.data(), 3, y);
        if (n <= 0) Fail("encoding a layer row");
        streamBytes += size_t(n);
        CVX_PutRGBA32LayerLineRLE(stream.data(), 6, y);
        if (CVX_GetMaskLineRLE(stream.data(), y) <= 0) Fail("encoding a mask row");
        CVX_PutMaskLineRLE(stream.data(), y);
    }
    CVX_GetRGBA32Layer(original.data(), W * 4, 3);
    CVX_GetRGBA32Layer(restored.data(), W * 4, 6);
    if (restored != original) Fail("row codec round trip");
    std::printf("demo: layer 3 stored as %zu bytes of row runs (%zu raw) and restored exactly\n", streamBytes,
                size_t(W) * H * 4);
    CVX_DeleteLayer(6);

    // Three more layers under other blend modes: "Multiply" stripes, a "Difference" glow and
    // above it the "Layer Mask" that fades the glow from left to right.
    const auto stripePicture = Stripes(), glowPicture = Glow(), maskPicture = FadeMask();
    if (!CVX_CreateLayer(7, W, H) || !CVX_CreateLayer(8, W, H) || !CVX_CreateLayer(9, W, H)) Fail("layers 7-9");
    CVX_SetLayerOptions(7, 1, 0, 60, "Multiply");
    CVX_SetLayerOptions(8, 1, 0, 100, "Difference");
    CVX_SetLayerOptions(9, 1, 0, 100, "Layer Mask");
    CVX_LoadRGBA32Layer(stripePicture.data(), W * 4, 7, 0, 0, W, H, 0);
    CVX_LoadRGBA32Layer(glowPicture.data(), W * 4, 8, 0, 0, W, H, 0);
    CVX_LoadRGBA32Layer(maskPicture.data(), W * 4, 9, 0, 0, W, H, 0);
    Announce("layers 7 (Multiply, 60%), 8 (Difference) and 9 (Layer Mask over layer 8)");

    // Strokes: a soft round brush, a grit brush and a mix-mode stroke over the first,
    // each laid into the paint layer dab by dab and merged into layer 10.
    if (!CVX_CreateLayer(10, W, H)) Fail("stroke layer");
    CVX_SetLayerOptions(10, 1, 0, 100, "Normal");
    CVX_SetLayer(10);
    auto stroke = [](int y0, int amplitude, int sizeFrom, int sizeTo, int colourShift) {
        CVX_CreatePaintLayer(100, "Normal");
        for (int i = 0; i <= 120; ++i) {
            const double t = i / 120.0;
            const int x = int(40 + t * (W - 80)), y = int(y0 + amplitude * std::sin(t * 2 * M_PI));
            const int size = int(sizeFrom + (sizeTo - sizeFrom) * t);
            CVX_SetSize(size);
            CVX_SetBrushShape("", 0);
            const int r = int(255 * (1 - t)), g = (colourShift + int(200 * t)) % 256, b = int(255 * t);
            CVX_DrawDabGrit(x, y, r << 8, g << 8, b << 8);
            CVX_DecDrawingLength();
        }
        CVX_MergePaintLayer(10);
    };
    CVX_SetAlpha(90);
    CVX_SetDensity(256);
    CVX_SetSize(40);
    CVX_SetTool(1.0f, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    stroke(110, 40, 20, 48, 40);
    Announce("soft round stroke merged from the paint layer");
    CVX_SetDensity(180);
    CVX_SetTool(1.0f, 3, 110, 170, 40, 12, 4, 0, 0, 0, 0, 0, 0, "", "", 0);
    stroke(300, -30, 36, 24, 120);
    Announce("grit stroke");
    CVX_SetDensity(256);
    CVX_SetTool(1.0f, 0, 0, 0, 120, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    CVX_SetMixMode(37, 220);  // Difference over the soft stroke
    stroke(130, 25, 30, 30, 0);
    Announce("mix-mode (Difference) stroke over the soft stroke");

    // A selection painted with the mask-maker dab: the mask is closed everywhere, then
    // black dabs open an oval on the lower left. A wide stroke painted across the canvas
    // only lands inside it. Both changes are recorded as undo steps.
    CVX_SetUndoMB(0);
    CVX_SetUndoLevels(20);
    CVX_SetLayer(10);
    CVX_ClearMask(65280, 65280, 65280);
    CVX_SaveUndoBuffer(0, 1);
    CVX_SetSize(30);
    CVX_SetAlpha(100);
    CVX_SetTool(1.0f, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    CVX_SetMaskMakerOn();
    for (int i = 0; i < 90; ++i) {
        const double a = i * 2 * M_PI / 90;
        for (int r = 0; r <= 2; ++r)
            CVX_DrawDabGrit(int(150 + r * 30 * std::cos(a)), int(290 + r * 18 * std::sin(a)), 0, 0, 0);
    }
    CVX_SaveUndoBuffer(0, 1);
    Announce("selection painted into the mask with the mask-maker dab");
    CVX_SetTool(1.0f, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    CVX_SetSize(50);
    CVX_SetBrushShape("", 0);
    CVX_CreatePaintLayer(100, "Normal");
    for (int x = 20; x <= W - 20; x += 4) CVX_DrawDabGrit(x, 290, 40 << 8, 90 << 8, 200 << 8);
    CVX_MergePaintLayer(10);
    CVX_SaveUndoBuffer(1, 0);
    Announce("blue stroke across the canvas, laid only inside the selection");
    CVX_EnableMask(0);

    // A smudge: the blend buffer picks up the colour disc and the paint it carries is
    // laid along a curve straight into layer 2, mixed a little with what lies under each
    // dab and remixed with it.
    CVX_DeletePaintLayer();
    CVX_SetLayer(2);
    CVX_SetSize(28);
    CVX_SetAlpha(100);
    CVX_SetTool(1.0f, 0, 0, 0, 100, 0, 0, 200, 0, 1, 0, 0, 0, "", "", 0);
    CVX_SetMixMode(32, 256);
    CVX_CopyBlendBufferSurface(250, 200, 0, 0);
    for (int i = 0; i <= 60; ++i) {
        const int x = 250 + i * 3, y = int(200 + 40 * std::sin(i / 60.0 * M_PI));
        CVX_MixBlendBufferSurface(x, y, 20);
        CVX_DrawDabGrit(x, y, 0, 0, 0);
    }
    CVX_SaveUndoBuffer(1, 0);
    Announce("smudge stroke carried by the blend buffer across the colour disc");

    // Undo the smudge and redo it: the layer must come back exactly.
    std::vector<uint8_t> smudged(size_t(W) * H * 4), undone(size_t(W) * H * 4), redone(size_t(W) * H * 4);
    CVX_GetRGBA32Layer(smudged.data(), W * 4, 2);
    CVX_Undo();
    CVX_GetRGBA32Layer(undone.data(), W * 4, 2);
    CVX_Redo();
    CVX_GetRGBA32Layer(redone.data(), W * 4, 2);
    if (undone == smudged || redone != smudged) Fail("undo and redo of the smudge");
    std::printf("demo: smudge undone and redone exactly (%d steps held, %d MB)\n", CVX_GetUndoCount(),
                CVX_GetCurrentUndoMemory());

    // Three filters of the kit through the effect entry, each on part of the picture
    // chosen by the mask: a grey picture loaded into the mask (black lets the effect in).
    auto selectColumns = [](int from, int to) {
        std::vector<uint8_t> grey(size_t(W) * H * 3, 255);
        for (int y = 0; y < H; ++y)
            for (int x = from; x < to; ++x) std::memset(&grey[(size_t(y) * W + x) * 3], 0, 3);
        CVX_LoadMask(grey.data(), W * 3, W, H);
        CVX_EnableMask(1);
    };
    auto effect = [](const char* name, int s1, int s2, int s3, int s4, int s5, int s6, int f1, int f2) {
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
        if (!CVX_IPLImageProcess(0, name, 0, s1, s2, s3, s4, s5, s6, 0, 0, f1, f2, 0, 0, 0, 0, 0, 0, 0, ""))
            Fail(name);
        CVX_SaveUndoBuffer(1, 0);
    };
    CVX_SetLayer(2);
    selectColumns(0, W / 3);
    effect("Hyper Contrast", 600, 0, 0, 0, 0, 0, 0, 0);
    CVX_SetLayer(3);
    selectColumns(W / 2, W);
    effect("Value Blur", 0, 300, 0, 0, 0, 0, 0, 0);
    CVX_SetLayer(10);
    selectColumns(0, W);
    effect("Vignette", 0, 0, 0, 600, 300, 900, 0, 1);  // strokes fade out towards the edges
    // A selection by hue: the greens of the colour disc (within 15 % of a half turn of pure
    // green) are opened in a closed mask, and an "Adjust Lab" shift turns them purple.
    CVX_SetLayer(2);
    std::vector<uint8_t> disc32(size_t(W) * H * 4);
    CVX_GetRGBA32Layer(disc32.data(), W * 4, 2);
    CVX_ClearMask(65280, 65280, 65280);
    CVX_CreateMaskFromRGBAImageHueRange(disc32.data(), 0, 255, 0, 15, 0);
    effect("Adjust Lab", 500, 900, 300, 0, 0, 0, 0, 0);
    Announce("greens of the disc selected by hue and shifted in Lab");
    CVX_IPLFreeSrcBuffer32();
    CVX_IPLFreeDstBuffer32();
    CVX_EnableMask(0);
    Announce("kit filters through the mask: Hyper Contrast on the left third of the disc, Value Blur on the right "
         "half of the band, a Vignette on the strokes");

    // Effects of the catalogue through the mask, each on one band across the colour disc:
    // an oil paint, a halftone screen, a twirl and a crackle, from top to bottom.
    auto selectRows = [](int from, int to) {
        std::vector<uint8_t> grey(size_t(W) * H * 3, 255);
        std::memset(&grey[size_t(from) * W * 3], 0, size_t(to - from) * W * 3);
        CVX_LoadMask(grey.data(), W * 3, W, H);
        CVX_EnableMask(1);
    };
    CVX_SetLayer(2);
    CVX_IPLAllocSrcBuffer32();
    CVX_IPLAllocDstBuffer32();
    const int band = H / 5;
    selectRows(band / 2, band / 2 + band);
    effect("Oil Paint", 1000, 800, 0, 0, 0, 0, 0, 0);
    selectRows(band / 2 + band, band / 2 + 2 * band);
    effect("Halftone", 160, 0, 0, 0, 0, 0, 0, 0);
    selectRows(band / 2 + 2 * band, band / 2 + 3 * band);
    effect("Twirl", 800, 10, 10, 0, 0, 0, 0, 0);  // one cell: the whole band turns
    selectRows(band / 2 + 3 * band, H);
    effect("Crackle", 400, 0, 0, 0, 0, 0, 0, 0);
    // A user's Lua filter through the effect entry: the sample emboss on a strip down the
    // left of the disc.
    {
        std::vector<uint8_t> grey(size_t(W) * H * 3, 255);
        for (int y = 0; y < H; ++y) std::memset(&grey[(size_t(y) * W + 95) * 3], 0, 70 * 3);
        CVX_LoadMask(grey.data(), W * 3, W, H);
        CVX_EnableMask(1);
    }
    CVX_SetLastError("");
    CVX_IPLImageProcess(0, "Lua Filter", 0, 600, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        "data/lua/emboss.lua");
    if (*CVX_GetLastError()) Fail("the Lua filter");
    CVX_IPLFreeSrcBuffer32();
    CVX_IPLFreeDstBuffer32();
    CVX_EnableMask(0);
    Announce("catalogue effects through the mask, in bands across the disc: Oil Paint, Halftone, Twirl, Crackle; "
         "a Lua filter (emboss) on a strip down the left of the disc");

    // Shapes on the stroke layer: a gradient band of three colours along the top, laid
    // through the mask, and a half-opaque ellipse at the bottom left.
    CVX_SetLayer(10);
    selectRows(6, 34);
    CVX_IPLGradient(230, 60, 40, 250, 210, 60, 40, 120, 220, 0, 0, 0, 3, 20, 0, W - 20, 0, "Linear");
    CVX_EnableMask(0);
    CVX_IPLEllipse(30, 150, 90, 30, H - 110, 230, H - 30, 70);
    Announce("a gradient band along the top and an ellipse at the bottom left");

    // A line of text on the stroke layer, smoothed, in a bold serif face.
    if (!CVX_SetFont("DejaVu Serif", 30, 700, 0)) Fail("finding a font");
    CVX_IPLAllocSrcBuffer32();
    CVX_IPLText(40, 30, 110, 24, 44, 0, 0, 0, 0, "Painted type \u2014 AVAWAY, caf\u00e9, na\u0308ive", 1);
    CVX_IPLFreeSrcBuffer32();
    Announce("a line of smoothed text near the top");

    // A badge on a layer of its own: a dark ring split into four by a cross, drawn by the
    // host. The bucket fills two quarters (connected fills stop at the ring), the magic wand
    // selects a third, and a gradient laid through that selection fills it; the fourth stays
    // open.
    {
        constexpr int cx = 540, cy = 190, outer = 62, inner = 56, bar = 3;
        std::vector<uint8_t> badge(size_t(W) * H * 4, 0);
        for (int y = cy - outer; y <= cy + outer; ++y)
            for (int x = cx - outer; x <= cx + outer; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                const bool ring = d2 <= outer * outer && d2 >= inner * inner;
                const bool cross = d2 < inner * inner && (std::abs(x - cx) <= bar || std::abs(y - cy) <= bar);
                if (!ring && !cross) continue;
                uint8_t* q = &badge[(size_t(y) * W + size_t(x)) * 4];
                q[0] = 40, q[1] = 30, q[2] = 60, q[3] = 255;
            }
        if (!CVX_CreateLayer(12, W, H)) Fail("badge layer");
        CVX_SetLayerOptions(12, 1, 0, 100, "Normal");
        CVX_LoadRGBA32Layer(badge.data(), W * 4, 12, 0, 0, W, H, 0);
        CVX_SetLayer(12);
        CVX_IPLFloodFill(250, 200, 40, cx - 25, cy - 25, 0, "Paint Connected");
        CVX_IPLFloodFill(40, 170, 200, cx + 25, cy + 25, 0, "Paint Connected");
        CVX_ClearMask(65280, 65280, 65280);
        CVX_IPLMaskWand(cx + 25, cy - 25, 0, 0, "Connected");
        CVX_EnableMask(1);
        CVX_IPLGradient(230, 40, 90, 250, 240, 220, 0, 0, 0, 0, 0, 0, 2, cx, cy - outer, cx + outer, cy, "Linear");
        CVX_EnableMask(0);
    }
    Announce("a badge in layer 12: two quarters bucket-filled, a third selected by the magic wand and "
         "filled with a gradient through the selection");
    // An image brush: a five-petal flower the demo draws is laid dab by dab along a stroke
    // smoothed by a spline through three points. A recorded pen stroke's pressure (a reading
    // every tenth of the way) sizes each dab and sets its opacity, and each flower is turned
    // to the direction of the stroke.
    {
        constexpr int side = 48;
        std::vector<uint8_t> flower(size_t(side) * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
                const double r = std::hypot(dx, dy) / (side / 2.0), a = std::atan2(dy, dx);
                const double petal = 0.55 + 0.45 * std::cos(5 * a);  // the flower's edge at this angle
                const double inside = std::clamp((petal - r) * side / 3, 0.0, 1.0);  // a soft edge
                const double centre = std::clamp((0.28 - r) * side / 3, 0.0, 1.0);
                uint8_t* p = &flower[(size_t(y) * side + x) * 4];
                p[0] = uint8_t(200 + 55 * centre);
                p[1] = uint8_t(40 + 170 * centre + 60 * r * (1 - centre));
                p[2] = uint8_t(150 * (1 - centre));
                p[3] = uint8_t(255 * inside);
            }
        const double pressure[11] = {0.15, 0.35, 0.55, 0.7, 0.8, 0.85, 0.9, 0.85, 0.7, 0.45, 0.2};
        CVX_SetLayer(10);
        CVX_SetAlpha(100);
        CVX_SetDensity(256);
        CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 256, 0, 0, 0, 0, 0, "", "", 0);
        CVX_SetImageBrushMode(1);
        CVX_LoadImageBrushFromRGBA32(flower.data(), side, side);
        CVX_CalcSpline3(250, 345, 390, 250, 560, 320, 0);
        CVX_CreatePaintLayer(100, "Normal");
        // The curve's points are evenly spread; a dab goes down each time the stroke has gone
        // on by two thirds of the last dab's size.
        const int points = CVX_GetSplinePointCount();
        double travelled = 1e9, spacing = 0;
        for (int i = 0; i < points; ++i) {
            const int x = CVX_GetSplinePointX(i), y = CVX_GetSplinePointY(i);
            if (i > 0) travelled += std::hypot(x - CVX_GetSplinePointX(i - 1), y - CVX_GetSplinePointY(i - 1));
            if (travelled < spacing) continue;
            const double t = double(i) / (points - 1) * 10;
            const int k = std::min(int(t), 9);
            const double p = pressure[k] + (pressure[k + 1] - pressure[k]) * (t - k);
            const int ahead = std::min(i + 2, points - 1), back = std::max(i - 2, 0);
            const double heading = std::atan2(CVX_GetSplinePointY(ahead) - CVX_GetSplinePointY(back),
                                              CVX_GetSplinePointX(ahead) - CVX_GetSplinePointX(back));
            const int size = int(18 + 40 * p);
            CVX_SetSize(size);
            CVX_SetBrushShape("", 0);
            CVX_SetAlpha(int(55 + 50 * p));
            CVX_SizeImageBrush();
            CVX_RotateImageBrush(int(-heading * 180 / M_PI));  // counter-clockwise on the screen
            CVX_CopyFromImageBrushRotate(0);
            CVX_DrawDabGrit(x, y, 0, 0, 0);
            travelled = 0, spacing = size * 2.0 / 3;
        }
        CVX_MergePaintLayer(10);
        CVX_SetImageBrushMode(0);
        Announce("an image brush (a flower) along a spline-smoothed stroke, sized and faded by pen pressure");
    }

    // A picture from a file as a layer of its own: the Debian logo, four times across the
    // bottom right, each laid from the transfer image and moved along.
    const char* logo = "/usr/share/pixmaps/debian-logo.png";
    if (!CVX_ReadFromFile(logo)) Fail("reading the logo file");
    const int lw = CVX_GetNewRGBAWidth(), lh = CVX_GetNewRGBAHeight();
    std::vector<uint8_t> logoPixels(size_t(lw) * lh * 4);
    CVX_GetNewRGBA32(logoPixels.data());
    if (!CVX_CreateLayer(11, W, H)) Fail("logo layer");
    CVX_SetLayerOptions(11, 1, 0, 100, "Normal");
    for (int k = 0; k < 4; ++k)
        CVX_LoadRGBA32Layer(logoPixels.data(), lw * 4, 11, W - 4 * (lw + 8) + k * (lw + 8), H - lh - 6, lw, lh, 0);
    std::printf("demo: %s (%d x %d) read through the transfer image into layer 11\n", logo, lw, lh);

    // Flatten with the engine's merge and write the picture: on all the engine's workers,
    // and once more on the calling thread alone, which must give the same bytes.
    std::vector<uint16_t> flat(size_t(W) * H * 4), alone(flat.size());
    CVX_Merge(flat.data());
    const int workers = CVX_GetWorkerCount();
    CVX_SetWorkerCount(1);
    CVX_Merge(alone.data());
    CVX_SetWorkerCount(0);
    if (alone != flat) Fail("the flatten on one worker");
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    CVX_FindDataExtentsLayer(11, &left, &top, &right, &bottom);
    std::printf("demo: flattened on %d workers and on one, the same bytes; the logo layer's paint lies in "
                "(%d, %d)-(%d, %d), the rest of it passed over\n",
                workers, left, top, right, bottom);
    std::vector<uint8_t> picture(size_t(W) * H * 4);
    CVX_RGBA64RectToRGBA32(flat.data(), 0, 0, W, H, W, 0, picture.data());
    if (!WritePng(path, picture, W, H)) Fail("writing the picture");
    std::printf("demo: wrote %s, flattened from %d layers\n", path, CVX_GetLayerCount());

    // The view as a host shows it: reduced to half size, and a corner magnified three times.
    const std::string base(path);
    const std::string stem = base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0
                                 ? base.substr(0, base.size() - 4) : base;
    std::vector<uint8_t> view(size_t(W) * H * 3);
    CVX_SetViewSize(W / 2, H / 2);
    CVX_SetScale(1, 2.0f);
    CVX_Render(view.data(), (W / 2) * 3, 0, 0, W, H);
    if (!WriteViewPng((stem + "-view-half.png").c_str(), view, W / 2, H / 2)) Fail("writing the reduced view");
    CVX_SetViewSize(360, 240);
    CVX_SetScale(3, 1.0f);
    CVX_Render(view.data(), 360 * 3, 150, 40, 120, 80);
    if (!WriteViewPng((stem + "-view-3x.png").c_str(), view, 360, 240)) Fail("writing the magnified view");
    std::printf("demo: rendered the view at half size and 3x into %s-view-half.png and %s-view-3x.png\n",
                stem.c_str(), stem.c_str());

    // The page written a row at a time as PNG, JPEG and TIFF, and a thumbnail of it.
    const std::string page = stem + "-page";
    if (!CVX_SavePageToFileRGB24((page + ".png").c_str(), ".png", 150) ||
        !CVX_SavePageToFileRGB24((page + ".jpg").c_str(), ".jpg", 150) ||
        !CVX_SavePageToFileRGB32((page + ".tif").c_str(), ".tif", 150) ||
        !CVX_MakeThumbnail((page + ".png").c_str(), (stem + "-thumb.bmp").c_str()))
        Fail("page export");
    std::printf("demo: page exported as %s.png, .jpg and .tif (%d dpi), thumbnail %s-thumb.bmp\n", page.c_str(),
                CVX_GetDPIFromFile((page + ".tif").c_str()), stem.c_str());

    // A video panning over the picture (half its size, 10 frames a second) and the page as
    // a PDF document. The page file made for the document is deleted once it is written.
    {
        const int vw = W / 2, vh = H / 2, frames = 20;
        const std::string video = stem + ".avi", pdf = stem + ".pdf", pdfPage = stem + "-pdf-page.png";
        if (!CVX_CreateAVI(video.c_str(), 100)) Fail("creating the video");
        std::vector<uint8_t> frame(size_t(vw) * vh * 3);
        for (int f = 0; f < frames; ++f) {
            const int panX = (W - vw) * f / (frames - 1), panY = (H - vh) * f / (frames - 1);
            for (int y = 0; y < vh; ++y)
                for (int x = 0; x < vw; ++x)
                    std::memcpy(&frame[(size_t(y) * vw + x) * 3], &picture[(size_t(panY + y) * W + panX + x) * 4], 3);
            if (CVX_WriteAVI_RGB24(frame.data(), vw, vh) != 0) Fail("writing a video frame");
        }
        CVX_CloseAVI();
        if (!CVX_SavePageToFileRGB24(pdfPage.c_str(), ".png", 96) || !CVX_I2PDF_AddImage(pdfPage.c_str()) ||
            !CVX_I2PDF_MakePDF(pdf.c_str()))
            Fail("making the PDF document");
        std::printf("demo: recorded %d frames into %s and put the page into %s\n", frames, video.c_str(), pdf.c_str());
    }

    // With a display, the flattened picture goes on the clipboard; the engine keeps offering
    // it to other programs until one of them takes the clipboard or the demo ends.
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
        if (!CVX_RGBA32ToClipboardRect(picture.data(), 0, 0, W, H)) Fail("copying to the clipboard");
        std::printf("demo: the picture is on the clipboard of %s as image/png and image/bmp\n", display);
    }

    CVX_DeleteImage();
    Announce("canvas deleted");
    return 0;
}
