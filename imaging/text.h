// Lines of UTF-8 text shaped with HarfBuzz (kerning, ligatures, marks placed on their
// bases, right-to-left runs in visual order) and drawn with FreeType, smoothed or
// hard-edged, into plain buffers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/pixel.h"

namespace calv {

// The largest em size a font is loaded at, in pixels.
constexpr int32_t kMaxTextPixelSize = 2000;

// A face of a font file loaded at an em size in pixels, ready to shape and draw. Loading
// is the costly part: a font is kept and drawn with many times.
class TextFont {
public:
    TextFont();
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // Face `faceIndex` of the file at `pixelSize` (held to 1..kMaxTextPixelSize). false,
    // and nothing loaded, when the file is not a font FreeType reads.
    bool load(const std::string& path, int32_t faceIndex, int32_t pixelSize);
    bool loaded() const { return impl_ != nullptr; }
    int32_t pixelSize() const;
    // Pixels from the top of a line to its baseline, and from one line's top to the next.
    int32_t ascent() const;
    int32_t lineHeight() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF).
bool ValidUtf8(const char* text, size_t length);

// The width in pixels of one line of text as shaped (the sum of its advances after
// kerning and ligatures); 0 for invalid UTF-8 or without a font.
int64_t TextAdvance(const TextFont& font, const char* utf8, size_t length);

// A buffer text is drawn into: width x height pixels, rows `strideBytes` apart.
struct TextCanvas {
    uint8_t* pixels;
    int32_t width, height;
    ptrdiff_t strideBytes;
};

// Draws the text with its first line's top at y and its pen starting at x; "\n" (or
// "\r\n") starts a new line one line height lower. Ink is clipped to the rectangle from
// (x, y) to the buffer's right and bottom edges. Smoothed glyphs have partial coverage at
// their edges; hard-edged ones cover a pixel fully or not at all. Nothing is drawn, and
// false returned, for invalid UTF-8, an empty text or an unloaded font.
//
// RGBA32 (bytes R, G, B, A): every byte p of a pixel with coverage c (0..255) becomes
// p + (colour - p) x c / 255 rounded, with the colour's alpha 255: an opaque colour laid
// over a premultiplied picture, and, hard-edged, the pixel replaced by the colour.
bool DrawTextRgbA32(const TextFont& font, const TextCanvas& target, int64_t x, int64_t y, const char* utf8,
                    size_t length, RGB24 colour, bool smooth);
// Coverage (one byte a pixel): every byte becomes the larger of itself and the ink's
// coverage.
bool DrawTextCoverage(const TextFont& font, const TextCanvas& target, int64_t x, int64_t y, const char* utf8,
                      size_t length, bool smooth);

}  // namespace calv
