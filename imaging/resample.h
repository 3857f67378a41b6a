// Scaling and turning of pictures of interleaved 8-bit (and, for scaling, 16-bit) channels.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// Scales `src` to the size of `dst`, which has as many channels (1 to 4): area averaging
// when both sides shrink, bilinear otherwise. False for empty views or unlike channels.
bool ResamplePicture(ConstBytePicture src, BytePicture dst);
// The same for pictures of 16-bit channels (image brushes keep their pictures so).
bool ResamplePicture(ChannelView<const uint16_t> src, ChannelView<uint16_t> dst);

// Turns a picture of 1 to 4 channels about its centre by `degrees` (counter-clockwise) and
// scales it there by `scale`, keeping its size; what comes from outside is zero. False,
// the picture unchanged, when there is no room for the turn. Image tips and the numbered
// rotate effect both turn with this.
bool RotatePicture(BytePicture pixels, double degrees, double scale = 1.0);

// The size of the box that holds a w x h picture turned by `degrees`.
void RotatedSize(double degrees, int32_t w, int32_t h, int32_t& rw, int32_t& rh);
// Turns `src` by `degrees` (counter-clockwise) about its centre into `dst`, which has as
// many channels, centre on centre; what comes from outside is zero. Bilinear when
// `smooth`, else the nearest pixel. False for empty views or unlike channels.
bool RotatePictureInto(ConstBytePicture src, BytePicture dst, double degrees, bool smooth);

}  // namespace calv
