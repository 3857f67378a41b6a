/*
 * Wrappers that check the RGBA32 work images match the canvas, run a displacement into the
 * destination work image, then un-premultiply it and write it into the current layer through the
 * mask. The bump path renders a map tile from an effect script, turns it grey and repeats it over
 * a canvas-sized height plane. The point-to-point path premultiplies the source in place before
 * pushing. StepDisplacementBump feeds the bump from the parameter block.
 */
#include "effects/displace/displace_effects.h"

#include <algorithm>
#include <cstring>

#include "core/picture_view.h"
#include "core/plane.h"
#include "effects/displace/displace.h"
#include "effects/frames.h"
#include "imaging/effect_scripts/script_files.h"
#include "imaging/tone_ops.h"
#include "mask/adjust.h"

namespace calv {
namespace {

uint8_t* AsBytes(RGBA32* p) { return reinterpret_cast<uint8_t*>(p); }

bool WorkImagesReady(const EffectTarget& t) {
    const EffectsState& e = t.effects;
    return !e.source32.empty() && !e.dest32.empty() && e.source32.width() == t.canvas.width &&
           e.source32.height() == t.canvas.height && e.dest32.width() == t.canvas.width &&
           e.dest32.height() == t.canvas.height;
}

// The map tile a script file draws, at the size its header gives; false when the file is
// missing, not a script, or does not render.
bool RenderScriptTile(const char* scriptPath, Plane<RGBA32>& tile) {
    Script script;
    ScriptError error;
    if (!LoadScriptFile(scriptPath, script, error)) return false;
    tile.allocate(script.width, script.height);
    // The packed view takes the plane's rows to be script.width pixels with nothing between them.
    return RenderScript(script, BytePicture::packed(AsBytes(tile.data()), script.width, script.height, 4));
}

// The destination un-premultiplied and laid into the current layer through the mask.
void LayDestination(const EffectTarget& t) {
    Plane<RGBA32>& d = t.effects.dest32;
    // The destination is un-premultiplied in place, so afterwards dest32 itself holds straight
    // alpha.
    UnpremultiplyRGBA32(BytePicture::packed(AsBytes(d.data()), d.width(), d.height(), 4));
    MaskedWriteBack(t, d.data());
}

}  // namespace

bool DisplaceByMapTile(const EffectTarget& t, PixelView<const RGBA32> tile, double amount, int32_t edgeMode) {
    // The sizes are checked against the canvas because the packed views below take their sides
    // from the canvas.
    if (!WorkImagesReady(t) || tile.empty()) return false;
    const int32_t w = t.canvas.width, h = t.canvas.height;
    const int32_t tileWidth = tile.width, tileHeight = tile.height;
    // The tile as grey, repeated over the canvas from the top-left corner.
    Plane<uint8_t> tileGrey, heights;
    tileGrey.allocate(tileWidth, tileHeight);
    heights.allocate(w, h);
    // The tile's stride counts pixels; multiplied by sizeof(RGBA32) it gives the byte distance
    // between rows that the view needs.
    ToGreyPlane(ConstBytePicture(reinterpret_cast<const uint8_t*>(tile.pixels), tileWidth, tileHeight, 4,
                                 std::ptrdiff_t(tile.stride) * std::ptrdiff_t(sizeof(RGBA32))),
                BytePicture::packed(tileGrey.data(), tileWidth, tileHeight, 1));
    for (int32_t y = 0; y < h; ++y) {
        // Canvas row y takes tile row y % tileHeight, and each copy is cut at the right edge: a
        // canvas 100 wide over a tile 64 wide copies 64 bytes, then 36.
        const uint8_t* from = tileGrey.data() + size_t(y % tileHeight) * size_t(tileWidth);
        uint8_t* to = heights.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; x += tileWidth) std::memcpy(to + x, from, size_t(std::min(tileWidth, w - x)));
    }
    EffectsState& e = t.effects;
    if (!DisplaceByHeights(ConstBytePicture::packed(AsBytes(e.source32.data()), w, h, 4),
                           BytePicture::packed(AsBytes(e.dest32.data()), w, h, 4), heights, amount,
                           DisplaceEdgeOf(edgeMode)))
        return false;
    LayDestination(t);
    return true;
}

void DisplacementBump(const EffectTarget& t, const char* scriptPath, double amount, int32_t edgeMode) {
    Plane<RGBA32> tile;
    // A null path or a script that does not render leaves the layer alone; whether
    // DisplaceByMapTile succeeds is not passed on.
    if (!scriptPath || !RenderScriptTile(scriptPath, tile)) return;
    DisplaceByMapTile(t, tile, amount, edgeMode);
}

void WarpPointToPoint(const EffectTarget& t, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!WorkImagesReady(t)) return;
    EffectsState& e = t.effects;
    const int32_t w = t.canvas.width, h = t.canvas.height;
    // Premultiplying rewrites source32 itself, and it stays premultiplied even when PushPicture
    // refuses the views.
    PremultiplyRGBA32(BytePicture::packed(AsBytes(e.source32.data()), w, h, 4));
    if (PushPicture(ConstBytePicture::packed(AsBytes(e.source32.data()), w, h, 4),
                    BytePicture::packed(AsBytes(e.dest32.data()), w, h, 4), x1, y1, x2, y2))
        LayDestination(t);
}

bool StepDisplacementBump(const EffectCall& call, const FramePictures&) {
    const EffectParams& p = call.params;
    // Slider 0 gives the amount in per cent. The colour is packed red first, and DisplaceEdgeOf
    // keeps only the two low bits, so red alone picks the edge mode. The step reports true
    // whatever happened.
    DisplacementBump(call.target, p.path, double(p.percent(0)), p.red | p.green << 8 | p.blue << 16);
    return true;
}

}  // namespace calv
