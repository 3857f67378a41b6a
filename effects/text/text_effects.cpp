/*
 * Stores a font record's family, size, weight and slant and loads its face only when asked, then
 * draws text into the source work image and writes it back into the current layer through the
 * mask. SetFont only stores the settings and marks the record stale; RecordFace reloads the face
 * on its next call, so the face follows the last settings. DrawText refreshes the source from the
 * layer before drawing, so the text lands on the layer's current pixels.
 */
#include "effects/text/text_effects.h"

#include <algorithm>
#include <cstring>

#include "core/picture_view.h"
#include "effects/frames.h"
#include "mask/adjust.h"
#include "mask/alpha_ops.h"

namespace calv {

bool SetFont(FontRecord& record, const char* family, int32_t size, int32_t weight, int32_t slant) {
    record.family = family && *family ? family : "sans-serif";
    record.size = std::clamp(size, 1, kMaxTextPixelSize);
    // A weight of 0 or less means the regular 400; other values are held to range, so 50 becomes
    // 100 and 1000 becomes 900.
    record.weight = weight <= 0 ? 400 : std::clamp(weight, 100, 900);
    record.slant = slant == 1   ? platform::FontSlant::Italic
                   : slant == 2 ? platform::FontSlant::Oblique
                                : platform::FontSlant::Roman;
    record.stale = true;
    return RecordFace(record) != nullptr;
}

const TextFont* RecordFace(FontRecord& record) {
    if (record.stale) {
        // The old face is dropped and stale cleared before the search, so a failed search leaves a
        // null face and is not retried until the settings change again.
        record.face.reset();
        record.stale = false;
        const platform::FontFile file = platform::FindFontFile(record.family, record.weight, record.slant);
        if (!file.path.empty()) {
            auto face = std::make_unique<TextFont>();
            if (face->load(file.path, file.faceIndex, record.size)) record.face = std::move(face);
        }
    }
    return record.face.get();
}

void DrawText(const EffectTarget& t, FontRecord& font, RGB24 colour, int32_t x, int32_t y, const char* text,
              bool smooth) {
    EffectsState& e = t.effects;
    const int32_t w = t.canvas.width, h = t.canvas.height;
    if (e.source32.empty() || e.source32.width() != w || e.source32.height() != h) return;
    if (!text) return;
    const size_t length = std::strlen(text);
    if (length == 0 || !ValidUtf8(text, length)) return;
    const TextFont* face = RecordFace(font);

    RefreshSource(t);
    uint8_t* s = reinterpret_cast<uint8_t*>(e.source32.data());
    const TextCanvas canvas{s, w, h, ptrdiff_t(w) * 4};
    // With no face the smooth path still blackens the fully transparent pixels and round-trips the
    // premultiply, and both paths still write the source back.
    if (smooth) {
        SetColourAlphaRGBA32(BytePicture::packed(s, w, h, 4), 0, 0, 0);
        PremultiplyRGBA32(BytePicture::packed(s, w, h, 4));
        if (face) DrawTextRgbA32(*face, canvas, x, y, text, length, colour, true);
        UnpremultiplyRGBA32(BytePicture::packed(s, w, h, 4));
    } else if (face) {
        DrawTextRgbA32(*face, canvas, x, y, text, length, colour, false);
    }
    MaskedWriteBack(t, e.source32.data());
}

}  // namespace calv
