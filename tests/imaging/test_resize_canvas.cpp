/*
 * Tests ResizeCanvas on a view's current bitmap: the bitmap gets the new size, old pixels are
 * placed by a horizontal and a vertical anchor, and gained area takes the view's background colour
 * with the given fill alpha. The table checks every pixel and alpha for anchors 0, 1 and 2,
 * growing and shrinking. The other tests cover rejected sizes, fill alpha 255, how the plane's
 * all-opaque flag follows its content, and one-bit pictures.
 */
#include <gtest/gtest.h>

#include "ImagingTestUtil.h"
#include "imaging/TImageEnProc.h"
#include "imaging/TImageEnView.h"

namespace vellumor {
namespace {

using test::PixelAt;

// Gained pixels take this colour while the view's Background is left at its default.
constexpr RGB kFace{240, 240, 240};

struct ResizeCase {
    const char* name;
    int w, h;           // before
    int newW, newH;
    // Per the table, 0 keeps the top-left, 1 centres and 2 keeps the bottom-right.
    int anchor;         // both axes
    int oldX0, oldY0;   // where old pixel (0, 0) lands
};

class ResizeCanvasTable : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeCanvasTable, OldPixelsMoveByTheAnchorAndGainedPixelsAreBackgroundWithFillAlpha) {
    const ResizeCase& c = GetParam();
    TImageEnView view;
    const TIEBitmap original = test::Gradient(c.w, c.h);
    view.CurrentBitmap() = original;
    // Fill alpha 0, so gained pixels get alpha 0 and a plane is created.
    view.Processor().ResizeCanvas(c.newW, c.newH, c.anchor, c.anchor, 0);
    const TIEBitmap& b = view.CurrentBitmap();
    ASSERT_EQ(b.Width(), c.newW);
    ASSERT_EQ(b.Height(), c.newH);
    ASSERT_TRUE(b.HasAlphaPlane());
    const TIEBitmap& a = *b.AlphaPlaneIfAny();
    for (int y = 0; y < c.newH; ++y) {
        for (int x = 0; x < c.newW; ++x) {
            // Maps each new pixel back to the old picture; a pixel without an old source must be
            // background with alpha 0.
            const int ox = x - c.oldX0, oy = y - c.oldY0;
            if (ox >= 0 && ox < c.w && oy >= 0 && oy < c.h) {
                ASSERT_EQ(PixelAt(b, x, y), PixelAt(original, ox, oy)) << x << "," << y;
                ASSERT_EQ(a.GetPixel8(x, y), 255) << x << "," << y;
            } else {
                ASSERT_EQ(PixelAt(b, x, y), kFace) << x << "," << y;
                ASSERT_EQ(a.GetPixel8(x, y), 0) << x << "," << y;
            }
        }
    }
}

// GrowCentre: 10 to 15 leaves 5 columns, 2 on the left and 3 on the right, so old column 0 lands
// at 2. ShrinkRight: 230 to 180 with anchor 2 puts old column 0 at -50. GrowWideShrinkTall: +6
// wide with anchor 2 gives 6, and -4 tall gives -4.
INSTANTIATE_TEST_SUITE_P(
    Anchors, ResizeCanvasTable,
    ::testing::Values(
        // The picture keeps its place against the right edge; new canvas on the left.
        ResizeCase{"GrowRight", 100, 50, 230, 50, 2, 130, 0},
        ResizeCase{"GrowLeft", 100, 50, 230, 50, 0, 0, 0},
        ResizeCase{"GrowDown", 100, 50, 100, 130, 0, 0, 0},
        ResizeCase{"GrowUp", 20, 10, 20, 25, 2, 0, 15},
        // Centre: half the difference, an odd extra column goes right.
        ResizeCase{"GrowCentre", 10, 4, 15, 4, 1, 2, 0},
        ResizeCase{"GrowCentreBothAxes", 10, 4, 15, 9, 1, 2, 2},
        ResizeCase{"ShrinkRight", 230, 3, 180, 3, 2, -50, 0},
        ResizeCase{"ShrinkLeft", 230, 3, 180, 3, 0, 0, 0},
        ResizeCase{"ShrinkCentre", 15, 3, 10, 3, 1, -2, 0},
        ResizeCase{"GrowWideShrinkTall", 10, 10, 16, 6, 2, 6, -4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResizeCanvas, ShrinkKeepsTheRightWindow) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(230, 2);
    view.Processor().ResizeCanvas(180, 2, 2, 2, 0);
    // The test reads the gradient's blue channel as the old column index.
    EXPECT_EQ(PixelAt(view.CurrentBitmap(), 0, 0).b, 50) << "old column 50 now at 0";
    EXPECT_EQ(PixelAt(view.CurrentBitmap(), 179, 1).b, 229);
    // A pure shrink fills nothing; the plane is resized, which clears its flag.
    EXPECT_FALSE(view.CurrentBitmap().AlphaPlane().AllOpaque());
}

TEST(ResizeCanvas, NonPositiveOrUnchangedSizesDoNothing) {
    // Zero or negative dimensions, and the unchanged 8 × 6, must leave the bitmap, its
    // planelessness and the subscribers untouched.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -3}, std::pair{-200, 10}, std::pair{8, 6}}) {
        TImageEnView view;
        view.CurrentBitmap() = test::Gradient(8, 6);
        int updates = 0;
        // Counts change notifications; a rejected resize must send none.
        view.Subscribe([&](TViewChange) { ++updates; });
        view.Processor().ResizeCanvas(w, h, 2, 2, 0);
        EXPECT_EQ(view.CurrentBitmap().Width(), 8);
        EXPECT_EQ(view.CurrentBitmap().Height(), 6);
        EXPECT_FALSE(view.CurrentBitmap().HasAlphaPlane()) << w << "x" << h;
        EXPECT_EQ(updates, 0);
    }
}

TEST(ResizeCanvas, FillAlpha255CreatesNoPlaneAndGainedAreaIsOpaqueBackground) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(4, 4);
    // With fill alpha 255 every sample is opaque, so no plane is needed; with anchor 0 old (3, 3)
    // stays at (3, 3).
    view.Processor().ResizeCanvas(6, 4, 0, 0, 255);
    EXPECT_FALSE(view.CurrentBitmap().HasAlphaPlane());
    EXPECT_EQ(PixelAt(view.CurrentBitmap(), 5, 3), kFace);
    EXPECT_EQ(PixelAt(view.CurrentBitmap(), 3, 3), (RGB{3, 3, 6}));
}

