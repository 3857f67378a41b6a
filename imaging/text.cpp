/*
 * Loads one font face at a pixel size and uses it to measure or draw lines of UTF-8 text. Loading
 * builds the FreeType library, the sized face, a HarfBuzz font that reads that face, and one
 * HarfBuzz buffer that every later call reuses. Drawing first checks the UTF-8, then splits the
 * text at newlines and shapes each line into that shared buffer. It then renders each glyph with
 * FreeType and passes the parts of bitmap rows that fall inside the clip to a painter. The two
 * public draw functions differ only in how the painter combines coverage with the target bytes.
 */
#include "imaging/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>

namespace calv {

struct TextFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    hb_buffer_t* buffer = nullptr;  // reused from line to line and call to call
    int32_t pixelSize = 0;

    // Handles are released in reverse order of creation: the shaper goes before the face it reads,
    // and the face before its library. Null members, left by a failed load, are skipped.
    ~Impl() {
        if (buffer) hb_buffer_destroy(buffer);
        if (shaper) hb_font_destroy(shaper);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

TextFont::TextFont() = default;
TextFont::~TextFont() = default;

bool TextFont::load(const std::string& path, int32_t faceIndex, int32_t pixelSize) {
    // Whatever was loaded before is dropped first, so a failed load leaves the font unloaded. A
    // half-built Impl is freed by its own destructor when `f` goes out of scope.
    impl_.reset();
    auto f = std::make_unique<Impl>();
    if (FT_Init_FreeType(&f->library) != 0) return false;
    if (FT_New_Face(f->library, path.c_str(), std::max(faceIndex, 0), &f->face) != 0) return false;
    // For example, a pixel size of 0 becomes 1 and 5000 becomes kMaxTextPixelSize. A negative face
    // index was already turned into 0 above.
    f->pixelSize = std::clamp(pixelSize, 1, kMaxTextPixelSize);
    if (FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(f->pixelSize)) != 0) return false;
    // The shaper reads advances and kerning from the face at its current size.
    f->shaper = hb_ft_font_create_referenced(f->face);
    f->buffer = hb_buffer_create();
    // On failure, hb_buffer_create gives back an inert buffer rather than null, hence the
    // allocation check.
    if (!f->shaper || !hb_buffer_allocation_successful(f->buffer)) return false;
    impl_ = std::move(f);
    return true;
}

int32_t TextFont::pixelSize() const { return impl_ ? impl_->pixelSize : 0; }
// Size metrics are in 26.6 fixed point, and adding 63 before the shift rounds up. For example, an
// ascender of 1000 (15.6 px) gives (1063 >> 6) = 16.
int32_t TextFont::ascent() const { return impl_ ? int32_t((impl_->face->size->metrics.ascender + 63) >> 6) : 0; }
int32_t TextFont::lineHeight() const {
    return impl_ ? std::max<int32_t>(1, int32_t((impl_->face->size->metrics.height + 63) >> 6)) : 0;
}

bool ValidUtf8(const char* text, size_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0) lo = 0xA0;       // overlong
            if (c == 0xED) hi = 0x9F;       // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0) lo = 0x90;       // overlong
            if (c == 0xF4) hi = 0x8F;       // past U+10FFFF
        } else
            return false;
        // Rejects a lead byte followed by fewer than n bytes. For example, E2 82 at the end has
        // length - i = 2 with n = 2.
        if (length - i <= n) return false;
        // The narrowed range for the second byte rules out the overlong, surrogate and
        // out-of-range cases. Any later bytes only need the form 10xxxxxx.
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (size_t k = 2; k <= n; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

namespace {

// Shapes one line into the font's buffer; the glyphs come out in visual order.
unsigned ShapeLine(TextFont::Impl& f, const char* line, size_t length, hb_glyph_info_t*& infos,
                   hb_glyph_position_t*& positions) {
    hb_buffer_clear_contents(f.buffer);
    hb_buffer_add_utf8(f.buffer, line, int(length), 0, int(length));
    // Direction, script and language are guessed from the line's own content, so each line may get
    // a different direction.
    hb_buffer_guess_segment_properties(f.buffer);
    hb_shape(f.shaper, f.buffer, nullptr, 0);
    unsigned count = 0;
    infos = hb_buffer_get_glyph_infos(f.buffer, &count);
    // Both arrays point into the shared buffer and stay valid only until the next ShapeLine on
    // this font.
    positions = hb_buffer_get_glyph_positions(f.buffer, nullptr);
    return count;
}

// Lines of the text: split at "\n", a "\r" before it dropped.
template <class F>
void ForEachLine(const char* text, size_t length, F&& line) {
    size_t start = 0;
    for (int64_t index = 0;; ++index) {
        size_t end = start;
        while (end < length && text[end] != '\n') ++end;
        size_t stop = end;
        // A text ending in "\n" yields one more, empty line. Empty lines still count in `index`,
        // so they still move later lines down.
        if (stop > start && text[stop - 1] == '\r') --stop;
        if (!line(index, text + start, stop - start)) return;
        if (end >= length) return;
        start = end + 1;
    }
}

struct Clip {
    int64_t left, top, right, bottom;  // right and bottom exclusive
};

// Renders every glyph of the text and hands each row of its bitmap that falls inside the
// clip to `paint(row, x0, y, bitmapRow, firstColumn, count, mono)`.
template <class Paint>
bool ForEachInkRow(const TextFont& font, const TextCanvas& t, int64_t x, int64_t y, const char* text, size_t length,
                   bool smooth, Paint&& paint) {
    TextFont::Impl* f = font.impl();
    // HarfBuzz counts a text's bytes in an int.
    if (!f || !text || length == 0 || length > (1u << 30) || !t.pixels || t.width <= 0 || t.height <= 0) return false;
    if (!ValidUtf8(text, length)) return false;
    // The clip starts no further left or up than the buffer's edge. Because `x` and `y` can be
    // negative, glyphs can be partly outside the buffer.
    const Clip clip{std::max<int64_t>(x, 0), std::max<int64_t>(y, 0), t.width, t.height};
    // An empty clip, for example `x` at or past the width, still returns true with nothing drawn.
    if (clip.left >= clip.right || clip.top >= clip.bottom) return true;
    const FT_Int32 loadFlags = smooth ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
    const FT_Render_Mode mode = smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    const int64_t lineHeight = font.lineHeight(), ascent = font.ascent();
    ForEachLine(text, length, [&](int64_t index, const char* line, size_t n) {
        const int64_t top = y + index * lineHeight;
        // Returning false stops ForEachLine: every later line is lower still. Empty lines and
        // lines far above the clip are skipped without shaping.
        if (top >= clip.bottom) return false;
        if (n == 0 || top + 2 * lineHeight < clip.top) return true;
        hb_glyph_info_t* infos = nullptr;
        hb_glyph_position_t* positions = nullptr;
        const unsigned count = ShapeLine(*f, line, n, infos, positions);
        const int64_t baseline = top + ascent;
        int64_t pen = x * 64;  // 26.6 fixed point
        for (unsigned g = 0; g < count; pen += positions[g].x_advance, ++g) {
            // Rounds the 26.6 pen to a whole pixel. For example, a pen of 330 (5.16 px) gives (362
            // >> 6) = 5. The y offset points upward, so it is subtracted below.
            const int64_t gx = (pen + positions[g].x_offset + 32) >> 6;
            const int64_t gy = baseline - ((positions[g].y_offset + 32) >> 6);
            // Past the right edge by more than any glyph reaches back: the rest of the line
            // is out of sight.
            if (gx - 2 * int64_t(f->pixelSize) >= clip.right && positions[g].x_advance >= 0) break;
            if (FT_Load_Glyph(f->face, infos[g].codepoint, loadFlags) != 0) continue;
            FT_GlyphSlot slot = f->face->glyph;
            // Bitmap glyphs are already rendered. Outline glyphs are rendered in the mode that
            // matches the load flags.
            if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, mode) != 0) continue;
            const FT_Bitmap& bm = slot->bitmap;
            const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
            if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
            const int64_t left = gx + slot->bitmap_left, up = gy - slot->bitmap_top;
            const int64_t x0 = std::max(left, clip.left), x1 = std::min(left + int64_t(bm.width), clip.right);
            const int64_t y0 = std::max(up, clip.top), y1 = std::min(up + int64_t(bm.rows), clip.bottom);
            // `x0 - left` is the first visible column of the bitmap, and `x1 - x0` is the number
            // of visible columns.
            if (x0 >= x1) continue;
            for (int64_t row = y0; row < y1; ++row)
                paint(row, x0, bm.buffer + (row - up) * int64_t(bm.pitch), x0 - left, x1 - x0, mono);
        }
        return true;
    });
    return true;
}

