// Geometric numbered effects. Each one says, for every pixel of the result, where in the
// picture it is read from (a map), and the picture is resampled bilinearly through that map
// in strips of rows, so memory stays at one copy of the picture plus a strip of map. All
// four channels move together. Slots are clamped to sane ranges first: callers compute them
// from sliders, but any int32 may arrive.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/alloc.h"
#include "core/picture_view.h"
#include "core/random.h"
#include "imaging/effect_scripts/numbered_effect_families.h"
#include "imaging/opencv_setup.h"
#include "imaging/resample.h"

namespace calv {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

int32_t ClampSlot(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

size_t PictureBytes(int32_t w, int32_t h) { return size_t(w) * size_t(h) * 4; }

// What a map reads where it points outside the picture.
enum class Outside { edge, wrap, clear };

int BorderOf(Outside o) {
    switch (o) {
    case Outside::wrap: return cv::BORDER_WRAP;
    case Outside::clear: return cv::BORDER_CONSTANT;
    default: return cv::BORDER_REPLICATE;
    }
}

// The copy of the picture a map reads from, kept between runs while a KeepScriptCopies
// lives on this thread.
struct KeptCopy {
    std::unique_ptr<uint8_t[]> block;
    size_t bytes = 0;
    int keepers = 0;
};
thread_local KeptCopy keptCopy;

// Copies a picture's rows into a block of packed rows of the same shape.
void CopyRows(ConstBytePicture from, uint8_t* packed) {
    const size_t rowBytes = size_t(from.rowValues());
    if (from.isPacked()) {
        std::memcpy(packed, from.data, rowBytes * size_t(from.height));
        return;
    }
    for (int32_t y = 0; y < from.height; ++y) std::memcpy(packed + rowBytes * size_t(y), from.row(y), rowBytes);
}

// Copies packed rows back over a picture of the same shape.
void RestoreRows(const uint8_t* packed, BytePicture to) {
    const size_t rowBytes = size_t(to.rowValues());
    for (int32_t y = 0; y < to.height; ++y) std::memcpy(to.row(y), packed + rowBytes * size_t(y), rowBytes);
}

// A copy of the picture in packed rows: the kept block when there is one to keep, else `own`.
uint8_t* CopyOf(ConstBytePicture rgba, std::unique_ptr<uint8_t[]>& own) {
    const size_t bytes = PictureBytes(rgba.width, rgba.height);
    uint8_t* copy;
    if (keptCopy.keepers > 0) {
        if (keptCopy.bytes < bytes) {
            keptCopy.block.reset();
            keptCopy.bytes = 0;
            keptCopy.block = AllocateBlock<uint8_t>(bytes);
            keptCopy.bytes = bytes;
        }
        copy = keptCopy.block.get();
    } else {
        own = AllocateBlock<uint8_t>(bytes);
        copy = own.get();
    }
    CopyRows(rgba, copy);
    return copy;
}

// Resamples the picture through a map: fillRow(y, xs, ys) gives, for each x of row y, the
// point of the original picture that lands there. Rows are mapped in strips of about 64K
// pixels. False (picture untouched) when the copy of the picture cannot be made.
template <class FillRow>
bool RemapPicture(BytePicture rgba, Outside outside, FillRow&& fillRow, bool nearest = false) {
    const int32_t w = rgba.width, h = rgba.height;
    std::unique_ptr<uint8_t[]> own;
    const uint8_t* original;
    cv::Mat xs, ys;
    const int32_t strip = std::clamp(65536 / w, 1, h);
    try {
        original = CopyOf(rgba, own);
        xs.create(strip, w, CV_32F);
        ys.create(strip, w, CV_32F);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const cv::Exception&) {
        return false;
    }
    OpenCvSingleThreaded();
    const cv::Mat source = ViewOf(ConstBytePicture::packed(original, w, h, 4));
    // Points far outside all read the same border; keeping them near the picture keeps
    // OpenCV's fixed-point arithmetic in range, and a NaN never reaches it.
    const float reach = 4.0f * float(std::max(w, h)) + 8.0f;
    try {
        for (int32_t top = 0; top < h; top += strip) {
            const int32_t rows = std::min(strip, h - top);
            for (int32_t r = 0; r < rows; ++r) {
                float* px = xs.ptr<float>(r);
                float* py = ys.ptr<float>(r);
                fillRow(top + r, px, py);
                for (int32_t x = 0; x < w; ++x) {  // written so that a NaN becomes -reach
                    px[x] = px[x] > -reach ? (px[x] < reach ? px[x] : reach) : -reach;
                    py[x] = py[x] > -reach ? (py[x] < reach ? py[x] : reach) : -reach;
                }
            }
            cv::Mat out = ViewOf(rgba.sub(0, top, w, rows));
            cv::remap(source, out, xs.rowRange(0, rows), ys.rowRange(0, rows),
                      nearest ? cv::INTER_NEAREST : cv::INTER_LINEAR, BorderOf(outside), cv::Scalar::all(0));
        }
    } catch (const cv::Exception&) {
        RestoreRows(original, rgba);  // as it was
        return false;
    }
    return true;
}

// The per-pixel arithmetic of the maps is written in float without branches or table
// look-ups, so that the compiler can work on several pixels at once.

// t less its whole part rounded toward minus infinity (0 <= result < 1); |t| below 2^31.
inline float FractionOf(float t) {
    const float whole = float(int32_t(t));
    return t - (whole > t ? whole - 1 : whole);
}

// sin of an angle in turns (1 = a full circle), |turns| below 2^31: folded into the first
// quarter turn and taken from a polynomial there, within 4e-6.
inline float SinTurns(float turns) {
    float u = FractionOf(turns);                    // 0..1
    u = u > 0.5f ? u - 1 : u;                       // -0.5..0.5, same sine
    const float a = std::abs(u);
    const float q = (a > 0.25f ? 0.5f - a : a) * float(kTwoPi);  // 0..pi/2, same |sine|
    const float q2 = q * q;
    const float s = q * (1 + q2 * (-1.0f / 6 + q2 * (1.0f / 120 + q2 * (-1.0f / 5040 + q2 * (1.0f / 362880)))));
    return u < 0 ? -s : s;
}

inline float CosTurns(float turns) { return SinTurns(turns + 0.25f); }

// The angle of (x, y) in turns, -0.5..0.5, as atan2 gives it, from a polynomial: within
// 1e-5 radians, a few hundredths of a pixel at the far corner of the largest canvas.
inline float TurnOf(float y, float x) {
    const float ax = std::abs(x), ay = std::abs(y);
    const float big = std::max(ax, ay), small = std::min(ax, ay);
    const float a = big > 0 ? small / big : 0, s = a * a;
    float r = a * (0.9998660f + s * (-0.3302995f + s * (0.1801410f + s * (-0.0851330f + s * 0.0208351f))));
    r = ay > ax ? float(std::numbers::pi / 2) - r : r;
    r = x < 0 ? float(std::numbers::pi) - r : r;
    r = y < 0 ? -r : r;
    return r * float(1 / kTwoPi);
}

}  // namespace

KeepScriptCopies::KeepScriptCopies() { ++keptCopy.keepers; }

KeepScriptCopies::~KeepScriptCopies() {
    if (--keptCopy.keepers == 0) {
        keptCopy.block.reset();
        keptCopy.bytes = 0;
    }
}

// Twirl: the picture is cut into cells (slot 4 across, slot 5 down; one cell is the whole
// picture) and each cell's inscribed ellipse is turned clockwise about its centre by the
// angle of slot 3 (degrees), fully at the centre and falling off to nothing at the rim, so the cells stay
// joined and a tiled picture stays seamless. Slot 7 alternates the direction from cell to
// cell like meshing gears.
bool ScriptTwirl(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const double angleTurns = ClampSlot(slots[3], -3600, 3600) / 360.0;
    const int32_t across = ClampSlot(slots[4], 1, std::max(1, std::min(1000, width / 4)));
    const int32_t down = ClampSlot(slots[5], 1, std::max(1, std::min(1000, height / 4)));
    const bool alternate = slots[7] != 0;
    const double cw = double(width) / across, ch = double(height) / down;
    const double rx = cw / 2, ry = ch / 2;
    // Each column's place across its cell (-1..1) and the turn at its cells' centres
    // (reading from counter-clockwise turns the picture clockwise).
    std::vector<float> placeAcross, turnAcross;
    try {
        placeAcross.resize(size_t(width));
        turnAcross.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t x = 0; x < width; ++x) {
        const int32_t cell = std::min(int32_t((x + 0.5) / cw), across - 1);
        placeAcross[x] = float((x - ((cell + 0.5) * cw - 0.5)) / rx);
        turnAcross[x] = float(alternate && cell % 2 ? angleTurns : -angleTurns);
    }
    return RemapPicture(rgba, Outside::edge, [&](int32_t y, float* xs, float* ys) {
        const int32_t j = std::min(int32_t((y + 0.5) / ch), down - 1);
        const double cy = (j + 0.5) * ch - 0.5;
        const float v = float((y - cy) / ry), rowTurn = alternate && j % 2 ? -1.0f : 1.0f;
        const float fx = float(rx), fy = float(ry), fcy = float(cy);
        const float* u = placeAcross.data();
        const float* turn = turnAcross.data();
        for (int32_t x = 0; x < width; ++x) {
            const float r2 = u[x] * u[x] + v * v;
            const float fall = 1 - std::sqrt(std::min(r2, 1.0f));
            const float a = rowTurn * turn[x] * fall * fall;
            const float sa = SinTurns(a), ca = CosTurns(a);
            const bool inside = r2 < 1;
            xs[x] = inside ? float(x) + (u[x] * ca - v * sa - u[x]) * fx : float(x);
            ys[x] = inside ? fcy + (u[x] * sa + v * ca) * fy : float(y);
        }
    });
}

// Sine distortion: each row shifts sideways by a sine of its height (slot 3 amplitude in
// pixels, slot 5 waves down the picture, slot 7 phase in pixels of the width) and each
// column up or down by a sine of its place across (slots 4, 6, 8 likewise). An amplitude
// is held to where the shift's slope reaches 1 (wave length / 2 pi): steeper shifts would
// fold the picture over itself into stripes. Slot 9 wraps the picture around its edges,
// so a tile stays a tile.
bool ScriptSineDistortion(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const int32_t side = std::max(width, height);
    const double wx = ClampSlot(slots[5], -10000, 10000), wy = ClampSlot(slots[6], -10000, 10000);
    auto held = [](int32_t amplitude, int32_t limit, double length, double waves) {
        const double most = waves == 0 ? limit : std::min<double>(limit, length / (kTwoPi * std::abs(waves)));
        return std::clamp<double>(amplitude, -most, most);
    };
    const double ax = held(slots[3], 2 * side, height, wx), ay = held(slots[4], 2 * side, width, wy);
    const double phx = double(slots[7] % width) / width, phy = double(slots[8] % height) / height;
    const Outside outside = slots[9] != 0 ? Outside::wrap : Outside::edge;
    std::vector<float> rowShift, columnShift;
    try {
        rowShift.resize(size_t(height));
        columnShift.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t y = 0; y < height; ++y) rowShift[y] = float(ax * std::sin(kTwoPi * (wx * y / height + phx)));
    for (int32_t x = 0; x < width; ++x) columnShift[x] = float(ay * std::sin(kTwoPi * (wy * x / width + phy)));
    return RemapPicture(rgba, outside, [&](int32_t y, float* xs, float* ys) {
        for (int32_t x = 0; x < width; ++x) {
            xs[x] = float(x) + rowShift[y];
            ys[x] = float(y) + columnShift[x];
        }
    });
}

// Waves: ripples of wavelength slot 3 (pixels, at least 4) and amplitude slot 4 (pixels, held
// to the wavelength / 2 pi, beyond which the ripples would fold over). Slot 5 = 0: rings spreading from the centre,
// pixels pushed in and out along the radius, slot 6 shifting the rings' phase (degrees); slot 5 set: parallel waves
// travelling in the direction of slot 6 (degrees), pixels pushed across it; these wrap around the edges so a tile stays
// a tile.
bool ScriptWaves(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const double wavelength = ClampSlot(slots[3], 4, 1 << 16);
    const double amplitude = std::min<double>(ClampSlot(slots[4], 0, 1 << 16), wavelength / kTwoPi);
    const bool parallel = slots[5] != 0;
    const double directionTurns = (slots[6] % 360) / 360.0;
    if (parallel) {
        const float dx = CosTurns(float(directionTurns)), dy = SinTurns(float(directionTurns));
        const float amp = float(amplitude), perPixel = float(1 / wavelength);
        return RemapPicture(rgba, Outside::wrap, [&](int32_t y, float* xs, float* ys) {
            const float along = float(y) * dy;
            for (int32_t x = 0; x < width; ++x) {
                const float push = amp * SinTurns((float(x) * dx + along) * perPixel);
                xs[x] = float(x) - dy * push;
                ys[x] = float(y) + dx * push;
            }
        });
    }
    const float cx = float(width - 1) / 2, cy = float(height - 1) / 2;
    const float amp = float(amplitude), perPixel = float(1 / wavelength), phase = float(directionTurns);
    return RemapPicture(rgba, Outside::edge, [&](int32_t y, float* xs, float* ys) {
        const float vy = float(y) - cy;
        for (int32_t x = 0; x < width; ++x) {
            const float vx = float(x) - cx, r = std::sqrt(vx * vx + vy * vy);
            const float push = amp * SinTurns(r * perPixel + phase) / std::max(r, 1e-6f);  // 0 x finite at the centre
            xs[x] = float(x) + vx * push;
            ys[x] = float(y) + vy * push;
        }
    });
}

// Divider: the picture cut into a grid of panels (slot 3 across, slot 4 down); panels in odd
// columns are mirrored left to right and panels in odd rows top to bottom, each in place.
bool ScriptDivider(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const int32_t across = ClampSlot(slots[3], 1, width), down = ClampSlot(slots[4], 1, height);
    std::vector<float> column;
    try {
        column.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Panel i spans [i w / n, (i + 1) w / n); a mirrored one reads start + end - 1 - x.
    auto mirrored = [](int32_t p, int32_t size, int32_t n) {
        const int32_t i = int32_t(((int64_t(p) + 1) * n - 1) / size);  // the last panel starting at or before p
        const int32_t start = int32_t(int64_t(i) * size / n), end = int32_t(int64_t(i + 1) * size / n);
        return i % 2 ? start + end - 1 - p : p;
    };
    for (int32_t x = 0; x < width; ++x) column[x] = float(mirrored(x, width, across));
    return RemapPicture(rgba, Outside::edge, [&](int32_t y, float* xs, float* ys) {
        const float row = float(mirrored(y, height, down));
        std::copy(column.begin(), column.end(), xs);
        std::fill(ys, ys + width, row);
    });
}

// Carpet: the whole picture shrunk to a tile of slot 3 x slot 4 pixels (at least 4) and laid
// edge to edge from the top left corner.
bool ScriptCarpet(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const int32_t tw = ClampSlot(slots[3], std::min(4, width), width);
    const int32_t th = ClampSlot(slots[4], std::min(4, height), height);
    std::vector<uint8_t> tile;
    try {
        tile.resize(PictureBytes(tw, th));
        if (!ResamplePicture(rgba, BytePicture::packed(tile.data(), tw, th, 4))) return false;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const cv::Exception&) {
        return false;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = tile.data() + PictureBytes(tw, y % th);
        uint8_t* row = rgba.row(y);
        for (int32_t x = 0; x < width; x += tw)
            std::memcpy(row + size_t(x) * 4, from, size_t(std::min(tw, width - x)) * 4);
    }
    return true;
}

// Voxel: blocks of slot 3 pixels (at least 2) filled with their mean colour (weighted by
// alpha, so transparent pixels lend no colour) and mean alpha, each raised by a bevel: its
// top and left rims lightened, its bottom and right rims darkened. The bevel curves keep
// black and white (and so full and empty alpha carried in a colour channel) as they are.
bool ScriptVoxel(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const int32_t block = ClampSlot(slots[3], 2, std::max(2, std::max(width, height)));
    const int32_t rim = std::max(1, block / 6);
    uint8_t light[256], dark[256];
    for (int v = 0; v < 256; ++v) {
        light[v] = uint8_t(std::lround(255 * std::pow(v / 255.0, 0.6)));
        dark[v] = uint8_t(std::lround(255 * std::pow(v / 255.0, 1.7)));
    }
    for (int32_t by = 0; by < height; by += block) {
        const int32_t bh = std::min(block, height - by);
        for (int32_t bx = 0; bx < width; bx += block) {
            const int32_t bw = std::min(block, width - bx);
            uint64_t sum[4] = {}, plain[3] = {};
            for (int32_t y = by; y < by + bh; ++y) {
                const uint8_t* p = rgba.row(y) + size_t(bx) * 4;
                for (int32_t x = 0; x < bw; ++x, p += 4) {
                    for (int c = 0; c < 3; ++c) sum[c] += uint64_t(p[c]) * p[3], plain[c] += p[c];
                    sum[3] += p[3];
                }
            }
            const uint64_t n = uint64_t(bw) * uint64_t(bh);
            uint8_t mean[4];
            for (int c = 0; c < 3; ++c)
                mean[c] = uint8_t(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : (plain[c] + n / 2) / n);
            mean[3] = uint8_t((sum[3] + n / 2) / n);
            for (int32_t y = 0; y < bh; ++y) {
                uint8_t* p = rgba.row(by + y) + size_t(bx) * 4;
                for (int32_t x = 0; x < bw; ++x, p += 4) {
                    // Which rim the pixel is on: the nearer of the lit (top, left) and the
                    // shaded (bottom, right) edges, within the rim width.
                    const int32_t lit = std::min(x, y), shaded = std::min(bw - 1 - x, bh - 1 - y);
                    const uint8_t* curve = nullptr;
                    if (lit < rim && lit <= shaded)
                        curve = light;
                    else if (shaded < rim)
                        curve = dark;
                    for (int c = 0; c < 3; ++c) p[c] = curve ? curve[mean[c]] : mean[c];
                    p[3] = mean[3];
                }
            }
        }
    }
    return true;
}

// Glass tiles: the picture seen through square glass blocks of slot 4 pixels (at least 4).
// Each block magnifies what lies behind it about its centre and shifts it by its own random
// amount (from the seed in slot 3); slot 5 (0..100) is the refraction, 0 = clear glass,
// 25 = blocks showing half their size, shifted up to a quarter block.
bool ScriptGlass(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const int32_t tile = ClampSlot(slots[4], 4, std::max(4, std::max(width, height)));
    const double k = ClampSlot(slots[5], 0, 100) / 100.0;
    const double scale = std::max(0.05, 1 - 2 * k), shift = k * tile;
    const int32_t across = (width + tile - 1) / tile;
    RandomGenerator random{uint32_t(slots[3])};
    std::vector<float> jitter;
    try {
        jitter.resize(size_t(across) * 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int32_t jitterRow = -1;
    return RemapPicture(rgba, Outside::edge, [&](int32_t y, float* xs, float* ys) {
        // Rows come in order: each row of blocks draws its shifts once.
        const int32_t j = y / tile;
        while (jitterRow < j) {
            for (float& v : jitter) v = float((random.unit() * 2 - 1) * shift);
            ++jitterRow;
        }
        const double cy = j * tile + (tile - 1) / 2.0;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t i = x / tile;
            const double cx = i * tile + (tile - 1) / 2.0;
            xs[x] = float(cx + (x - cx) * scale + jitter[size_t(i) * 2]);
            ys[x] = float(cy + (y - cy) * scale + jitter[size_t(i) * 2 + 1]);
        }
    });
}

// Kaleidoscope: about the centre (slots 3, 4, pixels; kept on the picture) the plane is cut
// into slot 5 equal wedges (at least 2), the first starting on the line from the centre to
// the middle of the picture (to the right when the centre is the middle), and every wedge
// shows the first. Slot 6 = 0 mirrors every other wedge, so neighbours meet without a
// seam (two wedges: the picture mirrored about that line); otherwise they are turned copies.
bool ScriptKaleidoscope(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const double cx = ClampSlot(slots[3], 0, width - 1), cy = ClampSlot(slots[4], 0, height - 1);
    const int32_t wedges = ClampSlot(slots[5], 2, 256);
    const bool mirror = slots[6] == 0;
    const double wedge = 1.0 / wedges;  // in turns
    const double tx = (width - 1) / 2.0 - cx, ty = (height - 1) / 2.0 - cy;
    const double first = tx * tx + ty * ty >= 1 ? std::atan2(ty, tx) / kTwoPi : 0.0;
    // Wedge k shows the first one turned back by k wedges, or, mirrored, reflected about the
    // line halfway between them: one 2 x 2 matrix a wedge.
    struct Matrix {
        float xx, xy, yx, yy;
    };
    std::vector<Matrix> byWedge;
    std::vector<int32_t> wedgeOf;  // of each pixel of a row
    try {
        byWedge.resize(size_t(wedges));
        wedgeOf.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t k = 0; k < wedges; ++k) {
        if (mirror && k % 2) {
            const double twice = kTwoPi * (2 * first + (k + 1) * wedge);
            byWedge[k] = {float(std::cos(twice)), float(std::sin(twice)), float(std::sin(twice)), float(-std::cos(twice))};
        } else {
            const double back = -kTwoPi * k * wedge;
            byWedge[k] = {float(std::cos(back)), float(-std::sin(back)), float(std::sin(back)), float(std::cos(back))};
        }
    }
    const float fWedges = float(wedges), fFirst = float(first), fcx = float(cx), fcy = float(cy);
    return RemapPicture(rgba, Outside::edge, [&](int32_t y, float* xs, float* ys) {
        const float dy = float(y) - fcy;
        int32_t* k = wedgeOf.data();
        for (int32_t x = 0; x < width; ++x)  // the angles, several pixels at a time
            k[x] = std::min(int32_t(FractionOf(TurnOf(dy, float(x) - fcx) - fFirst) * fWedges), wedges - 1);
        for (int32_t x = 0; x < width; ++x) {
            const Matrix& m = byWedge[size_t(k[x])];
            const float dx = float(x) - fcx;
            xs[x] = fcx + m.xx * dx + m.xy * dy;
            ys[x] = fcy + m.yx * dx + m.yy * dy;
        }
    });
}

// Zoom: the picture scaled about a fixed point. Slot 3 is the share of the picture's side
// that fills it, per mille: 1000 = as it is, 500 = twice as large, 2000 = half as large
// with a clear surround. Slots 4, 5 place the fixed point, per mille of the half side from
// the middle (-1000 = the left or top edge). Slot 7 shows the pixels as crisp squares
// instead of smoothing them.
bool ScriptZoom(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const double share = ClampSlot(slots[3], 1, 100000) / 1000.0;
    const double hx = (width - 1) / 2.0, hy = (height - 1) / 2.0;
    const double cx = hx + hx * ClampSlot(slots[4], -1000, 1000) / 1000.0;
    const double cy = hy + hy * ClampSlot(slots[5], -1000, 1000) / 1000.0;
    const bool crisp = slots[7] != 0;
    return RemapPicture(
        rgba, Outside::clear,
        [&](int32_t y, float* xs, float* ys) {
            const float sy = float(cy + (y - cy) * share);
            for (int32_t x = 0; x < width; ++x) {
                xs[x] = float(cx + (x - cx) * share);
                ys[x] = sy;
            }
        },
        crisp);
}

// Rotate: turned clockwise by slot 3 degrees about the centre and scaled by slot 4 per cent
// (100 = as it is; 1..1000); what comes from outside is clear. The same turn as image tips.
bool ScriptRotate(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const double degrees = slots[3] % 360;
    const double scale = ClampSlot(slots[4], 1, 1000) / 100.0;
    return RotatePicture(rgba, -degrees, scale);
}

// Seamless: the picture blended with a copy of itself moved by half its size (wrapping
// round), whose edges already meet when tiled. Toward the edges the copy takes over, over a
// band whose width is slot 3 (0..300: 0 = no change, 300 = from the edges all the way to the
// middle); the middle stays the picture, so the copy's own seam is never seen.
bool ScriptSeamless(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const double band = ClampSlot(slots[3], 0, 300) / 300.0;
    if (band == 0) return true;
    const double bx = band * std::max(1.0, (width - 1) / 2.0), by = band * std::max(1.0, (height - 1) / 2.0);
    std::unique_ptr<uint8_t[]> original;
    std::vector<float> across;
    try {
        original = AllocateBlock<uint8_t>(PictureBytes(width, height));
        CopyRows(rgba, original.get());
        across.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Weight of the picture itself: 0 at an edge, rising to 1 at the band's inner side.
    auto ramp = [](int32_t p, int32_t size, double b) { return float(std::min(1.0, std::min(p, size - 1 - p) / b)); };
    for (int32_t x = 0; x < width; ++x) across[x] = ramp(x, width, bx);
    for (int32_t y = 0; y < height; ++y) {
        const float down = ramp(y, height, by);
        const uint8_t* self = original.get() + PictureBytes(width, y);
        const uint8_t* moved = original.get() + PictureBytes(width, (y + height / 2) % height);
        uint8_t* out = rgba.row(y);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t m = int32_t(across[x] * down * 256 + 0.5f);  // 0..256
            const uint8_t* a = self + size_t(x) * 4;
            const uint8_t* b = moved + size_t((x + width / 2) % width) * 4;
            for (int c = 0; c < 4; ++c) out[size_t(x) * 4 + c] = uint8_t((b[c] * (256 - m) + a[c] * m + 128) >> 8);
        }
    }
    return true;
}

// Tilt: the picture seen in perspective, as if turned away about its vertical (slot 3) and
// horizontal (slot 4) middle line, per mille (-1000..1000). Positive slot 3 brings the left
// side nearer (larger), negative the right; positive slot 4 the bottom, negative the top.
// The frame stays filled: the near side is magnified, up to twice at 1000.
bool ScriptTilt(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    if (width < 2 || height < 2) return true;
    const double tx = ClampSlot(slots[3], -1000, 1000) / 1000.0, ty = ClampSlot(slots[4], -1000, 1000) / 1000.0;
    // The share of the edge's length that the near edge shows (1 on the far side).
    const double left = 1 - 0.5 * std::max(0.0, tx), right = 1 - 0.5 * std::max(0.0, -tx);
    const double top = 1 - 0.5 * std::max(0.0, -ty), bottom = 1 - 0.5 * std::max(0.0, ty);
    const float hx = float(width - 1) / 2, hy = float(height - 1) / 2;
    const cv::Point2f frame[4] = {{0, 0}, {2 * hx, 0}, {2 * hx, 2 * hy}, {0, 2 * hy}};
    const cv::Point2f seen[4] = {{float(hx - hx * top), float(hy - hy * left)},
                                 {float(hx + hx * top), float(hy - hy * right)},
                                 {float(hx + hx * bottom), float(hy + hy * right)},
                                 {float(hx - hx * bottom), float(hy + hy * left)}};
    cv::Matx33d m;
    try {
        cv::getPerspectiveTransform(frame, seen).convertTo(m, CV_64F);
    } catch (const cv::Exception&) {
        return false;
    }
    return RemapPicture(rgba, Outside::edge, [&](int32_t y, float* xs, float* ys) {
        double px = m(0, 1) * y + m(0, 2), py = m(1, 1) * y + m(1, 2), pw = m(2, 1) * y + m(2, 2);
        for (int32_t x = 0; x < width; ++x, px += m(0, 0), py += m(1, 0), pw += m(2, 0)) {
            xs[x] = float(px / pw);
            ys[x] = float(py / pw);
        }
    });
}

// Scratch: slot 4 thin scratches (bounded by the area) at random places from the seed in
// slot 3, each up to slot 5 pixels long, tapering at both ends, running at slot 6 degrees
// give or take ten. Slot 7 makes them dark instead of light; slot 9 gives each its own
// random direction. Alpha is left as it is.
bool ScriptScratch(const ScriptSlots& slots, BytePicture rgba) {
    if (!IsScriptPicture(rgba)) return false;
    const int32_t width = rgba.width, height = rgba.height;
    const int64_t area = int64_t(width) * height;
    const int32_t count = int32_t(std::min<int64_t>(ClampSlot(slots[4], 0, 100000), area / 16 + 1));
    const double longest = ClampSlot(slots[5], 0, 4 * std::max(width, height));
    const double direction = (slots[6] % 360) / 360.0;
    const uint8_t target = slots[7] != 0 ? 0 : 255;
    const bool anyDirection = slots[9] != 0;
    RandomGenerator random{uint32_t(slots[3])};
    int64_t budget = 8 * area + 4096;  // pixel steps in all: bounded time whatever the slots
    auto lay = [&](int32_t x, int32_t y, double weight) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = rgba.row(y) + size_t(x) * 4;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::lround(p[c] + (target - p[c]) * weight));
    };
    for (int32_t n = 0; n < count; ++n) {
        const double midX = random.unit() * width, midY = random.unit() * height;
        const double length = longest * (0.3 + 0.7 * random.unit());
        const double a = anyDirection ? random.unit() : direction + (random.unit() - 0.5) / 18;
        const double strength = 0.35 + 0.55 * random.unit();
        const double dx = CosTurns(float(a)), dy = SinTurns(float(a));
        // One step along the longer axis per pixel; the line shared between the two pixels
        // across it by how near it passes.
        const bool steep = std::abs(dy) > std::abs(dx);
        const int32_t steps = int32_t(length * std::max(std::abs(dx), std::abs(dy)));
        for (int32_t s = 0; s <= steps && budget > 0; ++s, --budget) {
            const double f = steps ? double(s) / steps : 0.5;
            const double taper = strength * SinTurns(float(f / 2));
            const double px = midX + (f - 0.5) * length * dx, py = midY + (f - 0.5) * length * dy;
            if (steep) {
                const double fx = std::floor(px), w = px - fx;
                const int32_t y = int32_t(std::floor(py));
                lay(int32_t(fx), y, taper * (1 - w));
                lay(int32_t(fx) + 1, y, taper * w);
            } else {
                const double fy = std::floor(py), w = py - fy;
                const int32_t x = int32_t(std::floor(px));
                lay(x, int32_t(fy), taper * (1 - w));
                lay(x, int32_t(fy) + 1, taper * w);
            }
        }
    }
    return true;
}

}  // namespace calv
