/*
 * Checks two alpha operations: flattening a bitmap's alpha plane onto a background colour as the
 * plane is removed, and keying a colour range into the alpha plane through the view's processor.
 * The flatten tests compare every byte against k + floor((c - k) * a / 256), first as a table,
 * then over every colour and alpha, per channel, and for formats that drop the plane without
 * blending. The thread tests run each operation once with one row thread and once with four and
 * require identical bytes, with RowThreadsGuard resetting the setting afterwards. The keying tests
 * also cover the AllOpaque flag, progress callbacks, the fourth byte of 32-bit pixels, and how
 * 1-bit, gray and palette pictures are treated.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "ImagingTestUtil.h"
#include "imaging/ParallelRows.h"
#include "imaging/TImageEnProc.h"
#include "imaging/TImageEnView.h"

namespace vellumor {
namespace {

// Adds nothing to TIELayer; only the no-bitmap view test uses it, as the layer added after the
// view's own bitmap layer, so that, per that test's name, the current layer holds no bitmap.
class NoBitmapLayer : public TIELayer {};

// Calls SetRowThreads(0) when a thread test leaves scope, also when an ASSERT returns early, so
// the 1- or 4-thread setting does not carry into later tests.
struct RowThreadsGuard {
    ~RowThreadsGuard() { SetRowThreads(0); }
};

// floor(n / 256) for any sign, by plain division.
int FloorDiv256(int n) { return n >= 0 ? n / 256 : -((-n + 255) / 256); }

// --- flattening while dropping the plane ---

struct FlattenCase {
    // c is the colour byte written to all three channels, k the background byte for all three, a
    // the alpha sample and expected the byte each channel must hold after flattening.
    std::uint8_t c, k, a, expected;
};

// gtest calls this to name a failing parameter; the bytes are cast to int so they print as
// numbers, not characters.
void PrintTo(const FlattenCase& f, std::ostream* os) {
    *os << "c " << int(f.c) << " k " << int(f.k) << " a " << int(f.a);
}

class DropAlphaPlaneFlatten : public testing::TestWithParam<FlattenCase> {};

// Each row follows expected = k + floor((c - k) * a / 256). For c 100, k 255, a 128: (100 - 255) *
// 128 = -19840, divided by 256 is -77.5, floored to -78, giving 255 - 78 = 177. Alpha 255 does not
// quite reproduce c: c 255 over k 0 gives 65025 / 256, so 254.
TEST_P(DropAlphaPlaneFlatten, BlendsEachByteOntoTheColourWithDivisor256) {
    const FlattenCase& f = GetParam();
    TIEBitmap b(1, 1, ie24RGB);
    test::SetPixel(b, 0, 0, RGB{f.c, f.c, f.c});
    b.AlphaPlane().SetPixel8(0, 0, f.a);
    b.DropAlphaPlane(true, MakeColor(f.k, f.k, f.k));
    EXPECT_EQ(test::PixelAt(b, 0, 0), (RGB{f.expected, f.expected, f.expected}));
    // Flattening must also remove the plane, not just blend.
    EXPECT_FALSE(b.HasAlphaPlane());
}

// Alpha 0 yields k, and equal c and k yield that byte; cases with k above c check that negative
// products round down, e.g. c 0, k 1, a 1 gives floor(-1 / 256) = -1, so 0 rather than 1.
INSTANTIATE_TEST_SUITE_P(ByteTable, DropAlphaPlaneFlatten,
                         testing::Values(FlattenCase{37, 255, 0, 255}, FlattenCase{0, 255, 128, 127},
                                         FlattenCase{100, 255, 128, 177}, FlattenCase{255, 0, 128, 127},
                                         FlattenCase{255, 0, 255, 254}, FlattenCase{0, 255, 255, 0},
                                         FlattenCase{200, 100, 255, 199}, FlattenCase{100, 200, 255, 100},
                                         FlattenCase{0, 0, 0, 0}, FlattenCase{255, 255, 77, 255},
                                         FlattenCase{1, 0, 255, 0}, FlattenCase{0, 1, 1, 0}));

TEST(DropAlphaPlane, FlattenMatchesTheFloorRuleForEveryColourAndAlpha) {
    // Every c and a at once: row a, column c (the last 13 columns repeat c = 0..12 so rows do not
    // end on a multiple of 16 pixels), for backgrounds at the ends and in between.
    constexpr int kWidth = 256 + 13;
    // 0 and 255 are the ends; the others fall in between, with 127 and 128 on either side of the
    // middle.
    for (const int k : {0, 1, 15, 127, 128, 200, 240, 254, 255}) {
        // One row per alpha value 0..255, so row a carries alpha a across every column.
        TIEBitmap b(kWidth, 256, ie24RGB);
        TIEBitmap& plane = b.AlphaPlane();
        for (int a = 0; a < 256; ++a)
            for (int x = 0; x < kWidth; ++x) {
                const int c = x % 256;
                // The channels get c, 255 - c and c ^ 0x55 so each channel of a pixel sees a
                // different colour byte and a mix-up between channels shows.
                test::SetPixel(b, x, a, RGB{std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c ^ 0x55)});
                plane.SetPixel8(x, a, std::uint8_t(a));
            }
        b.DropAlphaPlane(true, MakeColor(std::uint8_t(k), std::uint8_t(k), std::uint8_t(k)));
        for (int a = 0; a < 256; ++a)
            for (int x = 0; x < kWidth; ++x) {
                const int c = x % 256;
                // The table's floor rule per channel; the result always lies between k and v, so
                // the uint8_t cast never wraps.
                const auto expect = [&](int v) { return std::uint8_t(k + FloorDiv256((v - k) * a)); };
                // ASSERT rather than EXPECT, so the first wrong byte ends the 256 x 269 x 9
                // comparisons instead of flooding the log.
                ASSERT_EQ(test::PixelAt(b, x, a), (RGB{expect(c), expect(255 - c), expect(c ^ 0x55)}))
                    << "k " << k << " c " << c << " a " << a << " column " << x;
            }
    }
}

TEST(DropAlphaPlane, ChannelsUseTheirOwnBackgroundByte) {
    // Alternating alpha 128 and 77 over 40 pixels, so whole blocks of 16 and the rest both count.
    TIEBitmap b(40, 1, ie24RGB);
    for (int x = 0; x < 40; ++x) {
        test::SetPixel(b, x, 0, RGB{50, 50, 50});
        b.AlphaPlane().SetPixel8(x, 0, x % 2 ? 77 : 128);
    }
    // Each channel must use its own background byte; RGB lists blue, green, red. For alpha 128:
    // blue 0 + floor(50 * 128 / 256) = 25, green 100 + floor(-25) = 75, red 200 + floor(-75) =
    // 125. For alpha 77: green 100 + floor(-15.04) = 84, red 200 + floor(-45.1) = 154.
    b.DropAlphaPlane(true, MakeColor(200, 100, 0));  // red 200, green 100, blue 0
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(test::PixelAt(b, x, 0), x % 2 ? (RGB{15, 84, 154}) : (RGB{25, 75, 125})) << x;
}

TEST(DropAlphaPlane, LeavesColoursAloneWhereThereIsNothingToBlend) {
    {
        // No plane: nothing to blend by.
        TIEBitmap b = test::Gradient(5, 3);
        const auto before = test::Rows(b);
        // The gradient has no plane, so even with the flatten flag every byte must stay as it was.
        b.DropAlphaPlane(true, clWhite);
        EXPECT_EQ(test::Rows(b), before);
        EXPECT_FALSE(b.HasAlphaPlane());
    }
    {
        // Without the flag the plane just goes.
        TIEBitmap b = test::Gradient(5, 3);
        // Alpha 0 everywhere would turn every pixel white if a blend ran, so unchanged rows show
        // the false flag skips it.
        b.AlphaPlane().Fill(0);
        const auto before = test::Rows(b);
        b.DropAlphaPlane(false, clWhite);
        EXPECT_EQ(test::Rows(b), before);
        EXPECT_FALSE(b.HasAlphaPlane());
    }
    for (const TIEPixelFormat format : {ie1g, ie8g, ie32RGB}) {
        // Other formats lose the plane without a blend.
        TIEBitmap b(11, 3, format);
        // A fixed non-white byte in the whole buffer, so a blend onto white would change
        // something.
        std::fill(b.Bits(), b.Bits() + b.BitsSize(), std::uint8_t(0xA5));
        b.AlphaPlane().Fill(0);
        const auto before = test::Rows(b);
        // With alpha 0 a blend onto white would have changed the bytes, so equal rows show these
        // three formats only lose the plane.
        b.DropAlphaPlane(true, clWhite);
        EXPECT_EQ(test::Rows(b), before) << int(format);
        EXPECT_FALSE(b.HasAlphaPlane());
    }
}

TEST(DropAlphaPlane, SystemColourIsResolvedBeforeBlending) {
    TIEBitmap b(1, 1, ie24RGB);
    test::SetPixel(b, 0, 0, RGB{0, 0, 0});
    // Alpha 0 makes the result exactly the background, so the pixel shows what clBtnFace resolves
    // to; 240 per channel matches SplitColor with no system colour provider, as the bitmap tests
    // show.
    b.AlphaPlane().SetPixel8(0, 0, 0);
    b.DropAlphaPlane(true, clBtnFace);
    EXPECT_EQ(test::PixelAt(b, 0, 0), (RGB{240, 240, 240}));
}

TEST(DropAlphaPlane, ThreadSplitGivesTheSingleThreadedResult) {
    RowThreadsGuard guard;
    // 257 rows is not a multiple of four threads, and alpha x * 7 + y wraps through the uint8_t
    // cast so many alpha values occur.
    TIEBitmap source = test::Gradient(300, 257);
    TIEBitmap& plane = source.AlphaPlane();
    for (int y = 0; y < 257; ++y)
        for (int x = 0; x < 300; ++x) plane.SetPixel8(x, y, std::uint8_t(x * 7 + y));
    std::vector<std::uint8_t> rows[2];
    for (int i = 0; i < 2; ++i) {
        // Pass 0 runs single-threaded, pass 1 with four row threads; each copies the same source.
        SetRowThreads(i == 0 ? 1 : 4);
        TIEBitmap b = source;
        b.DropAlphaPlane(true, MakeColor(9, 99, 199));
        rows[i] = test::Rows(b);
    }
    EXPECT_EQ(rows[0], rows[1]);
}

TEST(TImageEnViewDropAlphaPlane, BlendsTheCurrentBitmapOntoBackgroundAndUpdates) {
    TImageEnView view;
    view.Background = MakeColor(255, 255, 255);
    view.CurrentBitmap().Allocate(2, 1, ie24RGB);
    test::SetPixel(view.CurrentBitmap(), 0, 0, RGB{0, 0, 0});
    test::SetPixel(view.CurrentBitmap(), 1, 0, RGB{0, 0, 0});
    // Only pixel 0 gets alpha 0; pixel 1 keeps the 255 of the new plane, so it stays black while
    // pixel 0 becomes the white background.
    view.CurrentBitmap().AlphaPlane().SetPixel8(0, 0, 0);
    int updates = 0;
    // Counts only Updated notifications; the call must send exactly one.
    view.Subscribe([&](TViewChange c) { updates += c == TViewChange::Updated; });
    view.DropAlphaPlane(true);
    EXPECT_FALSE(view.CurrentBitmap().HasAlphaPlane());
    EXPECT_EQ(test::PixelAt(view.CurrentBitmap(), 0, 0), (RGB{255, 255, 255}));
    EXPECT_EQ(test::PixelAt(view.CurrentBitmap(), 1, 0), (RGB{0, 0, 0}));
    EXPECT_EQ(updates, 1);
}

TEST(TImageEnViewDropAlphaPlane, DoesNothingWhenTheCurrentLayerHoldsNoBitmap) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(3, 3);
    view.CurrentBitmap().AlphaPlane().Fill(0);
    view.AddLayer(std::make_unique<NoBitmapLayer>());
    // Layer 0 keeps its plane of zeros and its colours, so the call did not fall back to that
    // bitmap.
    const auto before = test::Rows(*view.LayerAt(0).Bitmap());
    view.DropAlphaPlane(true);
    EXPECT_TRUE(view.LayerAt(0).Bitmap()->HasAlphaPlane());
    EXPECT_EQ(test::Rows(*view.LayerAt(0).Bitmap()), before);
}

// --- keying a colour range ---

struct KeyCase {
    // Becomes the generated test name through the lambda closing the instantiation, and is what
    // PrintTo writes.
    const char* name;
    RGB pixel;
    // Inclusive bounds compared byte by byte; a low byte above its high byte matches nothing.
    RGB low, high;
    // Whether the pixel should get the given alpha instead of 255.
    bool keyed;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SetAlphaForColorRangeTable : public testing::TestWithParam<KeyCase> {};

TEST_P(SetAlphaForColorRangeTable, EachByteMustLieInItsRangeInclusive) {
    const KeyCase& c = GetParam();
    TImageEnView view;
    view.CurrentBitmap().Allocate(1, 1, ie24RGB);
    test::SetPixel(view.CurrentBitmap(), 0, 0, c.pixel);
    // The bitmap has no plane, so the processor creates one; matches get 9 and the rest read 255,
    // leaving AllOpaque true only when nothing matched.
    view.Processor().SetAlphaForColorRange(9, c.low, c.high);
    const TIEBitmap& plane = *view.CurrentBitmap().AlphaPlaneIfAny();
    EXPECT_EQ(plane.GetPixel8(0, 0), c.keyed ? 9 : 255);
    EXPECT_EQ(plane.AllOpaque(), !c.keyed);
    EXPECT_EQ(test::PixelAt(view.CurrentBitmap(), 0, 0), c.pixel) << "colours are not touched";
}

// Each mismatch case moves one byte one step outside its range; the first byte is blue and the
// third red.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SetAlphaForColorRangeTable,
    testing::Values(KeyCase{"ExactColour", {10, 20, 30}, {10, 20, 30}, {10, 20, 30}, true},
                    KeyCase{"LowEndIncluded", {10, 20, 30}, {10, 20, 30}, {12, 22, 32}, true},
                    KeyCase{"HighEndIncluded", {12, 22, 32}, {10, 20, 30}, {12, 22, 32}, true},
                    KeyCase{"BlueBelow", {9, 20, 30}, {10, 20, 30}, {12, 22, 32}, false},
                    KeyCase{"GreenAbove", {10, 23, 30}, {10, 20, 30}, {12, 22, 32}, false},
                    KeyCase{"RedAbove", {10, 20, 33}, {10, 20, 30}, {12, 22, 32}, false},
                    KeyCase{"WholeRange", {77, 0, 255}, {0, 0, 0}, {255, 255, 255}, true},
                    KeyCase{"InvertedRangeMatchesNothing", {20, 20, 20}, {30, 30, 30}, {10, 10, 10}, false}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(SetAlphaForColorRange, KeysWhiteButNotItsNeighbour) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(3, 2, ie24RGB);
    // nearWhite differs from white by one in the red byte only, so anything but an exact match
    // would key it too.
    const RGB white{255, 255, 255}, nearWhite{255, 255, 254}, black{0, 0, 0};
    const RGB layout[2][3] = {{white, nearWhite, black}, {nearWhite, white, white}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) test::SetPixel(b, x, y, layout[y][x]);
    const RGB key = SplitColor(clWhite);
    // The same key as both bounds, so only exact white matches and gets 0.
    view.Processor().SetAlphaForColorRange(0, key, key);
    const TIEBitmap& plane = *view.CurrentBitmap().AlphaPlaneIfAny();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(plane.GetPixel8(x, y), layout[y][x] == white ? 0 : 255) << x << ", " << y;
    EXPECT_FALSE(plane.AllOpaque());
}

TEST(SetAlphaForColorRange, NoMatchLeavesAnOpaquePlaneWithTheFlagSet) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(20, 10);
    // The assertions show no pixel of the 20 x 10 gradient equals this key, yet a plane of 200
    // samples, all 255, is created with the flag set.
    const RGB key{1, 2, 250};
    view.Processor().SetAlphaForColorRange(0, key, key);
    ASSERT_TRUE(view.CurrentBitmap().HasAlphaPlane());
    const TIEBitmap& plane = *view.CurrentBitmap().AlphaPlaneIfAny();
    EXPECT_TRUE(plane.AllOpaque());
    EXPECT_EQ(test::Rows(plane), std::vector<std::uint8_t>(200, 255));
}

TEST(SetAlphaForColorRange, UnmatchedSamplesKeepTheirValueAndTheFlagFollowsContent) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b = test::Gradient(4, 1);  // blue = x
    // Pixel 1 starts at 100, which clears the flag before keying.
    b.AlphaPlane().SetPixel8(1, 0, 100);
    view.Processor().SetAlphaForColorRange(255, RGB{0, 0, 0}, RGB{2, 0, 2});  // pixels 0..2 (green 0, red x)
    const TIEBitmap& plane = *view.CurrentBitmap().AlphaPlaneIfAny();
    // The keyed alpha 255 replaces the 100, so nothing below 255 remains.
    EXPECT_EQ(test::Rows(plane), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    // The flag is set again because every sample is 255 after keying, not merely left as it was.
    EXPECT_TRUE(plane.AllOpaque());

    // Writing 50 to pixel 3 clears the flag again; the second keying matches only black pixel 0,
    // so pixel 0 gets 0 and 255, 255 and 50 stay.
    view.CurrentBitmap().AlphaPlaneIfAny()->SetPixel8(3, 0, 50);
    view.Processor().SetAlphaForColorRange(0, RGB{0, 0, 0}, RGB{0, 0, 0});
    EXPECT_EQ(test::Rows(*view.CurrentBitmap().AlphaPlaneIfAny()), (std::vector<std::uint8_t>{0, 255, 255, 50}));
}

TEST(SetAlphaForColorRange, AfterDropAlphaPlaneOnlyTheKeyedColourIsTransparent) {
    TImageEnView view;
    view.Background = clWhite;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(3, 1, ie24RGB);
    for (int x = 0; x < 3; ++x) test::SetPixel(b, x, 0, RGB{0, 0, 0});
    b.AlphaPlane().SetPixel8(0, 0, 0);    // becomes white
    b.AlphaPlane().SetPixel8(1, 0, 128);  // half transparent: becomes gray, then opaque
    view.DropAlphaPlane(true);
    const RGB key = SplitColor(view.Background);
    // Flattening removed the plane, so keying white builds a new one: pixel 0, now white, gets 0,
    // while pixel 1, gray 255 + floor(-255 * 128 / 256) = 127, and black pixel 2 stay 255.
    view.Processor().SetAlphaForColorRange(0, key, key);
    EXPECT_EQ(test::PixelAt(view.CurrentBitmap(), 1, 0), (RGB{127, 127, 127}));
    EXPECT_EQ(test::Rows(*view.CurrentBitmap().AlphaPlaneIfAny()), (std::vector<std::uint8_t>{0, 255, 255}));
}

TEST(SetAlphaForColorRange, FourthByteOfThirtyTwoBitPixelsMirrorsTheAlpha) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(3, 1, ie32RGB);
    // Pixels 0 and 2 carry 5, 6, 7 and match; pixel 1 has 8 in its third byte and does not; the
    // fourth bytes 1, 2, 3 start unrelated to the plane.
    const std::uint8_t px[12] = {5, 6, 7, 1, 5, 6, 8, 2, 5, 6, 7, 3};
    std::copy(px, px + 12, b.Scanline(0));
    b.AlphaPlane().SetPixel8(1, 0, 60);
    view.Processor().SetAlphaForColorRange(20, RGB{5, 6, 7}, RGB{5, 6, 7});
    ASSERT_EQ(view.CurrentBitmap().PixelFormat(), ie32RGB);
    const std::uint8_t* row = view.CurrentBitmap().Scanline(0);
    EXPECT_EQ(std::vector<std::uint8_t>(row, row + 12),
              (std::vector<std::uint8_t>{5, 6, 7, 20, 5, 6, 8, 60, 5, 6, 7, 20}));
    // Unmatched pixel 1 keeps its 60 in the plane and the same value is written into its fourth
    // byte, so plane and pixel bytes agree.
    EXPECT_EQ(test::Rows(*view.CurrentBitmap().AlphaPlaneIfAny()), (std::vector<std::uint8_t>{20, 60, 20}));
}

TEST(SetAlphaForColorRange, OneBitPicturesKeyWhiteOrBlackByTheLowRedByte) {
    struct Case {
        std::uint8_t lowRed;
        bool keysWhite;
    };
    // A low red byte of 0 keys black pixels, any nonzero one, 1 or 255, keys white ones; keyed
    // pixels get 7 and the rest 255.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{255, true}}) {
        TImageEnView view;
        TIEBitmap& b = view.CurrentBitmap();
        b.Allocate(10, 1, ie1g);
        // Bits are read most significant first, so this byte marks columns 0, 2 and 3 and the next
        // byte's top bit column 8.
        b.Scanline(0)[0] = 0b10110000;  // columns 0, 2, 3 and 8 white
        b.Scanline(0)[1] = 0b10000000;
        // Green and blue of the bounds do not matter for 1-bit pictures.
        view.Processor().SetAlphaForColorRange(7, RGB{200, 200, c.lowRed}, RGB{0, 0, 0});
        // A 1-bit picture is keyed in place, not converted.
        ASSERT_EQ(view.CurrentBitmap().PixelFormat(), ie1g);
        const TIEBitmap& plane = *view.CurrentBitmap().AlphaPlaneIfAny();
        for (int x = 0; x < 10; ++x) {
            const bool white = x == 0 || x == 2 || x == 3 || x == 8;
            EXPECT_EQ(plane.GetPixel8(x, 0), white == c.keysWhite ? 7 : 255) << int(c.lowRed) << " column " << x;
        }
    }
}

TEST(SetAlphaForColorRange, GrayAndPalettePicturesBecomeRgbFirst) {
    {
        TImageEnView view;
        TIEBitmap& b = view.CurrentBitmap();
        b.Allocate(3, 1, ie8g);
        b.Scanline(0)[0] = 9;
        b.Scanline(0)[1] = 10;
        b.Scanline(0)[2] = 9;
        // Gray 9 becomes RGB 9, 9, 9 after conversion, so pixels 0 and 2 match and pixel 1, at 10,
        // does not.
        view.Processor().SetAlphaForColorRange(0, RGB{9, 9, 9}, RGB{9, 9, 9});
        EXPECT_EQ(view.CurrentBitmap().PixelFormat(), ie24RGB);
        EXPECT_EQ(test::Rows(*view.CurrentBitmap().AlphaPlaneIfAny()), (std::vector<std::uint8_t>{0, 255, 0}));
    }
    {
        TImageEnView view;
        TIEBitmap& b = view.CurrentBitmap();
        b.Allocate(2, 1, ie8p);
        // Only entry 3 is set; pixel 1 uses entry 4, which the test leaves unset and expects not
        // to match.
        b.Palette()[3] = RGB{1, 2, 3};
        b.Scanline(0)[0] = 3;
        b.Scanline(0)[1] = 4;
        view.Processor().SetAlphaForColorRange(0, RGB{1, 2, 3}, RGB{1, 2, 3});
        EXPECT_EQ(view.CurrentBitmap().PixelFormat(), ie24RGB);
        EXPECT_EQ(test::Rows(*view.CurrentBitmap().AlphaPlaneIfAny()), (std::vector<std::uint8_t>{0, 255}));
    }
}

TEST(SetAlphaForColorRange, ReportsRowProgressThenFinishes) {
    TIEBitmap source = test::Gradient(5, 4);
    TImageEnView quiet, reporting;
    quiet.CurrentBitmap() = source;
    reporting.CurrentBitmap() = source;
    std::vector<int> progress;
    int finished = 0;
    reporting.Processor().OnProgress = [&](int p) { progress.push_back(p); };
    reporting.Processor().OnFinishWork = [&] { ++finished; };
    const RGB key{1, 1, 2};
    quiet.Processor().SetAlphaForColorRange(0, key, key);
    // The quiet view runs the same key without callbacks, giving a plane to check that reporting
    // does not change the result.
    reporting.Processor().SetAlphaForColorRange(0, key, key);
    // trunc(rows done * 100 / (4 - 1 + 0.5)), then 100 from the frame.
    EXPECT_EQ(progress, (std::vector<int>{28, 57, 85, 114, 100}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(test::Rows(*reporting.CurrentBitmap().AlphaPlaneIfAny()),
              test::Rows(*quiet.CurrentBitmap().AlphaPlaneIfAny()));
    // Gradient pixel (1, 1) equals the key 1, 1, 2, so the compared planes are not both all 255.
    EXPECT_EQ(reporting.CurrentBitmap().AlphaPlaneIfAny()->GetPixel8(1, 1), 0);
}

TEST(SetAlphaForColorRange, ThreadSplitGivesTheSingleThreadedResult) {
    RowThreadsGuard guard;
    std::vector<std::uint8_t> planes[2];
    for (int i = 0; i < 2; ++i) {
        SetRowThreads(i == 0 ? 1 : 4);
        TImageEnView view;
        view.CurrentBitmap() = test::Gradient(300, 260);
        view.Processor().SetAlphaForColorRange(3, RGB{10, 0, 0}, RGB{200, 255, 120});
        planes[i] = test::Rows(*view.CurrentBitmap().AlphaPlaneIfAny());
    }
    // The single-thread plane is the reference for the four-thread one.
    EXPECT_EQ(planes[0], planes[1]);
}

}  // namespace
}  // namespace vellumor
