/*
 * Builds the paper texture in MaskState from a layer's grey, and frees it again. CreateTexture
 * allocates the plane only when it is empty, so an existing plane keeps its size until
 * DeleteTexture releases it. Each byte is the mean of the three 16-bit channels taken to 8 bits
 * and kept to 4..250, so the texture never holds 0 or 255.
 */
#include "mask/texture.h"

#include <algorithm>

namespace calv {
namespace {

constexpr uint8_t kTextureMin = 4;
constexpr uint8_t kTextureMax = 250;

}  // namespace

uint8_t* CreateTexture(const CanvasState& canvas, MaskState& mask, const Plane<RGBA64>& layer) {
    Plane<G8>& texture = mask.texture;
    if (texture.empty()) texture.allocate(canvas.width, canvas.height);
    // Canvas pixels the layer does not reach read as white paper.
    if (layer.width() < texture.width() || layer.height() < texture.height()) texture.fill(kTextureMax);
    const int32_t w = std::min(layer.width(), texture.width());
    const int32_t h = std::min(layer.height(), texture.height());
    for (int32_t y = 0; y < h; ++y) {
        const RGBA64* s = layer.row(y);
        G8* t = texture.row(y);
        for (int32_t x = 0; x < w; ++x) {
            // White (65535, 65535, 65535) gives 255, which is clamped to 250. Black gives 0, which
            // is raised to 4.
            const uint32_t grey = ((uint32_t(s[x].r) + s[x].g + s[x].b) / 3) >> 8;
            t[x] = uint8_t(std::clamp<uint32_t>(grey, kTextureMin, kTextureMax));
        }
    }
    return texture.data();
}

void DeleteTexture(MaskState& mask) { mask.texture.release(); }

}  // namespace calv
