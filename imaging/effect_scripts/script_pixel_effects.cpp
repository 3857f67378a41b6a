// Numbered filters: edges, reliefs and rank filters read the picture's grey (one byte plane
// of the picture's size); colourising works from a table by lightness. Alpha is kept, except
// by the rank filters, which treat all four channels alike. Slots are clamped first.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/alloc.h"
#include "core/picture_view.h"
#include "imaging/colour_space.h"
#include "imaging/effect_scripts/numbered_effect_families.h"
#include "imaging/opencv_setup.h"
#include "imaging/tone_ops.h"

namespace calv {
namespace {

size_t PixelIndex(int32_t width, int32_t x, int32_t y) { return size_t(y) * size_t(width) + size_t(x); }

// The picture's grey, one byte a pixel in packed rows; null when it cannot be allocated.
std::unique_ptr<uint8_t[]> GreyPlane(ConstBytePicture rgba) {
    std::unique_ptr<uint8_t[]> grey;
    try {
        grey = AllocateBlock<uint8_t>(size_t(rgba.width) * size_t(rgba.height));
        ToGreyPlane(rgba, BytePicture::packed(grey.get(), rgba.width, rgba.height, 1));
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const cv::Exception&) {
        return nullptr;
    }
    return grey;
}

// The grey's slope at (x, y) measured over `reach` pixels each way (a Sobel operator spread
// out), in grey levels per `reach` pixels: -255..255 each way. Neighbours beyond the edges
// repeat the edge.
struct Slope {
    double x, y;
};

class SlopeReader {
public:
    SlopeReader(const uint8_t* grey, int32_t width, int32_t height, int32_t reach)
        : grey_(grey), width_(width), height_(height), reach_(reach) {}

    // Rows y - reach, y, y + reach (clamped), read across by `at`.
    void row(int32_t y) {
        above_ = &grey_[PixelIndex(width_, 0, std::max(y - reach_, 0))];
        middle_ = &grey_[PixelIndex(width_, 0, y)];
        below_ = &grey_[PixelIndex(width_, 0, std::min(y + reach_, height_ - 1))];
    }
    // Columns x - reach, x, x + reach, clamped, of the current rows.
    Slope at(int32_t x) const {
        const int32_t x0 = std::max(x - reach_, 0), x2 = std::min(x + reach_, width_ - 1);
        const int32_t sx = above_[x2] + 2 * middle_[x2] + below_[x2] - above_[x0] - 2 * middle_[x0] - below_[x0];
        const int32_t sy = below_[x0] + 2 * below_[x] + below_[x2] - above_[x0] - 2 * above_[x] - above_[x2];
        return {sx / 8.0, sy / 8.0};
    }

private:
    const uint8_t* grey_;
    int32_t width_, height_, reach_;
    const uint8_t *above_ = nullptr, *middle_ = nullptr, *below_ = nullptr;
};

uint8_t ToByte(double v) { return uint8_t(std::clamp(v, 0.0, 255.0) + 0.5); }

}  // namespace

// Edge: where the grey changes across a pixel by more than a third of the threshold (slot 3,
// 0..255: the full threshold still shows the edges of strong contrast), a line whose darkness is the excess times the
// strength (slot 4, 0..100: gain 0.2 to 4.2), on white; slot 5 (0..100) widens the lines (the change is measured across
// 1 to 6 pixels each way). Slot 6 draws white lines on black instead. Alpha is kept.
bool ScriptEdge(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const double threshold = std::clamp(slots[3], 0, 255) / 3.0;
    const double gain = (std::clamp(slots[4], 0, 1000) + 5) / 25.0;
    const int32_t reach = 1 + std::clamp(slots[5], 0, 100) / 20;
    const bool whiteOnBlack = slots[6] != 0;
    const std::unique_ptr<uint8_t[]> grey = GreyPlane(rgba);
    if (!grey) return false;
    SlopeReader slope(grey.get(), width, height, reach);
    for (int32_t y = 0; y < height; ++y) {
        slope.row(y);
        uint8_t* p = rgba.row(y);
        for (int32_t x = 0; x < width; ++x, p += 4) {
            const Slope s = slope.at(x);
            // The slope is per pixel; a hard step of 255 changes by 255 across the pixel.
            const double line = std::max(0.0, 2 * std::sqrt(s.x * s.x + s.y * s.y) - threshold) * gain;
            const uint8_t v = ToByte(whiteOnBlack ? line : 255 - line);
            p[0] = p[1] = p[2] = v;
        }
    }
    return true;
}

// Emboss: the grey taken as a height field (depth, slot 3: 1..1000, 256 = steep) and lit from
// the azimuth of slot 4 (degrees, counter-clockwise from the right) at the elevation of
// slot 5 (degrees above the picture): flat ground is mid grey, slopes facing the light
// brighter, slopes turned away darker. Slot 7 (0..100) mixes in the picture's colours shaded
// by that relief; 0 gives the plain grey relief. Alpha is kept.
bool ScriptEmboss(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const double k = std::clamp(slots[3], 1, 1000) / 2048.0;
    const double azimuth = (slots[4] % 360) * std::numbers::pi / 180;
    const double elevation = (slots[5] % 360) * std::numbers::pi / 180;
    const double mix = std::clamp(slots[7], 0, 100) / 100.0;
    const double lx = std::cos(azimuth) * std::cos(elevation), ly = -std::sin(azimuth) * std::cos(elevation);
    const double lz = std::sin(elevation);
    const double spread = 128 / std::max(0.3, 1 - std::abs(lz));
    const std::unique_ptr<uint8_t[]> grey = GreyPlane(rgba);
    if (!grey) return false;
    SlopeReader slope(grey.get(), width, height, 1);
    for (int32_t y = 0; y < height; ++y) {
        slope.row(y);
        uint8_t* p = rgba.row(y);
        for (int32_t x = 0; x < width; ++x, p += 4) {
            const Slope s = slope.at(x);
            const double nx = -s.x * k, ny = -s.y * k;
            const double shade = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1);
            const double relief = std::clamp(128 + spread * (shade - lz), 0.0, 255.0);
            for (int c = 0; c < 3; ++c) p[c] = ToByte(relief + (p[c] * relief / 128 - relief) * mix);
        }
    }
    return true;
}

