/*
 * Scales a tile picture, repeats it over a larger RGBA32 picture, and rewrites alpha or colour
 * bytes of packed four-byte pixels in place. ScaleTile either copies, resizes the whole tile, or
 * samples only the wanted top-left corner. TilePicture lays the first tile-height rows tile by
 * tile, then copies each later row from the row one tile height above it. The byte helpers expect
 * `count` pixels to be present at the pointer.
 */
#include "effects/pattern/pattern_tiles.h"

#include <algorithm>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "imaging/opencv_setup.h"

namespace calv {

namespace {

// Scaling and tiling accept only four-byte pixels; an empty view fails here too.
bool Rgba(ConstBytePicture picture) { return !picture.empty() && picture.channels == 4; }

}  // namespace

bool ScaleTile(ConstBytePicture src, int32_t tileWidth, int32_t tileHeight, BytePicture dst) {
    if (!Rgba(src) || !Rgba(dst) || tileWidth <= 0 || tileHeight <= 0 || dst.width > tileWidth ||
        dst.height > tileHeight)
        return false;
    OpenCvSingleThreaded();
    const int32_t w = src.width, h = src.height, outWidth = dst.width, outHeight = dst.height;
    const cv::Mat from = ViewOf(src);
    cv::Mat to = ViewOf(dst);
    // The destination is exactly the tile size, so a plain copy or a whole resize fills it.
    if (outWidth == tileWidth && outHeight == tileHeight) {
        if (tileWidth == w && tileHeight == h) {
            from.copyTo(to);
        } else {
            // Area averaging is used only when neither side grows; 200x100 to 100x120 grows in
            // height, so bicubic is used.
            const bool shrinks = tileWidth <= w && tileHeight <= h;
            cv::resize(from, to, to.size(), 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_CUBIC);
        }
        return true;
    }
    // Only a corner of the scaled tile is wanted: the same pixel centres as a whole
    // resize, sampled straight into the corner.
    const double sx = double(w) / tileWidth, sy = double(h) / tileHeight;
    // Maps a destination pixel to its source position; with sx = 0.5, destination x = 0 samples
    // source −0.25 and x = 1 samples 0.25, the same centres cv::resize uses.
    const cv::Matx23d toSource(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5);
    cv::warpAffine(from, to, toSource, to.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return true;
}

void TilePicture(ConstBytePicture tile, BytePicture dst) {
    if (!Rgba(tile) || !Rgba(dst)) return;
    const int32_t tw = tile.width, th = tile.height, w = dst.width, h = dst.height;
    const std::size_t rowBytes = std::size_t(w) * 4;
    // The first th rows are laid tile by tile; every later row repeats the row th above it.
    for (int32_t y = 0; y < std::min(th, h); ++y) {
        uint8_t* out = dst.row(y);
        const uint8_t* in = tile.row(y);
        // The last copy in a row is clipped to w − x pixels; w = 10 and tw = 4 copy 4, 4 and 2.
        for (int32_t x = 0; x < w; x += tw)
            std::memcpy(out + std::size_t(x) * 4, in, std::size_t(std::min(tw, w - x)) * 4);
    }
    // Each row copies one already filled; when th ≥ h the loop does nothing.
    for (int32_t y = th; y < h; ++y) std::memcpy(dst.row(y), dst.row(y - th), rowBytes);
}

void MakeOpaque(uint8_t* rgba, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) rgba[i * 4 + 3] = 255;
}

void InvertColoursRgba(uint8_t* rgba, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        rgba[0] = uint8_t(255 - rgba[0]);
        rgba[1] = uint8_t(255 - rgba[1]);
        rgba[2] = uint8_t(255 - rgba[2]);
    }
}

}  // namespace calv
