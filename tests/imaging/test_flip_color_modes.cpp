/*
 * Checks the processor's Flip, MakeGray and MakeMonochrome on the view's current bitmap, and the
 * pixel-format gate that picks a format an operation accepts. Flips must carry alpha samples with
 * their pixels and undo themselves when repeated, for every format and for 1-bit widths ending
 * mid-byte. MakeGray is checked against fixed weights and MakeMonochrome against an 8 x 8
 * ordered-dither table, both leaving the alpha plane alone. The gate tests cover GateTarget's
 * choice, exact conversions through ConvertPixelFormat and a refused format with AutoConvertFormat
 * off.
 */
#include <gtest/gtest.h>

#include "ImagingTestUtil.h"
#include "imaging/PixelConvert.h"
#include "imaging/TImageEnProc.h"
#include "imaging/TImageEnView.h"

namespace vellumor {
namespace {

using test::PixelAt;
using test::Rows;

TEST(Flip, HorizontalReversesPixelsAndAlpha) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(3, 1, ie24RGB);
    test::SetPixel(b, 0, 0, {1, 2, 3});
    test::SetPixel(b, 1, 0, {4, 5, 6});
    test::SetPixel(b, 2, 0, {7, 8, 9});
    b.AlphaPlane().SetPixel8(0, 0, 0);
    b.AlphaPlane().SetPixel8(1, 0, 128);
    view.Processor().Flip(fdHorizontal);
    EXPECT_EQ(PixelAt(b, 0, 0), (RGB{7, 8, 9}));
    EXPECT_EQ(PixelAt(b, 1, 0), (RGB{4, 5, 6}));
    EXPECT_EQ(PixelAt(b, 2, 0), (RGB{1, 2, 3}));
    // The new plane's third sample was 255, so reversed the plane reads 255, 128, 0.
    EXPECT_EQ(Rows(*b.AlphaPlaneIfAny()), (std::vector<std::uint8_t>{255, 128, 0}));
}

TEST(Flip, VerticalReversesRowsAndAlphaRowsFollowAndFlagIsCleared) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b = test::Gradient(2, 3);
    b.AlphaPlane();
    ASSERT_TRUE(b.AlphaPlane().AllOpaque());
    // The 9 clears AllOpaque before the flip; the flip moves it from row 0 to row 2 and the flag
    // stays cleared.
    b.AlphaPlane().SetPixel8(1, 0, 9);
    view.Processor().Flip(fdVertical);
    // Fresh gradients are the reference because b is flipped in place.
    EXPECT_EQ(PixelAt(b, 1, 0), PixelAt(test::Gradient(2, 3), 1, 2));
    EXPECT_EQ(PixelAt(b, 0, 2), PixelAt(test::Gradient(2, 3), 0, 0));
    EXPECT_EQ(b.AlphaPlane().GetPixel8(1, 2), 9);
    EXPECT_FALSE(b.AlphaPlane().AllOpaque());
}

// Fills a bitmap of any format with distinct bytes (the padding too, which flips must ignore).
TIEBitmap Pattern(int w, int h, TIEPixelFormat format) {
    TIEBitmap b(w, h, format);
    // Neighbouring bytes differ by 37, so a byte written to the wrong place shows.
    for (std::size_t i = 0; i < b.BitsSize(); ++i) b.Bits()[i] = std::uint8_t(i * 37 + 11);
    return b;
}

class FlipTwice : public ::testing::TestWithParam<TIEPixelFormat> {};