TEST(ResizeCanvas, OnePixelPictureIsPaintedWithTheBackgroundFirst) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(1, 1);
    test::SetPixel(view.CurrentBitmap(), 0, 0, RGB{1, 2, 3});
    // Anchor 2 moves the single old pixel to column 2; its colour is expected to read as
    // background while its alpha stays 255.
    view.Processor().ResizeCanvas(3, 1, 2, 2, 0);
    const TIEBitmap& b = view.CurrentBitmap();
    EXPECT_EQ(PixelAt(b, 2, 0), kFace);
    EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(2, 0), 255) << "the old pixel keeps its alpha";
    EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(0, 0), 0);
}

TEST(ResizeCanvas, ExistingTransparencyMovesWithItsPixelsAndFlagFollowsContent) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(3, 2);
    view.CurrentBitmap().AlphaPlane().SetPixel8(1, 1, 77);
    view.Processor().ResizeCanvas(5, 2, 2, 2, 255);
    const TIEBitmap& a = *view.CurrentBitmap().AlphaPlaneIfAny();
    // Anchor 2 on 3 to 5 shifts old pixels by 2, so the 77 at (1, 1) moves to (3, 1).
    EXPECT_EQ(a.GetPixel8(3, 1), 77);
    EXPECT_EQ(a.GetPixel8(0, 0), 255);
    EXPECT_FALSE(a.AllOpaque());

    TImageEnView opaque;
    opaque.CurrentBitmap() = test::Gradient(3, 2);
    opaque.CurrentBitmap().AlphaPlane().SetPixel8(0, 0, 0);
    opaque.CurrentBitmap().AlphaPlane().SetPixel8(0, 0, 255);  // flag clear, content all 255
    // Fill 255 adds only opaque samples, so after the recheck the flag is expected to be set.
    opaque.Processor().ResizeCanvas(5, 2, 0, 0, 255);
    EXPECT_TRUE(opaque.CurrentBitmap().AlphaPlane().AllOpaque()) << "growth rechecks the plane";
}

TEST(ResizeCanvas, WorksOnOneBitPicturesWithUnalignedOffsets) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(3, 1, ie1g);
    b.Scanline(0)[0] = 0b1010'0000;  // white, black, white
    view.Background = clBlack;
    // Centre anchor on 3 to 7 leaves 2 columns on each side. Bits run most significant first, so
    // 101 gives white, black, white at columns 2..4, and the gained columns take black from
    // Background.
    view.Processor().ResizeCanvas(7, 1, 1, 1, 255);  // old column 0 lands on column 2
    EXPECT_EQ(view.CurrentBitmap().PixelFormat(), ie1g);
    const bool expected[7] = {false, false, true, false, true, false, false};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(test::BitAt(view.CurrentBitmap(), x, 0), expected[x]) << x;
}

}  // namespace
}  // namespace vellumor
