// What the host does with videos and PDF documents.
#pragma once
#include <cstdint>
#include <string>

#include "core/picture_view.h"
#include "io/media_state.h"

namespace calv {

// Opens a video at `path` (closing one still open first); the writer or null, with the
// reason in `why`.
VideoWriter* CreateVideo(MediaState& media, const char* path, int32_t periodMs, std::string& why);
// Appends a BMP file / packed R, G, B pixels as the next frame: a video writer result code
// (kVideoBadHandle without an open video, kVideoBadParameter for a file that is not a BMP
// we read or pixels that are missing).
int32_t WriteVideoBitmap(MediaState& media, const char* bmpPath);
int32_t WriteVideoRGB24(MediaState& media, ConstBytePicture pixels);
// Completes and closes the open video; false when its file is incomplete.
bool CloseVideo(MediaState& media, std::string& why);
bool SetVideoCodec(MediaState& media, const char* name, std::string& why);

}  // namespace calv
