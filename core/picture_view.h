// Borrowed views of pictures: where the top row starts, the sides, how far apart rows are
// and how a pixel is laid out. A view owns nothing; what it shows must outlive it. Kernels
// walk a view a row at a time through row(y) and then by pointer along the row.
//
// Two families, kept apart by their types because their rows are measured differently:
//   PixelView<Px>    engine planes of whole pixels (RGBA64, RGBA32, one-byte weights...),
//                    rows `stride` PIXELS apart, as Plane<Px> lays them out;
//   ChannelView<Ch>  pictures of `channels` interleaved channels of type Ch (8-bit host
//                    pictures, 16-bit tip pictures), rows `strideBytes` BYTES apart, as
//                    host buffers lay them out.
// A const-qualified Px or Ch gives a read-only view; a writable view converts to a
// read-only one, never the other way round.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/host_buffer.h"
#include "core/pixel.h"
#include "core/plane.h"

namespace calv {

template <class Px>
struct PixelView {
    using Pixel = Px;
    using Value = std::remove_const_t<Px>;

    Px* pixels = nullptr;  // the top-left pixel
    int32_t width = 0, height = 0;
    int32_t stride = 0;  // pixels from the start of one row to the start of the next

    constexpr PixelView() = default;
    // Rows packed: `width` pixels apart.
    constexpr PixelView(Px* first, int32_t w, int32_t h) : pixels(first), width(w), height(h), stride(w) {}
    constexpr PixelView(Px* first, int32_t w, int32_t h, int32_t rowStride)
        : pixels(first), width(w), height(h), stride(rowStride) {}
    // The whole of a plane.
    PixelView(Plane<Value>& plane) : PixelView(plane.data(), plane.width(), plane.height()) {}
    template <class P = Px>
        requires std::is_const_v<P>
    PixelView(const Plane<Value>& plane) : PixelView(plane.data(), plane.width(), plane.height()) {}
    // A writable view seen read-only.
    template <class Q>
        requires(std::is_const_v<Px> && std::is_same_v<const Q, Px> && !std::is_const_v<Q>)
    constexpr PixelView(PixelView<Q> v) : PixelView(v.pixels, v.width, v.height, v.stride) {}

    Px* row(int32_t y) const { return pixels + std::ptrdiff_t(y) * stride; }
    Px& at(int32_t x, int32_t y) const { return row(y)[x]; }
    bool empty() const { return !pixels || width <= 0 || height <= 0; }
    bool packed() const { return stride == width; }
    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::size_t pixelCount() const { return std::size_t(width) * std::size_t(height); }
    // The width x height rectangle at (x, y), which the caller has placed inside the view.
    PixelView sub(int32_t x, int32_t y, int32_t w, int32_t h) const { return {row(y) + x, w, h, stride}; }
};

template <class Ch>
struct ChannelView {
    using Channel = Ch;
    using Value = std::remove_const_t<Ch>;
    using Byte = std::conditional_t<std::is_const_v<Ch>, const uint8_t, uint8_t>;

    Ch* data = nullptr;  // the first channel of the top-left pixel
    int32_t width = 0, height = 0;
    int32_t channels = 0;           // values a pixel
    std::ptrdiff_t strideBytes = 0;  // bytes from the start of one row to the start of the next

