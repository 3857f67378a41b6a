// Scaling of pictures with interleaved 8-bit channels.
#pragma once
#include <cstdint>

namespace calv {

// Scales a w x h picture of `channels` bytes a pixel (rows packed) to tw x th: area
// averaging when both sides shrink, bilinear otherwise. False for empty sizes.
bool resamplePicture(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t tw, int32_t th, int32_t channels);
// The same for pictures of 16-bit channels (image brushes keep their pictures so).
bool resamplePicture(const uint16_t* src, int32_t w, int32_t h, uint16_t* dst, int32_t tw, int32_t th, int32_t channels);

// Turns a w x h picture of `channels` bytes a pixel about its centre by `degrees`
// (counter-clockwise) and scales it there by `scale`, keeping its size; what comes from
// outside is zero. False, the picture unchanged, when there is no room for the turn.
// Image tips and the numbered rotate effect both turn with this.
bool rotatePicture(uint8_t* pixels, int32_t w, int32_t h, int32_t channels, double degrees, double scale = 1.0);

// The size of the box that holds a w x h picture turned by `degrees`.
void rotatedSize(double degrees, int32_t w, int32_t h, int32_t& rw, int32_t& rh);
// Turns the w x h picture `src` by `degrees` (counter-clockwise) about its centre into the
// tw x th picture `dst`, centre on centre; what comes from outside is zero. Bilinear when
// `smooth`, else the nearest pixel. False for empty sizes.
bool rotatePictureInto(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t tw, int32_t th,
                       int32_t channels, double degrees, bool smooth);

}  // namespace calv