// Coverage of column `k` of a bitmap row: 0..255, or 0 / 255 for one bit a pixel.
inline unsigned CoverageAt(const unsigned char* src, int64_t k, bool mono) {
    // Bits are read most significant first. For example, column 10 is byte 1, bit 5.
    if (mono) return (src[k >> 3] >> (7 - (k & 7))) & 1 ? 255u : 0u;
    return src[k];
}

// p + (c - p) * a / 255, rounded: exact at a = 0 and a = 255.
inline uint8_t Over(unsigned p, unsigned c, unsigned a) {
    // Adding 127 rounds, and (v + (v >> 8)) >> 8 divides by 255. For example, p = 0, c = 255, a =
    // 255 gives v = 65152 and a result of 255.
    const unsigned v = p * (255 - a) + c * a + 127;
    return uint8_t((v + (v >> 8)) >> 8);
}

}  // namespace

int64_t TextAdvance(const TextFont& font, const char* utf8, size_t length) {
    TextFont::Impl* f = font.impl();
    if (!f || !utf8 || length > (1u << 30) || !ValidUtf8(utf8, length)) return 0;
    hb_glyph_info_t* infos = nullptr;
    hb_glyph_position_t* positions = nullptr;
    const unsigned count = ShapeLine(*f, utf8, length, infos, positions);
    int64_t advance = 0;
    for (unsigned g = 0; g < count; ++g) advance += positions[g].x_advance;
    // Newlines are shaped like any other character, so this measures a single line only. The 26.6
    // sum is rounded to whole pixels.
    return (advance + 32) >> 6;
}

