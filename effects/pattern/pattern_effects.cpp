#include "effects/pattern/pattern_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/picture_view.h"
#include "core/plane.h"
#include "effects/artistic/artistic_kernels.h"
#include "effects/frames.h"
#include "effects/pattern/pattern_tiles.h"
#include "effects/work_images.h"
#include "imaging/effect_scripts/script_files.h"
#include "imaging/tone_ops.h"
#include "layers/blend_modes.h"
#include "layers/merge.h"
#include "mask/range_masks.h"

namespace calv {
namespace {

uint8_t* AsBytes(RGBA32* p) { return reinterpret_cast<uint8_t*>(p); }
uint8_t* AsBytes(RGB24* p) { return reinterpret_cast<uint8_t*>(p); }

// A plane of RGBA32 pixels as a view of four channels.
BytePicture RgbaView(Plane<RGBA32>& plane) {
    return BytePicture::packed(AsBytes(plane.data()), plane.width(), plane.height(), 4);
}

double Percent(const EffectParams& a, int k) { return double(a.percent(k - 1)); }
std::size_t Pixels(int32_t w, int32_t h) { return std::size_t(w) * std::size_t(h); }

bool SourceFits(const EffectTarget& t) {
    const Plane<RGBA32>& s = t.effects.source32;
    return !s.empty() && s.width() == t.canvas.width && s.height() == t.canvas.height;
}

// A script file rendered at the size its header asks for; false when the file cannot be
// read, is not a script, or cannot be drawn.
bool RenderFile(const char* path, Plane<RGBA32>& picture) {
    if (!path || !*path) return false;
    Script script;
    ScriptError error;
    if (!LoadScriptFile(path, script, error) || script.width <= 0 || script.height <= 0) return false;
    picture.allocate(script.width, script.height);
    return RenderScript(script, BytePicture::packed(AsBytes(picture.data()), script.width, script.height, 4));
}

// The picture scaled to a tileWidth x tileHeight tile and repeated over `dest`. Only the
// part of the tile `dest` shows is scaled.
bool TileOver(ConstBytePicture picture, int32_t tileWidth, int32_t tileHeight, BytePicture dest) {
    const int32_t cw = dest.width, ch = dest.height;
    if (tileWidth <= 0 || tileHeight <= 0 || cw <= 0 || ch <= 0) return false;
    if (tileWidth == picture.width && tileHeight == picture.height) {
        TilePicture(picture, dest);
        return true;
    }
    Plane<RGBA32> tile;
    tile.allocate(std::min(tileWidth, cw), std::min(tileHeight, ch));
    if (!ScaleTile(picture, tileWidth, tileHeight, RgbaView(tile))) return false;
    TilePicture(RgbaView(tile), dest);
    return true;
}

// The source work image, now covered with tiles, made opaque and laid into the layer.
void WriteTiledSource(const EffectTarget& t) {
    RGBA32* s = t.effects.source32.data();
    MakeOpaque(AsBytes(s), Pixels(t.canvas.width, t.canvas.height));
    MaskedWriteBack(t, s);
}

// A relief picture for the texturize recipes: the script file tiled over a canvas-sized
// picture at its own size times `scale` (at least 4 pixels a side), inverted first when
// asked. False when the file gave nothing, so that no unfilled texture is used.
bool TextureFromFile(const EffectTarget& t, const char* path, double scale, bool invert, Plane<RGBA32>& texture) {
    Plane<RGBA32> native;
    if (!RenderFile(path, native)) return false;
    const int32_t w0 = native.width(), h0 = native.height();
    const int32_t tw = std::max(4, Truncated(scale * w0)), th = std::max(4, Truncated(scale * h0));
    if (invert) InvertColoursRgba(AsBytes(native.data()), Pixels(w0, h0));
    texture.allocate(t.canvas.width, t.canvas.height);
    return TileOver(RgbaView(native), tw, th, RgbaView(texture));
}

// A step whose temporary pictures cannot be had does nothing more.
template <class Body>
bool Guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

std::vector<TileChainStep> TileChainSteps(const EffectParams& a, int32_t tileWidth, int32_t tileHeight) {
    std::vector<TileChainStep> steps;
    auto add = [&](int32_t number, std::initializer_list<std::pair<int32_t, int32_t>> slots) {
        TileChainStep step{number, {}};
        for (const auto& [slot, value] : slots) step.slots.values[slot] = value;
        steps.push_back(step);
    };
    const int32_t J = std::max(tileWidth, 1), I = std::max(tileHeight, 1);
    if (Percent(a, 4) != 50) add(51, {{3, Truncated(Percent(a, 4) * 7.2 - 360)}, {4, 100}});
    if (Percent(a, 1) > 0 || Percent(a, 2) > 0) add(16, {{3, Truncated(Percent(a, 1) * 10)}, {4, Truncated(Percent(a, 2))}, {6, 0}, {5, 1}});
    if (Percent(a, 3) > 0) {
        const int32_t v = Truncated(Percent(a, 3) * 0.2);
        add(13, {{3, v}, {4, v}, {5, 4}, {6, 4}, {7, 0}, {8, 0}, {9, 1}});
    }
    if (a.flagIsOne(1)) add(6, {{3, 360}, {4, 3}, {5, 3}, {7, 1}});
    if (Percent(a, 5) != 50) add(54, {{3, Truncated(double(J / 50) * Percent(a, 5) - J)}, {4, Truncated(double(I / 50) * Percent(a, 5) - I)}});
    // The kaleidoscope's centre: the random value (0..32767) as a share of the tile's area.
    const int64_t area = int64_t(J) * I;
    const int64_t k = int64_t(std::clamp(a.randomValue, 0, 32767) * 0.000030518509475997192 * double(area));
    add(49, {{3, int32_t(k % J)}, {4, int32_t(k / I)}, {5, uint8_t(a.flags[0]) != 0 ? 2 : 1}, {6, 0}});
    return steps;
}

void RunTileChain(BytePicture tile, const EffectParams& params) {
    if (tile.empty() || tile.channels != 4) return;
    const KeepScriptCopies oneCopyForTheChain;
    for (const TileChainStep& step : TileChainSteps(params, tile.width, tile.height)) {
        ScriptRun run;
        if (!run.add(step.number)) continue;
        for (int32_t slot = kFirstScriptSlot; slot < kScriptSlotCount; ++slot) run.set(slot, step.slots[slot]);
        run.execute(tile);
    }
}

bool StepPatternizer(const EffectCall& call, const FramePictures&) {
    return Guarded([&] {
        const EffectTarget& t = call.target;
        const EffectParams& a = call.params;
        if (!SourceFits(t)) return false;
        const int32_t w = t.canvas.width, h = t.canvas.height;
        int32_t tw = w, th = h;
        if (Percent(a, 6) < 100) tw = std::max(5, Truncated(Percent(a, 6) * 0.01 * w)), th = std::max(5, Truncated(Percent(a, 6) * 0.01 * h));
        Plane<RGBA32> tile;
        tile.allocate(tw, th);
        if (!ScaleTile(RgbaView(t.effects.source32), tw, th, RgbaView(tile))) return false;
        RunTileChain(RgbaView(tile), a);
        TilePicture(RgbaView(tile), RgbaView(t.effects.source32));
        WriteTiledSource(t);
        return true;
    });
}

bool StepPatternExplorer(const EffectCall& call, const FramePictures&) {
    return Guarded([&] {
        const EffectTarget& t = call.target;
        const EffectParams& a = call.params;
        PatternCache& cache = t.effects.patterns;
        const char* path = a.path ? a.path : "";
        // Another file is rendered once and kept; a file that cannot be rendered leaves the
        // cache as it was, so the last good tile is laid again.
        if (cache.path != path) {
            Plane<RGBA32> rendered;
            if (RenderFile(path, rendered)) {
                cache.tile = std::move(rendered);
                cache.path = path;
                ++cache.renders;
            }
        }
        if (cache.tile.empty() || !SourceFits(t)) return false;
        int32_t tw = cache.tile.width(), th = cache.tile.height();
        Plane<RGBA32> tile;
        tile.allocate(tw, th);
        std::memcpy(tile.data(), cache.tile.data(), Pixels(tw, th) * 4);
        RunTileChain(RgbaView(tile), a);
        if (Percent(a, 6) < 100) tw = std::max(5, Truncated(tw * Percent(a, 6) * 0.01)), th = std::max(5, Truncated(th * Percent(a, 6) * 0.01));
        if (!TileOver(RgbaView(tile), tw, th, RgbaView(t.effects.source32))) return false;
        WriteTiledSource(t);
        return true;
    });
}

bool StepBackgrounds(const EffectCall& call, const FramePictures&) {
    return Guarded([&] {
        const EffectTarget& t = call.target;
        const EffectParams& a = call.params;
        if (!SourceFits(t)) return false;
        Plane<RGBA32> native;
        if (!RenderFile(a.path, native)) return false;
        const int32_t w0 = native.width(), h0 = native.height();
        // No lower bound: a scale that leaves no pixel lays nothing.
        const int32_t tw = Truncated(Percent(a, 1) * 0.01 * w0), th = Truncated(Percent(a, 1) * 0.01 * h0);
        if (!TileOver(RgbaView(native), tw, th, RgbaView(t.effects.source32))) return false;
        WriteTiledSource(t);
        return true;
    });
}

bool StepTexturizeEmboss(const EffectCall& call, const FramePictures&) {
    return Guarded([&] {
        const EffectTarget& t = call.target;
        const EffectParams& a = call.params;
        EffectsState& e = t.effects;
        const int32_t w = t.canvas.width, h = t.canvas.height;
        const double scale = a.flagIsOne(5) ? Percent(a, 4) * 0.05 : 1.0;
        Plane<RGBA32> texture;
        if (!TextureFromFile(t, a.path, scale, a.flagIsOne(0), texture)) return false;
        Plane<uint8_t> grey;
        grey.allocate(w, h);
        ToGreyPlane(ConstBytePicture::packed(AsBytes(texture.data()), w, h, 4), BytePicture::packed(grey.data(), w, h, 1));
        texture.release();
        AllocSrcBuffer24(e, t.canvas, t.layers.currentWithPixels());
        AllocDstBuffer24(e, t.canvas);
        const float azimuth = float(Percent(a, 1) * 3.6 / 360 * 6.28), elevation = float(Percent(a, 2) * 3.6 / 360 * 3.14);
        EmbossRgB24(ConstBytePicture::packed(grey.data(), w, h, 1),
                    ConstBytePicture::packed(AsBytes(e.source24.data()), w, h, 3),
                    BytePicture::packed(AsBytes(e.dest24.data()), w, h, 3), azimuth, elevation, Truncated(Percent(a, 3) * 0.5));
        MaskedWriteBackRGB24(t, e.dest24.data());
        e.source24.release();
        e.dest24.release();
        return true;
    });
}

bool StepTexturizeBump(const EffectCall& call, const FramePictures&) {
    return Guarded([&] {
        const EffectTarget& t = call.target;
        const EffectParams& a = call.params;
        const int32_t w = t.canvas.width, h = t.canvas.height;
        const double scale = a.flagIsOne(5) ? Percent(a, 5) * 0.05 : 1.0;
        Plane<RGBA32> texture;
        if (!TextureFromFile(t, a.path, scale, a.flagIsOne(1), texture)) return false;
        uint8_t* T = AsBytes(texture.data());
        // The relief shaded as a lit bump map; should it not run, the plain texture is laid.
        ScriptRun bump;
        if (bump.add(27)) {
            bump.set(3, Truncated(Percent(a, 1) * 2.559 + 1)), bump.set(4, Truncated(Percent(a, 2) * 0.5 + 1)),
                bump.set(5, Truncated(Percent(a, 3) * 0.5 - 25));
            bump.execute(BytePicture::packed(T, w, h, 4));
        }
        MakeOpaque(T, Pixels(w, h));
        if (t.mask.gating()) ApplyMaskToAlphaRect(t.mask, T, w * 4, 0, 0, w - 1, h - 1);
        Layer* layer = t.layers.currentWithPixels();
        if (!layer) return false;
        const int32_t mode = BlendModeId(uint8_t(a.flags[0]) != 0 ? "Texturize2" : "Texturize");
        BlendImageIntoLayer(t.canvas, t.layers, T, *layer, mode, 0, Truncated(Percent(a, 4) * 2.559), true);
        return true;
    });
}

}  // namespace calv
