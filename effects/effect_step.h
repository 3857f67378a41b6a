// What an effect's step is and what it is handed: the row of the effect table that names
// it, the frame it runs in (which work images it reads and writes, premultiplied or not,
// written back how) and the pictures that frame gives it. The family files declare their
// steps with these types; only the table itself (effects/effect_table.cpp) names them all.
#pragma once
#include <cstdint>

#include "core/picture_view.h"
#include "effects/effect_call.h"

namespace calv {

// Where an effect's step reads and writes, and what happens around it.
enum class Frame : uint8_t {
    // The step does everything itself (reads, writes back); it is handed no pictures.
    Own,
    // The RGBA32 source work image S (refreshed from the current layer unless the row is
    // as held, premultiplied where the row says) and the destination D. When the step
    // succeeds its output (S, or D with kOutputDest) is un-premultiplied where the source
    // was premultiplied, and written back through the mask.
    RGBA32,
    // The current layer as an RGB24 picture S24, and an RGB24 destination D24 when the row
    // outputs there (kOutputDest), and a grey plane G with kGreyPlane. When the step
    // succeeds its output (S24 or D24) goes back through the mask, colour only, the
    // layer's alpha kept.
    RGB24,
    // A grey picture: the step reads S (as held or refreshed), or S24 with kFromRGB24, and
    // makes a plane in G (or G2 with kOutputDest) that becomes R, G and B of the layer
    // through the mask, alpha kept.
    Grey,
};

// Row flags.
constexpr uint32_t kAsHeld = 1;             // reads the source work image as the host left it
constexpr uint32_t kPremultiply = 2;        // the source is premultiplied before the step
constexpr uint32_t kClearsMaskOnFlag1 = 4;  // flag 1 = 1 clears the mask (to open) first
constexpr uint32_t kOutputDest = 8;         // the result is in D, D24 or G2 rather than S, S24 or G
constexpr uint32_t kGreyPlane = 16;         // an RGB24 step also gets the grey plane G
constexpr uint32_t kFromRGB24 = 32;         // a grey step reads the current layer as RGB24

// The pictures a frame hands its step: width x height pixels each, rows packed. Pointers
// the frame does not provide are null.
struct FramePictures {
    int32_t width = 0, height = 0;
    uint8_t* source = nullptr;  // S (RGBA32) or S24 (RGB24)
    uint8_t* dest = nullptr;    // D (RGBA32) or D24 (RGB24)
    uint8_t* grey = nullptr;    // G, one byte a pixel
    uint8_t* grey2 = nullptr;   // G2

    // The pictures as views: the source and dest with `channels` bytes a pixel (4 for S and
    // D, 3 for S24 and D24), the grey planes with one. Empty views for pictures not given.
    BytePicture sourceView(int32_t channels) const { return viewOf(source, channels); }
    BytePicture destView(int32_t channels) const { return viewOf(dest, channels); }
    BytePicture greyView() const { return viewOf(grey, 1); }
    BytePicture grey2View() const { return viewOf(grey2, 1); }

private:
    BytePicture viewOf(uint8_t* pixels, int32_t channels) const {
        return pixels ? BytePicture::packed(pixels, width, height, channels) : BytePicture{};
    }
};

// An effect's own work. True when it produced its output (the frame then writes it back);
// a step that fails leaves the layer alone. Own-frame steps' results are not used.
using EffectStep = bool (*)(const EffectCall& call, const FramePictures& pictures);

struct EffectRow {
    const char* name;
    Frame frame = Frame::Own;
    EffectStep step = nullptr;  // null: the effect's family has not landed yet; it runs nothing
    uint32_t flags = 0;
    const char* kitName = nullptr;  // the filter kit's filter an effect of the kit runs

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
};

}  // namespace calv
