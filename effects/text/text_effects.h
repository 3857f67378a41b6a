// Text over the current layer: drawn into the source work image, written back through the
// mask.
#pragma once
#include <cstdint>

#include "effects/effect_call.h"
#include "effects/font_record.h"

namespace calv {

// Sets the record's font: a family name (null or empty: "sans-serif"), the em size in
// pixels (held to 1..kMaxTextPixelSize), the weight (held to 100..900; 0 or less: 400)
// and the slant (1 italic, 2 oblique, any other value roman). True when a font file was
// found for it, the family's own or a fallback.
bool SetFont(FontRecord& record, const char* family, int32_t size, int32_t weight, int32_t slant);

// The face of the record, loaded when the record changed since; null when no font file
// can be found or read.
const TextFont* RecordFace(FontRecord& record);

// Draws the text in the record's font and the colour with its first line's top at (x, y),
// clipped to the canvas right and below that point: the source work image is refilled
// from the current layer, the text laid on it (smoothed: over a premultiplied copy whose
// fully transparent pixels were made black first, so that edges fade toward black rather
// than toward the colour those pixels held) and the image written back into the layer
// through the mask. Nothing without a canvas-sized source work image, nor for a null,
// empty or malformed (not UTF-8) text.
void DrawText(const EffectTarget& target, FontRecord& font, RGB24 colour, int32_t x, int32_t y, const char* text,
              bool smooth);

}  // namespace calv