TEST_P(FlipTwice, IsTheIdentityInBothDirections) {
    // Widths 5, 9 and 13 leave partly used bytes in 1-bit rows; width 1 makes a horizontal flip a
    // no-op, so the change check is skipped for it in both directions.
    for (int w : {1, 5, 9, 13}) {
        for (TFlipDirection d : {fdHorizontal, fdVertical}) {
            TImageEnView view;
            view.CurrentBitmap() = Pattern(w, 3, GetParam());
            // A sample below 255 makes the plane's content, not just its presence, part of the
            // round trip.
            view.CurrentBitmap().AlphaPlane().SetPixel8(0, 1, 3);
            // Copies bitmap and plane before the first flip as the reference.
            const TIEBitmap original = view.CurrentBitmap();
            view.Processor().Flip(d);
            if (w > 1) {
                EXPECT_NE(Rows(view.CurrentBitmap()), Rows(original));
            }
            view.Processor().Flip(d);
            EXPECT_EQ(Rows(view.CurrentBitmap()), Rows(original)) << "width " << w << " dir " << int(d);
            EXPECT_EQ(Rows(view.CurrentBitmap().AlphaPlane()), Rows(*original.AlphaPlaneIfAny()));
            EXPECT_EQ(view.CurrentBitmap().PixelFormat(), GetParam());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FlipTwice,
                         ::testing::Values(ie1g, ie8p, ie8g, ie16g, ie24RGB, ie32f, ieCMYK, ieRGB48, ieCIELab,
                                           ie32RGB));

TEST(Flip, OneBitRowsMirrorBitByBit) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(11, 1, ie1g);
    b.Scanline(0)[0] = 0b1100'0000;  // columns 0 and 1 white
    b.Scanline(0)[1] = 0b0010'0000;  // column 10 white
    // Mirroring 11 columns sends x to 10 - x: columns 0 and 1 go to 10 and 9, and column 10 goes
    // to 0.
    view.Processor().Flip(fdHorizontal);
    for (int x = 0; x < 11; ++x) EXPECT_EQ(test::BitAt(b, x, 0), x == 0 || x == 9 || x == 10) << x;
}

TEST(MakeGray, UsesWeights21_71_8Truncated) {
    struct Case { RGB in; std::uint8_t gray; };
    // RGB lists blue, green, red, so the weights are red 0.21, green 0.71, blue 0.08: red 255
    // gives 53.55, truncated to 53; green 255 gives 181.05, so 181; blue 255 gives 20.4, so 20; 1,
    // 1, 1 sums to exactly 1.
    const Case cases[] = {{{0, 0, 255}, 53}, {{0, 255, 0}, 181}, {{255, 0, 0}, 20},
                          {{255, 255, 255}, 255}, {{1, 1, 1}, 1}, {{0, 0, 0}, 0}};
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(6, 1, ie24RGB);
    for (int i = 0; i < 6; ++i) test::SetPixel(b, i, 0, cases[i].in);
    b.AlphaPlane().SetPixel8(2, 0, 40);
    view.Processor().MakeGray();
    for (int i = 0; i < 6; ++i) {
        const std::uint8_t g = cases[i].gray;
        EXPECT_EQ(PixelAt(b, i, 0), (RGB{g, g, g})) << i;
    }
    EXPECT_EQ(b.AlphaPlane().GetPixel8(2, 0), 40) << "alpha untouched";
}

TEST(MakeGray, EightBitGrayIsConvertedToRgbFirst) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(2, 1, ie8g);
    b.Scanline(0)[0] = 100;
    b.Scanline(0)[1] = 7;
    // The ie8g picture is converted first, copying each gray byte into all three channels, whose
    // weighted sum returns the same gray.
    view.Processor().MakeGray();
    EXPECT_EQ(b.PixelFormat(), ie24RGB);
    EXPECT_EQ(PixelAt(b, 0, 0), (RGB{100, 100, 100}));
    EXPECT_EQ(PixelAt(b, 1, 0), (RGB{7, 7, 7}));
}

// Read as kBayer[x % 8][y % 8]; each value 0..63 appears once, so level L lights exactly L of each
// 64 cells.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

TIEBitmap Uniform(int w, int h, RGB c) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) test::SetPixel(b, x, y, c);
    return b;
}

TEST(MakeMonochrome, UniformPicturesGiveTheBayerPattern) {
    struct Case { RGB colour; int level; };
    // Near-white counts as level 64 (always white); (250,251,251) is not near-white: level 62.
    for (const Case& c : {Case{{255, 255, 255}, 64}, Case{{251, 251, 251}, 64}, Case{{0, 0, 0}, 0},
                          Case{{128, 128, 128}, 32}, Case{{250, 251, 251}, 62}}) {
        TImageEnView view;
        // 19 x 17 leaves partial blocks at the right and bottom edges, so the table must repeat
        // modulo 8.
        view.CurrentBitmap() = Uniform(19, 17, c.colour);
        view.CurrentBitmap().AlphaPlane().SetPixel8(3, 3, 33);
        view.Processor().MakeMonochrome();
        const TIEBitmap& b = view.CurrentBitmap();
        ASSERT_EQ(b.PixelFormat(), ie1g);
        int white = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 19; ++x) {
                // White only where the level exceeds the threshold, so level 0 gives all black and
                // level 64 all white.
                ASSERT_EQ(test::BitAt(b, x, y), c.level > kBayer[x % 8][y % 8]) << x << "," << y;
                white += test::BitAt(b, x, y);
            }
        if (c.level == 32) {
            // Gray 128 sets exactly the thresholds below 32: half of each full 8 x 8 block.
            int blockWhite = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) blockWhite += test::BitAt(b, x, y);
            EXPECT_EQ(blockWhite, 32);
        }
        if (c.level == 62) {
            int black = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) black += !test::BitAt(b, x, y);
            EXPECT_EQ(black, 2) << "black only where the threshold is 62 or 63";
        }
        // The alpha sample survives the conversion to 1-bit.
        EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(3, 3), 33);
    }
}