bool DrawTextRgbA32(const TextFont& font, const TextCanvas& t, int64_t x, int64_t y, const char* utf8, size_t length,
                    RGB24 colour, bool smooth) {
    // With an alpha of 255, the pixel's alpha byte rises toward opaque in proportion to coverage.
    const unsigned c[4] = {colour.r, colour.g, colour.b, 255};
    return ForEachInkRow(font, t, x, y, utf8, length, smooth,
                         [&](int64_t row, int64_t x0, const unsigned char* src, int64_t first, int64_t n, bool mono) {
                             uint8_t* p = t.pixels + row * t.strideBytes + x0 * 4;
                             for (int64_t k = 0; k < n; ++k, p += 4) {
                                 const unsigned a = CoverageAt(src, first + k, mono);
                                 // Zero coverage would leave the bytes unchanged anyway, so
                                 // skipping it only saves work.
                                 if (a == 0) continue;
                                 for (int ch = 0; ch < 4; ++ch) p[ch] = Over(p[ch], c[ch], a);
                             }
                         });
}

bool DrawTextCoverage(const TextFont& font, const TextCanvas& t, int64_t x, int64_t y, const char* utf8, size_t length,
                      bool smooth) {
    return ForEachInkRow(font, t, x, y, utf8, length, smooth,
                         [&](int64_t row, int64_t x0, const unsigned char* src, int64_t first, int64_t n, bool mono) {
                             uint8_t* p = t.pixels + row * t.strideBytes + x0;
                             for (int64_t k = 0; k < n; ++k)
                                 p[k] = std::max<uint8_t>(p[k], uint8_t(CoverageAt(src, first + k, mono)));
                         });
}

}  // namespace calv
