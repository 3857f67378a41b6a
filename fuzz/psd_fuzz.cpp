// The PSD reader and its resolution query.
#include "image_fuzz.h"

CALV_IMAGE_FUZZ_TARGET((calv::codec::ResolutionPsd(data, size), calv::codec::DecodePsd(data, size, image)))