TEST(PixelFormatGate, ChoosesByPreferenceListThenHighestCode) {
    struct Case { TIEPixelFormat present; std::initializer_list<TIEPixelFormat> accepted; TIEPixelFormat target; };
    const std::initializer_list<TIEPixelFormat> waveFormats = {ie8g, ie24RGB, ieCMYK, ie32RGB};
    const std::initializer_list<TIEPixelFormat> rgbOnly = {ie24RGB};
    const std::initializer_list<TIEPixelFormat> keying = {ie1g, ie24RGB, ie32RGB};
    const Case cases[] = {
        {ie1g, waveFormats, ie8g},   {ie1g, rgbOnly, ie24RGB},    {ie8g, rgbOnly, ie24RGB},
        {ie8p, waveFormats, ie24RGB}, {ie16g, waveFormats, ie8g}, {ie32f, waveFormats, ie8g},
        {ieRGB48, waveFormats, ie24RGB}, {ieCIELab, waveFormats, ie24RGB}, {ie8g, keying, ie24RGB},
        {ie24RGB, waveFormats, ie24RGB}, {ie16g, {ie1g}, ie1g}, {ie24RGB, {}, ie24RGB},
    };
    // E.g. ie16g with only ie1g accepted goes to ie1g; an accepted present format is kept; an
    // empty list keeps the present format.
    for (const Case& c : cases) EXPECT_EQ(GateTarget(c.present, c.accepted), c.target) << int(c.present);
}

TEST(PixelFormatGate, ListedConversionsArePixelExact) {
    TIEBitmap bw(10, 1, ie1g);
    // 0b1000'0001 sets columns 0 and 7, 0b0100'0000 column 9; white becomes 255 in gray and in
    // each RGB channel.
    bw.Scanline(0)[0] = 0b1000'0001;
    bw.Scanline(0)[1] = 0b0100'0000;
    TIEBitmap toGray = bw, toRgb = bw;
    ConvertPixelFormat(toGray, ie8g);
    ConvertPixelFormat(toRgb, ie24RGB);
    for (int x = 0; x < 10; ++x) {
        const std::uint8_t v = (x == 0 || x == 7 || x == 9) ? 255 : 0;
        EXPECT_EQ(toGray.Scanline(0)[x], v) << x;
        EXPECT_EQ(PixelAt(toRgb, x, 0), (RGB{v, v, v})) << x;
    }

    TIEBitmap pal(2, 1, ie8p);
    // Column 0 takes entry 200 and column 1 entry 4, so the lookup follows the index byte.
    pal.Palette()[4] = RGB{1, 2, 3};
    pal.Palette()[200] = RGB{9, 8, 7};
    pal.Scanline(0)[0] = 200;
    pal.Scanline(0)[1] = 4;
    ConvertPixelFormat(pal, ie24RGB);
    EXPECT_EQ(PixelAt(pal, 0, 0), (RGB{9, 8, 7}));
    EXPECT_EQ(PixelAt(pal, 1, 0), (RGB{1, 2, 3}));
}

TEST(PixelFormatGate, RefusedFormatDoesNothingWithoutAutoConvert) {
    TImageEnView view;
    view.CurrentBitmap().Allocate(3, 1, ie8g);
    view.CurrentBitmap().Fill(9);
    view.Processor().AutoConvertFormat = false;
    int finished = 0;
    view.Processor().OnFinishWork = [&] { ++finished; };
    // With auto-conversion off, MakeGray leaves the unaccepted ie8g picture unchanged and never
    // calls OnFinishWork.
    view.Processor().MakeGray();
    EXPECT_EQ(view.CurrentBitmap().PixelFormat(), ie8g);
    EXPECT_EQ(finished, 0);
}

TEST(PixelFormatGate, OtherFormatsRoundTripThroughRgbForGrays) {
    // Gray levels survive every format the gate may pass through.
    for (TIEPixelFormat f : {ie8g, ie16g, ie32f, ie24RGB, ieCMYK, ieRGB48, ie32RGB}) {
        TIEBitmap b(4, 1, ie24RGB);
        // Levels 0, 1, 128 and 255 cover both ends, the smallest step and the middle, so rounding
        // in any intermediate format shows.
        const std::uint8_t levels[4] = {0, 1, 128, 255};
        for (int x = 0; x < 4; ++x) test::SetPixel(b, x, 0, {levels[x], levels[x], levels[x]});
        ConvertPixelFormat(b, f);
        ConvertPixelFormat(b, ie24RGB);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(b, x, 0), (RGB{levels[x], levels[x], levels[x]})) << "via " << int(f);
    }
}

}  // namespace
}  // namespace vellumor
