// Recording and page output: the open video (at most one) and the pictures collected for
// the next PDF document.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "io/video_writer.h"

namespace calv {

struct MediaState {
    std::unique_ptr<VideoWriter> video;  // null while no video is open
    std::string videoCodec = DefaultVideoCodec();  // for videos created from now on
    std::vector<std::string> pdfPictures;
};

}  // namespace calv
