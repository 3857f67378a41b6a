// The PNG reader and its resolution query.
#include "image_fuzz.h"

CALV_IMAGE_FUZZ_TARGET((calv::codec::ResolutionPng(data, size), calv::codec::DecodePng(data, size, image)))
