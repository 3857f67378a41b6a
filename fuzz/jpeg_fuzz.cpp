// The JPEG reader and its resolution query.
#include "image_fuzz.h"

CALV_IMAGE_FUZZ_TARGET((calv::codec::ResolutionJpeg(data, size), calv::codec::DecodeJpeg(data, size, image)))
