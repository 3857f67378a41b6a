// GIF through giflib: the first frame decoded from memory; writing an 8-bit palette made
// by median cut.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "imaging/codecs/codecs.h"
#include "imaging/quantize.h"

namespace calv::codec {
namespace {

struct MemoryReader {
    Bytes data;
    std::size_t size, at = 0;
};

// giflib calls this to pull up to n bytes from the in-memory file and takes the returned count as
// the number supplied. A request past the end gets a short count. For example, with size 100, at
// 95 and n 10, five bytes are copied. A call at the end, or with n of zero or less, gets 0.
int ReadMemory(GifFileType* gif, GifByteType* buffer, int n) {
    auto* m = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t count = n <= 0 || m->at >= m->size ? 0 : std::min<std::size_t>(std::size_t(n), m->size - m->at);
    std::memcpy(buffer, m->data + m->at, count);
    m->at += count;
    return int(count);
}

// Hands giflib's output bytes to the stdio stream stored as the GIF's user data and reports how
// many fwrite accepted.
int WriteFile(GifFileType* gif, const GifByteType* buffer, int n) {
    return int(std::fwrite(buffer, 1, std::size_t(n), static_cast<std::FILE*>(gif->UserData)));
}

}  // namespace

bool DecodeGif(Bytes data, std::size_t size, DecodedImage& out) {
    MemoryReader m{data, size};
    int error = 0;
    GifFileType* gif = DGifOpen(&m, ReadMemory, &error);
    if (!gif) return false;
    // Refuse giant screens before giflib allocates for the frames.
    bool ok = AcceptableSize(gif->SWidth, gif->SHeight) && DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    // Only the first saved image is used; any later frames decoded by DGifSlurp are ignored.
    if (ok) {
        const SavedImage& frame = gif->SavedImages[0];
        const GifImageDesc& d = frame.ImageDesc;
        // A frame's local colour table takes precedence over the global one. With neither, ok
        // becomes false below.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        // Reads the graphics control extension of image 0, if one exists. The preset
        // NO_TRANSPARENT_COLOR stays when the frame has none.
        DGifSavedExtensionToGCB(gif, 0, &gcb);
        ok = map && frame.RasterBits && StartImage(out, gif->SWidth, gif->SHeight);
        // Every pixel is a colour of the frame's palette, with alpha 0 for the transparent
        // index. The screen outside the frame takes the transparent index when the frame
        // has one, else index 0.
        auto put = [&](int index, uint8_t* p) {
            // Indices beyond the palette's ColorCount become black rather than reading past the
            // table.
            const bool known = index < map->ColorCount;
            p[0] = known ? map->Colors[index].Red : 0, p[1] = known ? map->Colors[index].Green : 0;
            p[2] = known ? map->Colors[index].Blue : 0, p[3] = index == gcb.TransparentColor ? 0 : 255;
        };
        const int fill = gcb.TransparentColor == NO_TRANSPARENT_COLOR ? 0 : gcb.TransparentColor;
        for (std::size_t i = 0; ok && i < out.rgba.size(); i += 4) put(fill, &out.rgba[i]);
        // The frame rectangle is clipped to the screen. For example, Left -2, Width 10 on a 6-wide
        // screen gives columns 0 to 5, read from raster columns 2 to 7 because the source column
        // is x - d.Left.
        const int32_t left = std::max(d.Left, 0), top = std::max(d.Top, 0);
        const int32_t right = std::min(d.Left + d.Width, gif->SWidth),
                      bottom = std::min(d.Top + d.Height, gif->SHeight);
        for (int32_t y = top; ok && y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                put(frame.RasterBits[std::size_t(y - d.Top) * std::size_t(d.Width) + std::size_t(x - d.Left)],
                    &out.rgba[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 4]);
    }
    DGifCloseFile(gif, &error);
    return ok;
}

bool WriteGif(std::FILE* f, ConstBytePicture pixels) {
    const int32_t w = pixels.width, h = pixels.height, channels = pixels.channels;
    // The palette is chosen over all the pixels in one run: rows with gaps are packed first.
    std::vector<uint8_t> packed;
    const uint8_t* run = pixels.data;
    if (!pixels.isPacked()) {
        const std::size_t rowBytes = std::size_t(pixels.rowValues());
        packed.resize(rowBytes * std::size_t(h));
        for (int32_t y = 0; y < h; ++y) std::memcpy(packed.data() + rowBytes * std::size_t(y), pixels.row(y), rowBytes);
        run = packed.data();
    }
    std::vector<uint8_t> indices;
    // One index per pixel is produced into indices, from at most 256 palette colours.
    const Palette palette = QuantizeMedianCut(run, int64_t(w) * h, channels, 256, indices);
    int error = 0;
    GifFileType* gif = EGifOpen(f, WriteFile, &error);
    // The stream is closed here because on this path no GIF handle exists to close it later.
    if (!gif) {
        std::fclose(f);
        return false;
    }
    // A full 256-entry map is written whatever the palette size; the unused slots are black.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    bool ok = map != nullptr;
    if (ok) {
        for (std::size_t i = 0; i < 256; ++i) {
            const auto c = i < palette.colours.size() ? palette.colours[i] : std::array<uint8_t, 3>{0, 0, 0};
            map->Colors[i] = {c[0], c[1], c[2]};
        }
        EGifSetGifVersion(gif, false);
        // Screen and image both cover w by h at the origin, with 8-bit colour resolution,
        // background index 0, no interlace and no local map.
        ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        for (int32_t y = 0; ok && y < h; ++y)
            ok = EGifPutLine(gif, indices.data() + std::size_t(y) * std::size_t(w), w) == GIF_OK;
        GifFreeMapObject(map);
    }
    // The close call comes before the && so it runs even after an earlier failure, which frees the
    // handle.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    std::fclose(f);
    return ok;
}

}  // namespace calv::codec
