#include "effects/sharpen/sharpen_kernels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace calv {
namespace {

using Bytes = std::vector<uint8_t>;
using Filter = std::function<void(ConstBytePicture, BytePicture)>;

// A grey picture, one channel: a vertical edge from `dark` to `bright` at column w / 2.
Bytes Edge(int32_t w, int32_t h, uint8_t dark, uint8_t bright) {
    Bytes p(std::size_t(w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p[std::size_t(y * w + x)] = x < w / 2 ? dark : bright;
    return p;
}

Bytes Apply(const Filter& f, const Bytes& in, int32_t w, int32_t h, int32_t channels = 1) {
    Bytes out(in.size(), 0xAB);
    f(ConstBytePicture::packed(in.data(), w, h, channels), BytePicture::packed(out.data(), w, h, channels));
    return out;
}

struct Named {
    std::string name;
    Filter filter;
};

// Each sharpen at a setting that does something.
std::vector<Named> Sharpens() {
    return {{"sharpen 100", [](auto s, auto d) { Sharpen(s, d, 100); }},
            {"sharpen more r3", [](auto s, auto d) { SharpenMore(s, d, 3, 1.0); }},
            {"unsharp 200% r1", [](auto s, auto d) { UnsharpMask(s, d, 200, 1, 1); }}};
}

TEST(SharpenTest, NeutralSettingsCopyThePicture) {
    Bytes in(std::size_t(23 * 17 * 3));
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37 % 251);
    const std::vector<Named> neutral = {
        {"sharpen 0", [](auto s, auto d) { Sharpen(s, d, 0); }},
        {"sharpen more blend 0", [](auto s, auto d) { SharpenMore(s, d, 5, 0); }},
        {"unsharp amount 0", [](auto s, auto d) { UnsharpMask(s, d, 0, 1, 0.2); }},
        {"unsharp radius 0", [](auto s, auto d) { UnsharpMask(s, d, 255, 0, 0.2); }},
    };
    for (const Named& n : neutral) EXPECT_EQ(Apply(n.filter, in, 23, 17, 3), in) << n.name;
}

TEST(SharpenTest, EdgesGainContrastFlatAreasStayAndNothingWraps) {
    const int32_t w = 16, h = 6;
    for (const Named& n : Sharpens()) {
        SCOPED_TRACE(n.name);
        const Bytes flat(std::size_t(w * h), 77);
        EXPECT_EQ(Apply(n.filter, flat, w, h), flat);
        // The dark side of the edge gets darker and the bright side brighter, towards the
        // edge; far from it nothing changes.
        const Bytes out = Apply(n.filter, Edge(w, h, 60, 180), w, h);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = &out[std::size_t(y * w)];
            EXPECT_LT(row[w / 2 - 1], 60);
            EXPECT_GT(row[w / 2], 180);
            EXPECT_EQ(row[0], 60);
            EXPECT_EQ(row[w - 1], 180);
        }
        // At the extremes the overshoot is held at 0 and 255.
        const Bytes hard = Edge(w, h, 0, 255);
        EXPECT_EQ(Apply(n.filter, hard, w, h), hard);
    }
}

TEST(SharpenTest, TheSharpenKernelScalesWithTheAmount) {
    // A 3 x 3 grey of 60 with a centre of 100: at amount a the centre gains a/100 x 160 and
    // its four neighbours lose a/100 x 40; the corners are not neighbours.
    const Bytes in = {60, 60, 60, 60, 100, 60, 60, 60, 60};
    struct Case {
        int32_t amount;
        Bytes out;
    };
    for (const Case& c :
         {Case{50, {60, 40, 60, 40, 180, 40, 60, 40, 60}},  //
          Case{100, {60, 20, 60, 20, 255, 20, 60, 20, 60}}, Case{25, {60, 50, 60, 50, 140, 50, 60, 50, 60}}}) {
        Bytes out(9);
        Sharpen(ConstBytePicture::packed(in.data(), 3, 3, 1), BytePicture::packed(out.data(), 3, 3, 1), c.amount);
        EXPECT_EQ(out, c.out) << c.amount;
    }
}

TEST(SharpenTest, UnsharpMaskLeavesDifferencesUnderTheThresholdAlone) {
    // A faint bump of 3 levels on a flat grey: below a threshold of 4 it stays as it is,
    // above a threshold of 0.5 it is sharpened; a strong edge is sharpened by both.
    const int32_t w = 9, h = 9;
    Bytes faint(std::size_t(w * h), 100);
    faint[std::size_t(4 * w + 4)] = 103;
    Bytes out(faint.size());
    const BytePicture picture = BytePicture::packed(out.data(), w, h, 1);
    UnsharpMask(ConstBytePicture::packed(faint.data(), w, h, 1), picture, 255, 1, 4.2);
    EXPECT_EQ(out, faint);
    UnsharpMask(ConstBytePicture::packed(faint.data(), w, h, 1), picture, 255, 1, 0.5);
    EXPECT_GT(out[std::size_t(4 * w + 4)], 103);

    const Bytes strong = Edge(w, h, 60, 180);
    UnsharpMask(ConstBytePicture::packed(strong.data(), w, h, 1), picture, 255, 1, 4.2);
    EXPECT_LT(out[std::size_t(w / 2 - 1)], 60);
}

}  // namespace
}  // namespace calv
