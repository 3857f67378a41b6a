/*
 * Finds a font file for a family, weight and slant by asking fontconfig for its best scalable
 * match. ConfigReady initialises fontconfig once per process. Match builds a pattern, applies the
 * configuration's substitutions and accepts only a matched file that access() reports readable.
 * FindFontFile tries the requested family, then the generic sans-serif, then a fixed list of
 * paths. An empty path means nothing was found.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace calv::platform {
namespace {

// Files tried when the configuration finds nothing (a broken or missing setup).
constexpr const char* kWellKnownFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};

// The configuration is read once for the process; fontconfig keeps it current itself.
bool ConfigReady() {
    static std::once_flag once;
    static bool ready = false;
    // call_once runs FcInit exactly once even with concurrent callers; if it fails, ready stays
    // false for the whole process and every lookup goes straight to the fixed file list.
    std::call_once(once, [] { ready = FcInit() == FcTrue; });
    return ready;
}

int FcSlant(FontSlant slant) {
    switch (slant) {
    case FontSlant::Italic: return FC_SLANT_ITALIC;
    case FontSlant::Oblique: return FC_SLANT_OBLIQUE;
    // Roman and any other value map to upright.
    default: return FC_SLANT_ROMAN;
    }
}

bool Readable(const char* path) { return path && access(path, R_OK) == 0; }

// The configuration's best match for the pattern, or an empty result.
FontFile Match(const std::string& family, int32_t weight, FontSlant slant) {
    FontFile found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Out-of-range weights are clamped into the OpenType range first, e.g. 0 becomes 1 and 1200
    // becomes 1000, before conversion to fontconfig's weight scale.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, FcSlant(slant));
    // Restricts the match to outline fonts, leaving bitmap-only faces out.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Substitution must run before FcFontMatch so that generic names such as sans-serif expand to
    // installed families and unset properties get defaults.
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* best = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch &&
                Readable(reinterpret_cast<const char*>(file))) {
                // The string belongs to best, so it is copied here before best is destroyed below.
                found.path = reinterpret_cast<const char*>(file);
                // A pattern without an index keeps face 0.
                if (FcPatternGetInteger(best, FC_INDEX, 0, &index) == FcResultMatch) found.faceIndex = index;
            }
            FcPatternDestroy(best);
        }
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

FontFile FindFontFile(const std::string& family, int32_t weight, FontSlant slant) {
    if (ConfigReady()) {
        FontFile f = Match(family.empty() ? std::string("sans-serif") : family, weight, slant);
        // A second try with the generic family when the requested one yields no readable file.
        if (f.path.empty() && family != "sans-serif") f = Match("sans-serif", weight, slant);
        if (!f.path.empty()) return f;
    }
    for (const char* path : kWellKnownFonts)
        if (Readable(path)) return {path, 0};
    return {};
}

}  // namespace calv::platform