namespace {

// Grey-level dilation (maximum) or erosion (minimum) of all four channels over a disc of
// radius slot 3 (1..100 pixels).
bool RankFilter(const ScriptSlots& slots, BytePicture rgba, bool maximum) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t radius = std::clamp(slots[3], 1, 100);
    OpenCvSingleThreaded();
    try {
        cv::Mat picture = ViewOf(rgba);
        const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
        if (maximum)
            cv::dilate(picture, picture, disc, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        else
            cv::erode(picture, picture, disc, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        return picture.data == rgba.data;
    } catch (const cv::Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

// Maximum: every channel the largest within the radius; light areas spread.
bool ScriptMaximum(const ScriptSlots& slots, BytePicture rgba) { return RankFilter(slots, rgba, true); }

// Minimum: every channel the smallest within the radius; dark areas spread.
bool ScriptMinimum(const ScriptSlots& slots, BytePicture rgba) { return RankFilter(slots, rgba, false); }

// Bump: the picture lit as a surface raised by its own brightness (depth, slot 3: 1..1000).
// The light stands at height slot 4 (1..1000) and is moved toward the top left by slot 5
// (-1000..1000; negative toward the bottom right). Flat ground keeps its colour; slopes
// facing the light brighten (up to twice), slopes turned away darken. Alpha is kept.
bool ScriptBump(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const double k = std::clamp(slots[3], 1, 1000) / 512.0;
    const double lightHeight = std::clamp(slots[4], 1, 1000), offset = std::clamp(slots[5], -1000, 1000);
    const double norm = std::sqrt(2 * offset * offset + lightHeight * lightHeight);
    const double lx = -offset / norm, ly = -offset / norm, lz = lightHeight / norm;
    const std::unique_ptr<uint8_t[]> grey = GreyPlane(rgba);
    if (!grey) return false;
    SlopeReader slope(grey.get(), width, height, 1);
    for (int32_t y = 0; y < height; ++y) {
        slope.row(y);
        uint8_t* p = rgba.row(y);
        for (int32_t x = 0; x < width; ++x, p += 4) {
            const Slope s = slope.at(x);
            const double nx = -s.x * k, ny = -s.y * k;
            const double shade = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1);
            const double light = std::clamp(shade / lz, 0.0, 2.0);
            for (int c = 0; c < 3; ++c) p[c] = ToByte(p[c] * light);
        }
    }
    return true;
}

// Colourize: every pixel takes the hue of slot 3 and the saturation of slot 4 (each 0..255
// for a full turn / full saturation) at its own HSL lightness, shifted by slot 5: 128 keeps
// it, 0 makes everything black, 255 white. Alpha is kept.
bool ScriptColourize(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const double hue = std::clamp(slots[3], 0, 255) * 360.0 / 256;
    const double saturation = std::clamp(slots[4], 0, 255) / 255.0;
    const int32_t shift = std::clamp(slots[5], 0, 255);
    // The result depends only on max + min of the pixel's channels: 511 colours.
    RGB8 byLightness[511];
    for (int sum = 0; sum <= 510; ++sum) {
        double l = sum / 510.0;
        l = shift <= 128 ? l * shift / 128 : l + (1 - l) * (shift - 128) / 127;
        byLightness[sum] = HSLToRGB(hue, saturation, std::clamp(l, 0.0, 1.0));
    }
    for (int32_t y = 0; y < rgba.height; ++y) {
        uint8_t* p = rgba.row(y);
        for (int32_t x = 0; x < rgba.width; ++x, p += 4) {
            const RGB8 c = byLightness[std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    }
    return true;
}

}  // namespace calv
