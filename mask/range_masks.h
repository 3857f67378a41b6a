// Selections built by testing every pixel of a canvas-sized picture: where the test holds
// the mask takes one value, elsewhere it keeps its own. Pictures have no stride: RGBA32
// rows are canvasWidth x 4 bytes, RGB24 rows canvasWidth x 3, flag rows canvasWidth.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "mask/mask_state.h"

namespace calv {

// The mask value a level writes: (255 - level) x 256 for 0..255 (the low 16 bits of
// (0xFFFF - level) x 256), so level 0 is 0xFF00 and 255 protects fully.
constexpr uint16_t LevelMaskValue(int32_t level) { return uint16_t((0xFFFFu - uint32_t(level)) << 8); }
// A percentage tolerance as an 8-bit distance: 100 gives 256, so everything passes. Beyond
// +-1000 per cent nothing more passes or fails, so the product is taken from there.
constexpr int32_t ToleranceDistance(int32_t percent) {
    return int32_t((percent < -1000 ? -1000 : percent > 1000 ? 1000 : percent) * 2.56);
}

void CreateMaskFromDiff(MaskState& mask, const uint8_t* a, const uint8_t* b, int32_t value);
void CreateMaskFromRGBAColour(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b, int32_t level);
void CreateMaskFromRGB24Colour(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b, int32_t level);
void CreateMaskFromFloodMask(MaskState& mask, const uint8_t* flags, int32_t level);
void CreateMaskFromColourRange(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b,
                              int32_t tolerance, int32_t level);
void CreateMaskFromAlphaRange(MaskState& mask, const uint8_t* picture, int32_t alpha, int32_t tolerance, int32_t level);
void CreateMaskFromLuminanceRange(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b,
                                  int32_t tolerance, int32_t level);
void CreateMaskFromHueRange(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                            int32_t level);
void CreateMaskFromHSLRange(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b,
                            double hueTolerance, double saturationTolerance, double lightnessTolerance, int32_t level);

// Weights the alpha of an RGBA32 picture holding the canvas rectangle x0..x1 x y0..y1
// (inclusive, rows `stride` bytes apart) by the mask, in its 8-bit form. The part of the
// rectangle off the canvas is left alone.
void ApplyMaskToAlphaRect(MaskState& mask, uint8_t* buffer, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                          int32_t y1);
// Where alpha lies within the tolerance of `alpha`, the pixel becomes (r, g, b, newAlpha).
void ReplaceFromAlphaRange(const CanvasState& canvas, uint8_t* picture, int32_t alpha, int32_t tolerance, int32_t r,
                           int32_t g, int32_t b, int32_t newAlpha);

}  // namespace calv
