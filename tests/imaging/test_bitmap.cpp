/*
 * Checks TIEBitmap's storage and alpha-plane rules: rows padded to four bytes and stored
 * bottom-up, a size limit that leaves the bitmap empty, and the AllOpaque flag of a plane, which
 * SetPixel8 can clear but not set again while a rescan, Fill or FillRect recomputes it. Also
 * covers Assign copying or dropping the plane, Fill and FillRect bounds, MoveBlock's
 * copy-then-fill-then-write order, resizing with the plane, SetAlphaPlane's checks and SplitColor
 * with and without a system colour provider.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImagingTestUtil.h"
#include "imaging/Errors.h"
#include "imaging/TIEBitmap.h"

namespace vellumor {
namespace {

using test::PixelAt;
using test::Rows;

TEST(TIEBitmap, RowLengthIsPaddedToFourBytes) {
    struct Case { int width; TIEPixelFormat format; int rowLen; };
    // 33 one-bit pixels need 5 bytes, padded to 8; 5 pixels of 24-bit RGB need 15, padded to 16; 3
    // of ie16g need 6, padded to 8; 2 of ieRGB48 need exactly 12.
    for (const Case& c : {Case{1, ie1g, 4}, Case{33, ie1g, 8}, Case{3, ie8g, 4}, Case{5, ie8g, 8},
                          Case{1, ie24RGB, 4}, Case{5, ie24RGB, 16}, Case{3, ie16g, 8}, Case{2, ieRGB48, 12}}) {
        TIEBitmap b(c.width, 2, c.format);
        EXPECT_EQ(b.RowLen(), c.rowLen) << c.width << " px, format " << int(c.format);
        EXPECT_EQ(b.BitsSize(), std::size_t(c.rowLen) * 2);
    }
}

TEST(TIEBitmap, RowsAreStoredBottomUpAndScanlineZeroIsTheTop) {
    TIEBitmap b(2, 3, ie8g);
    // With 3 rows the top row starts two row lengths into the buffer and the bottom row at its
    // start.
    EXPECT_EQ(b.Scanline(0), b.Bits() + 2 * b.RowLen());
    EXPECT_EQ(b.Scanline(2), b.Bits());
    b.Fill(200);
    std::memset(b.Scanline(0), 0, 2);  // blacken the top edge
    // The write through scanline 0 lands at offset 2 * RowLen, while the buffer's first byte, in
    // the bottom row, keeps 200.
    EXPECT_EQ(b.Bits()[2 * b.RowLen()], 0);
    EXPECT_EQ(b.Bits()[0], 200);
}

TEST(TIEBitmap, RefusesPicturesPastThePixelLimit) {
    TIEBitmap b;
    // 50000 x 50000 is 2.5 billion pixels; a negative width gets the same exception, and neither
    // call leaves a partly allocated bitmap.
    EXPECT_THROW(b.Allocate(50000, 50000, ie24RGB), EImageTooLarge);
    EXPECT_THROW(b.Allocate(-1, 5, ie24RGB), EImageTooLarge);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(TIEBitmapAlpha, AllOpaqueLifecycle) {
    TIEBitmap b(4, 3, ie24RGB);
    EXPECT_FALSE(b.HasAlphaPlane());
    // AlphaPlane() creates the plane on first use: 8-bit gray, the bitmap's size, every sample
    // 255.
    TIEBitmap& a = b.AlphaPlane();
    EXPECT_TRUE(b.HasAlphaPlane());
    EXPECT_TRUE(a.IsAlphaPlane());
    EXPECT_EQ(a.PixelFormat(), ie8g);
    EXPECT_EQ(a.Width(), 4);
    EXPECT_EQ(a.Height(), 3);
    EXPECT_TRUE(a.AllOpaque()) << "a new plane is all 255";
    EXPECT_EQ(a.GetPixel8(3, 2), 255);

    a.SetPixel8(1, 1, 255);
    EXPECT_TRUE(a.AllOpaque()) << "writing 255 keeps it";
    a.SetPixel8(1, 1, 254);
    EXPECT_FALSE(a.AllOpaque()) << "a value below 255 clears it";
    a.SetPixel8(1, 1, 255);
    EXPECT_FALSE(a.AllOpaque()) << "writing 255 back does not set it";
    a.RecheckAllOpaque();
    EXPECT_TRUE(a.AllOpaque()) << "the rescan finds every sample 255";

    // Writes through Scanline bypass the flag, so it stays true until RecheckAllOpaque scans the
    // samples.
    a.Scanline(2)[0] = 0;  // behind the flag's back
    EXPECT_TRUE(a.AllOpaque());
    a.RecheckAllOpaque();
    EXPECT_FALSE(a.AllOpaque());

    a.Fill(255);
    EXPECT_TRUE(a.AllOpaque());
    a.Fill(7);
    EXPECT_FALSE(a.AllOpaque());
    // With inclusive bounds, 0..3 by 0..2 covers the whole 4 x 3 plane, which is why it is opaque
    // again after Fill(7).
    a.FillRect(0, 0, 3, 2, 255);
    EXPECT_TRUE(a.AllOpaque()) << "FillRect on a plane rechecks";
    a.FillRect(2, 2, 2, 2, 9);
    EXPECT_FALSE(a.AllOpaque());
    a.FillRect(0, 0, 3, 2, 255);
    // SetWidth clears the flag although every sample was 255.
    a.SetWidth(5);
    EXPECT_FALSE(a.AllOpaque()) << "SetWidth clears it";
}

TEST(TIEBitmapAlpha, RecheckIgnoresRowPadding) {
    TIEBitmap b(3, 2, ie24RGB);
    TIEBitmap& a = b.AlphaPlane();  // row length 4: one padding byte a row
    // The rescan reads only the 3 samples of each row, so zeros in the padding byte leave the flag
    // set.
    a.Scanline(0)[3] = 0;
    a.Scanline(1)[3] = 0;
    a.RecheckAllOpaque();
    EXPECT_TRUE(a.AllOpaque());
}

TEST(TIEBitmapAssign, CopiesPixelsAndPlaneOrRemovesIt) {
    TIEBitmap withPlane = test::Gradient(5, 3);
    withPlane.AlphaPlane().SetPixel8(2, 1, 17);
    TIEBitmap target(2, 2, ie8g);

    // Assign replaces the 8-bit target's size, format, pixels and plane.
    target.Assign(withPlane);
    EXPECT_EQ(target.Width(), 5);
    EXPECT_EQ(target.Height(), 3);
    EXPECT_EQ(target.PixelFormat(), ie24RGB);
    EXPECT_EQ(Rows(target), Rows(withPlane));
    ASSERT_TRUE(target.HasAlphaPlane());
    EXPECT_EQ(target.AlphaPlane().GetPixel8(2, 1), 17);
    EXPECT_FALSE(target.AlphaPlane().AllOpaque());
    EXPECT_NE(&target.AlphaPlane(), &withPlane.AlphaPlane()) << "a copy, not a shared plane";

    TIEBitmap opaquePlane = test::Gradient(5, 3);
    opaquePlane.AlphaPlane();
    target.Assign(opaquePlane);
    EXPECT_TRUE(target.AlphaPlane().AllOpaque()) << "the flag is copied";

    const TIEBitmap noPlane = test::Gradient(4, 4);
    // A source without a plane removes the target's plane.
    target.Assign(noPlane);
    EXPECT_FALSE(target.HasAlphaPlane());
    EXPECT_EQ(Rows(target), Rows(noPlane));
}

TEST(TIEBitmap, FillSplitsColoursForRgbAndUsesTheByteForEightBit) {
    TIEBitmap rgb(3, 2, ie24RGB);
    rgb.Fill(MakeColor(10, 20, 30));
    // MakeColor takes red, green, blue while RGB lists blue, green, red, so 10, 20, 30 reads back
    // as 30, 20, 10.
    EXPECT_EQ(PixelAt(rgb, 2, 1), (RGB{30, 20, 10}));
    rgb.Fill(clBtnFace);
    EXPECT_EQ(PixelAt(rgb, 0, 0), (RGB{240, 240, 240}));

    TIEBitmap gray(3, 2, ie8g);
    gray.Fill(77);
    EXPECT_EQ(gray.GetPixel8(2, 1), 77);
}

TEST(TIEBitmap, FillRectIsInclusiveAndClipped) {
    TIEBitmap b(4, 4, ie8g);
    b.Fill(0);
    // x 2..9 is clipped to 2..3 and y 1..2 is inclusive, so rows 1 and 2 get 5 in columns 2 and 3.
    b.FillRect(2, 1, 9, 2, 5);
    std::vector<std::uint8_t> expected = {0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 5, 5, 0, 0, 0, 0};
    EXPECT_EQ(Rows(b), expected);
}

TEST(TIEBitmap, MoveBlockCopiesAsideFillsSourceThenWrites) {
    TIEBitmap b(4, 1, ie8g);
    const std::uint8_t init[4] = {1, 2, 3, 4};
    std::memcpy(b.Scanline(0), init, 4);
    // Overlapping move right by one with fill 9: the copy is taken before anything is written.
    b.MoveBlock(0, 0, 2, 0, true, 9, 1, 0);
    EXPECT_EQ(Rows(b), (std::vector<std::uint8_t>{9, 1, 2, 3}));
    // Block 1..3 holds 1, 2, 3 and is placed at column -1: the 1 falls off the left edge, 2 and 3
    // land in columns 0 and 1, and columns 2 and 3 keep theirs since no fill is asked.
    b.MoveBlock(1, 0, 3, 0, false, 0, -1, 0);
    EXPECT_EQ(Rows(b), (std::vector<std::uint8_t>{2, 3, 2, 3})) << "clipped at the left edge, no fill";
}

TEST(TIEBitmap, SetWidthAndHeightKeepTheTopLeftContent) {
    TIEBitmap b = test::Gradient(4, 3);
    b.AlphaPlane().SetPixel8(1, 1, 50);
    // The plane is resized with the bitmap and keeps its sample at (1, 1), and gradient pixel (1,
    // 2) survives shrinking and growing.
    b.SetWidth(2);
    b.SetHeight(5);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 5);
    EXPECT_EQ(PixelAt(b, 1, 2), (RGB{1, 2, 3}));
    EXPECT_EQ(PixelAt(b, 0, 0), (RGB{0, 0, 0}));
    ASSERT_EQ(b.AlphaPlane().Width(), 2);
    EXPECT_EQ(b.AlphaPlane().Height(), 5);
    EXPECT_EQ(b.AlphaPlane().GetPixel8(1, 1), 50);
}

TEST(TIEBitmapAlpha, SetAlphaPlaneRefusesAPlaneOfAnotherSize) {
    TIEBitmap b(4, 3, ie24RGB);
    // A plane of the wrong height and one of the wrong format are both refused, leaving no plane.
    EXPECT_THROW(b.SetAlphaPlane(std::make_unique<TIEBitmap>(4, 2, ie8g)), EVellumorError);
    EXPECT_THROW(b.SetAlphaPlane(std::make_unique<TIEBitmap>(4, 3, ie24RGB)), EVellumorError);
    EXPECT_FALSE(b.HasAlphaPlane());
    auto plane = std::make_unique<TIEBitmap>(4, 3, ie8g);
    plane->Fill(9);
    b.SetAlphaPlane(std::move(plane));
    ASSERT_TRUE(b.HasAlphaPlane());
    EXPECT_TRUE(b.AlphaPlane().IsAlphaPlane());
    EXPECT_EQ(b.AlphaPlane().GetPixel8(3, 2), 9);
}

TEST(TIEBitmap, DropAlphaPlaneWithoutFlattenFreesThePlane) {
    TIEBitmap b = test::Gradient(2, 2);
    const auto before = Rows(b);
    b.AlphaPlane().SetPixel8(0, 0, 0);
    b.DropAlphaPlane(false);
    EXPECT_FALSE(b.HasAlphaPlane());
    EXPECT_EQ(Rows(b), before);
}

TEST(SplitColor, SplitsOrdinaryAndSystemColours) {
    EXPECT_EQ(SplitColor(MakeColor(10, 20, 30)), (RGB{30, 20, 10}));
    EXPECT_EQ(SplitColor(clBtnFace), (RGB{240, 240, 240}));
    // The provider supplies system colours; setting it back to nullptr restores 240 per channel.
    SetSystemColorProvider([](std::uint8_t index) { return index == COLOR_BTNFACE ? MakeColor(1, 2, 3) : 0; });
    EXPECT_EQ(SplitColor(clBtnFace), (RGB{3, 2, 1}));
    SetSystemColorProvider(nullptr);
    EXPECT_EQ(SplitColor(clBtnFace), (RGB{240, 240, 240}));
}

}  // namespace
}  // namespace vellumor
