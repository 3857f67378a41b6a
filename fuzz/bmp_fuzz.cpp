// The BMP reader and its resolution query.
#include "image_fuzz.h"

CALV_IMAGE_FUZZ_TARGET((calv::codec::ResolutionBmp(data, size), calv::codec::DecodeBmp(data, size, image)))