    constexpr ChannelView() = default;
    constexpr ChannelView(Ch* first, int32_t w, int32_t h, int32_t channelCount, std::ptrdiff_t rowBytes)
        : data(first), width(w), height(h), channels(channelCount), strideBytes(rowBytes) {}
    // Rows packed: width x channels values apart.
    static constexpr ChannelView packed(Ch* first, int32_t w, int32_t h, int32_t channelCount) {
        return {first, w, h, channelCount, std::ptrdiff_t(w) * channelCount * std::ptrdiff_t(sizeof(Ch))};
    }
    // A plane of one value a pixel.
    ChannelView(Plane<Value>& plane) : ChannelView(packed(plane.data(), plane.width(), plane.height(), 1)) {}
    template <class C = Ch>
        requires std::is_const_v<C>
    ChannelView(const Plane<Value>& plane) : ChannelView(packed(plane.data(), plane.width(), plane.height(), 1)) {}
    // A host buffer the caller has checked (valid()) and whose channels are Ch wide.
    template <class C = Ch>
        requires std::is_const_v<C>
    explicit ChannelView(const HostBuffer& host)
        : ChannelView(static_cast<Ch*>(host.base), int32_t(host.width), int32_t(host.height),
                      host.bytesPerPixel / host.channelBytes, std::ptrdiff_t(host.strideBytes)) {}
    // A checked host buffer the host lent for writing into.
    static ChannelView writable(const HostBuffer& host) {
        return {static_cast<Ch*>(const_cast<void*>(host.base)), int32_t(host.width), int32_t(host.height),
                host.bytesPerPixel / host.channelBytes, std::ptrdiff_t(host.strideBytes)};
    }
    // A writable view seen read-only.
    template <class Q>
        requires(std::is_const_v<Ch> && std::is_same_v<const Q, Ch> && !std::is_const_v<Q>)
    constexpr ChannelView(ChannelView<Q> v) : ChannelView(v.data, v.width, v.height, v.channels, v.strideBytes) {}

    Ch* row(int32_t y) const {
        return reinterpret_cast<Ch*>(reinterpret_cast<Byte*>(data) + y * strideBytes);
    }
    bool empty() const { return !data || width <= 0 || height <= 0 || channels <= 0; }
    // Values in one row, and in the whole picture.
    int32_t rowValues() const { return width * channels; }
    std::size_t valueCount() const { return std::size_t(width) * std::size_t(height) * std::size_t(channels); }
    bool isPacked() const { return strideBytes == std::ptrdiff_t(rowValues()) * std::ptrdiff_t(sizeof(Ch)); }
    // The width x height rectangle at (x, y), which the caller has placed inside the view.
    ChannelView sub(int32_t x, int32_t y, int32_t w, int32_t h) const {
        return {row(y) + std::ptrdiff_t(x) * channels, w, h, channels, strideBytes};
    }
};

// 8-bit pictures of interleaved channels, the common case.
using BytePicture = ChannelView<uint8_t>;
using ConstBytePicture = ChannelView<const uint8_t>;

// Copies the pixels of `src` into `dst`, which has its sides and channels (the caller has
// checked), row by row unless both are packed; the bytes between rows stay as they are.
// A picture copied onto itself is left alone.
inline void CopyPicture(ConstBytePicture src, BytePicture dst) {
    if (src.data == dst.data) return;
    if (src.isPacked() && dst.isPacked()) {
        std::memmove(dst.data, src.data, src.valueCount());
        return;
    }
    const std::size_t rowBytes = std::size_t(src.rowValues());
    for (int32_t y = 0; y < src.height; ++y) std::memmove(dst.row(y), src.row(y), rowBytes);
}

// A plane of RGBA32 or RGBA64 pixels seen as four interleaved channels, for the work that
// goes channel by channel (scaling, turning).
inline BytePicture ChannelsOf(Plane<RGBA32>& plane) {
    return BytePicture::packed(reinterpret_cast<uint8_t*>(plane.data()), plane.width(), plane.height(), 4);
}
inline ChannelView<const uint16_t> ChannelsOf(const Plane<RGBA64>& plane) {
    return ChannelView<const uint16_t>::packed(reinterpret_cast<const uint16_t*>(plane.data()), plane.width(),
                                               plane.height(), 4);
}
inline ChannelView<uint16_t> ChannelsOf(Plane<RGBA64>& plane) {
    return ChannelView<uint16_t>::packed(reinterpret_cast<uint16_t*>(plane.data()), plane.width(), plane.height(), 4);
}

}  // namespace calv
