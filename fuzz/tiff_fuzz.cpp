// The TIFF reader and its resolution query.
#include "image_fuzz.h"

CALV_IMAGE_FUZZ_TARGET((calv::codec::ResolutionTiff(data, size), calv::codec::DecodeTiff(data, size, image)))
