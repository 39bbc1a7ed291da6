/*
 * Tests BuildReflection and its three partial rebuilds. Each test uses a Document that pairs a
 * source view holding a position-encoded pattern picture with a display view that starts as a
 * blank layer 0 plus a locked reflection layer 1. A test builds, then checks the canvas size,
 * where the picture lies on layer 0, where the reflection layer is placed, which source pixel each
 * reflection pixel mirrors, and the alpha values. The rebuild tests build first and then call
 * RebuildReflectionLayer, RebuildBaseLayer or RebuildForAlphaChange. They compare layers with
 * SameBitmap, either against copies taken before the rebuild or against a fresh build.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/Errors.h"
#include "imaging/TImageEnProc.h"
#include "reflection/Reflection.h"
#include "ReflectionTestSupport.h"

namespace vellumor {
namespace {

using testing::MakePatternPicture;
using testing::PatternPixel;
using testing::PixelAt;

// The colour of the blank layer 0 and of the canvas added around the picture, where alpha is
// expected to be 0.
constexpr RGB kButtonFace{240, 240, 240};

// A fresh source and display for each test. The accessors index layers 0 and 1 of the display, so
// they assume the two layers PrepareDisplay creates.
struct Document {
    TImageEnView source;
    TImageEnView display;
    Document(int w, int h) {
        MakePatternPicture(source.CurrentBitmap(), w, h);
        testing::PrepareDisplay(display);
    }
    TIEBitmap& base() { return display.ImageLayerAt(0).Image(); }
    TIEBitmap& reflection() { return display.ImageLayerAt(1).Image(); }
    TIELayer& reflectionLayer() { return display.LayerAt(1); }
};

// Default parameters with only the side and the gap set. Tests change further fields on the
// returned copy.
ReflectionParams Params(int side, int space) {
    ReflectionParams p;
    p.Side = side;
    p.Space = space;
    return p;
}

// Byte-for-byte equality. Size, pixel format and whether an alpha plane exists must all match
// before any scanlines are compared.
bool SameBitmap(const TIEBitmap& a, const TIEBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
    if (a.HasAlphaPlane() != b.HasAlphaPlane()) return false;
    // Only the bytes the pixels use are compared, rounded up to whole bytes, so row padding is
    // ignored. For example, 30 pixels at 1 bit gives (30 + 7) / 8 = 4 bytes.
    const int bytes = (a.Width() * BitsPerPixel(a.PixelFormat()) + 7) / 8;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), std::size_t(bytes)) != 0) return false;
    // The alpha planes are compared by recursing once. The earlier check guarantees that b has a
    // plane whenever a does.
    return !a.HasAlphaPlane() || SameBitmap(*a.AlphaPlaneIfAny(), *b.AlphaPlaneIfAny());
}

// A 200 x 100 picture with Bottom and gap 10. The canvas grows to 100 + 10 + 100 = 210 rows, the
// picture stays at the top and opaque, and rows 100 to 209 (the gap and the area under the
// reflection) are button face with alpha 0.
TEST(BuildReflection, BottomWithGapTenWorkedExample) {
    Document d(200, 100);
    BuildReflection(d.display, d.source, Params(rsBottom, 10));
    ASSERT_EQ(d.base().Width(), 200);
    ASSERT_EQ(d.base().Height(), 210);
    const TIEBitmap& baseAlpha = *d.base().AlphaPlaneIfAny();
    for (int y : {0, 57, 99}) {
        EXPECT_EQ(PixelAt(d.base(), 13, y), PatternPixel(13, y));
        EXPECT_EQ(baseAlpha.GetPixel8(13, y), 255);
    }
    for (int y : {100, 109, 110, 209}) {
        EXPECT_EQ(PixelAt(d.base(), 13, y), kButtonFace) << "row " << y;
        EXPECT_EQ(baseAlpha.GetPixel8(13, y), 0) << "row " << y;
    }
    // The reflection layer sits at y = 100 + 10 = 110 and has the picture's size.
    EXPECT_EQ(d.reflectionLayer().PosX, 0);
    EXPECT_EQ(d.reflectionLayer().PosY, 110);
    EXPECT_EQ(d.reflectionLayer().Width(), 200);
    EXPECT_EQ(d.reflectionLayer().Height(), 100);
    ASSERT_EQ(d.reflection().Width(), 200);
    ASSERT_EQ(d.reflection().Height(), 100);
    // Flipped top to bottom and faded from 255 next to the picture towards 0.
    EXPECT_EQ(PixelAt(d.reflection(), 7, 0), PatternPixel(7, 99));
    EXPECT_EQ(PixelAt(d.reflection(), 7, 99), PatternPixel(7, 0));
    EXPECT_EQ(d.reflection().AlphaPlaneIfAny()->GetPixel8(7, 0), 255);
    // The far row's alpha of 3 is the size-100 fade from 255 over 100 rows, which stops one step
    // short of 0, as the FadeReflection size-hundred test shows.
    EXPECT_EQ(d.reflection().AlphaPlaneIfAny()->GetPixel8(7, 99), 3);
    // Building turns alpha drawing on and leaves the reflection layer current.
    EXPECT_TRUE(d.display.EnableAlphaChannel());
    EXPECT_EQ(d.display.CurrentLayerIndex(), 1);
}

TEST(BuildReflection, GeometryBySide) {
    // 200 x 100 picture; canvas size, where the picture lies on it, the reflection layer's place and
    // where a reflection pixel comes from.
    const struct {
        // Left and Right add the gap plus the width to the canvas width; Top and Bottom add the
        // gap plus the height to the canvas height. Left with gap 10 gives 200 + 10 + 200 = 410,
        // with the picture at x = 210. Right with gap -50 gives 350, with the layer at 200 - 50 =
        // 150. Left with -400 would give 0, so the canvas stays 200 x 100. Right with -450 still
        // places the layer at 200 - 450 = -250.
        int side, space;
        int canvasW, canvasH;
        int pictureX, pictureY;  // canvas position of the picture's top-left pixel
        int posX, posY;
        // True for Left and Right, whose reflection is mirrored left to right. For the other sides
        // the reflection is mirrored top to bottom.
        bool horizontalFlip;
    } cases[] = {
        {rsLeft, 10, 410, 100, 210, 0, 0, 0, true},
        {rsTop, 10, 200, 210, 0, 110, 0, 0, false},
        {rsRight, 10, 410, 100, 0, 0, 210, 0, true},
        {rsBottom, 10, 200, 210, 0, 0, 0, 110, false},
        {rsBottom, 0, 200, 200, 0, 0, 0, 100, false},
        {rsRight, -50, 350, 100, 0, 0, 150, 0, true},
        // Canvas sizes that are not positive leave layer 0 as copied; the layer is still placed.
        {rsLeft, -400, 200, 100, 0, 0, 0, 0, true},
        {rsTop, -250, 200, 100, 0, 0, 0, 0, false},
        {rsRight, -450, 200, 100, 0, 0, -250, 0, true},
        // No side: canvas unchanged, layer below and right of the picture, flipped vertically.
        {rsNone, 5, 200, 100, 0, 0, 205, 105, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " gap " << c.space);
        Document d(200, 100);
        BuildReflection(d.display, d.source, Params(c.side, c.space));
        ASSERT_EQ(d.base().Width(), c.canvasW);
        ASSERT_EQ(d.base().Height(), c.canvasH);
        // Two corners of the picture, checked at its expected offset on the canvas.
        EXPECT_EQ(PixelAt(d.base(), c.pictureX + 3, c.pictureY + 4), PatternPixel(3, 4));
        EXPECT_EQ(PixelAt(d.base(), c.pictureX + 199, c.pictureY + 99), PatternPixel(199, 99));
        EXPECT_EQ(d.reflectionLayer().PosX, c.posX);
        EXPECT_EQ(d.reflectionLayer().PosY, c.posY);
        // Reflection pixel (3, 4) comes from (199 - 3, 4) when mirrored left to right, or from (3,
        // 99 - 4) when mirrored top to bottom.
        EXPECT_EQ(PixelAt(d.reflection(), 3, 4), c.horizontalFlip ? PatternPixel(196, 4) : PatternPixel(3, 95));
        // The fade ran only for the four sides.
        EXPECT_EQ(d.reflection().HasAlphaPlane(), c.side != rsNone);
    }
}

TEST(BuildReflection, NegativeGapOverlapsThePicture) {
    // 100 x 50 picture, Right, gap -50: a 150-wide canvas and the reflection over the right half.
    Document d(100, 50);
    // Canvas width 100 - 50 + 100 = 150, with the reflection layer at x = 100 - 50 = 50.
    BuildReflection(d.display, d.source, Params(rsRight, -50));
    EXPECT_EQ(d.base().Width(), 150);
    EXPECT_EQ(d.base().Height(), 50);
    EXPECT_EQ(d.reflectionLayer().PosX, 50);
    // Column 99 is the picture's last column. Column 100 lies under the overlapping reflection and
    // is added canvas with alpha 0.
    EXPECT_EQ(PixelAt(d.base(), 99, 0), PatternPixel(99, 0));
    EXPECT_EQ(d.base().AlphaPlaneIfAny()->GetPixel8(100, 0), 0);
}

// A reflection layer index of -1 leaves the display untouched, so layer 0 is still the blank
// picture from PrepareDisplay.
TEST(BuildReflection, NegativeReflectionLayerDoesNothing) {
    Document d(20, 10);
    ReflectionParams p = Params(rsBottom, 0);
    p.ReflectionLayer = -1;
    BuildReflection(d.display, d.source, p);
    EXPECT_EQ(d.base().Width(), 1);  // still the blank 1 x 1 picture
    EXPECT_EQ(d.base().Height(), 1);
    EXPECT_EQ(PixelAt(d.base(), 0, 0), kButtonFace);
}

TEST(BuildReflection, ReflectionLayerPastTheListRaisesInsteadOfOverwritingThePicture) {
    Document d(20, 10);
    ReflectionParams p = Params(rsBottom, 0);
    // Index 2 lies past the two-layer list, and the build is expected to throw EListError.
    p.ReflectionLayer = 2;
    EXPECT_THROW(BuildReflection(d.display, d.source, p), EListError);
}

TEST(BuildReflection, ColorModes) {
    {
        Document d(16, 8);
        ReflectionParams p = Params(rsBottom, 0);
        p.ColorMode = cmGray;
        BuildReflection(d.display, d.source, p);
        const RGB c = PatternPixel(5, 7);  // row 0 of the reflection is the picture's last row
        // The gray level weights red, green and blue by 21, 71 and 8 per hundred. Integer division
        // truncates.
        const std::uint8_t g = std::uint8_t((21 * c.r + 71 * c.g + 8 * c.b) / 100);
        EXPECT_EQ(PixelAt(d.reflection(), 5, 0), (RGB{g, g, g}));
        EXPECT_EQ(PixelAt(d.base(), 5, 7), c) << "layer 0 keeps its colours";
    }
    {
        Document d(16, 8);
        ReflectionParams p = Params(rsBottom, 0);
        p.ColorMode = cmBlackWhite;
        BuildReflection(d.display, d.source, p);
        // Black and white gives a 1-bit reflection that still carries the fade's alpha plane.
        EXPECT_EQ(d.reflection().PixelFormat(), ie1g);
        EXPECT_TRUE(d.reflection().HasAlphaPlane());
    }
    {
        Document d(16, 8);
        ReflectionParams p = Params(rsBottom, 0);
        p.ColorMode = 7;  // unknown modes change nothing
        BuildReflection(d.display, d.source, p);
        EXPECT_EQ(PixelAt(d.reflection(), 5, 0), PatternPixel(5, 7));
    }
}

// The reflection must equal a hand-built copy, so the wave is applied after the vertical flip and
// before the fade.
TEST(BuildReflection, WaveRunsOnTheMirroredCopyBeforeTheFade) {
    Document d(40, 30);
    ReflectionParams p = Params(rsBottom, 0);
    p.WaveEnabled = true;
    p.Amplitude = 4;
    p.WaveLength = 9;
    p.Phase = 30;
    BuildReflection(d.display, d.source, p);

    TImageEnView expected;
    expected.CurrentBitmap().Assign(d.source.CurrentBitmap());
    expected.Processor().Flip(FlipVertical);
    expected.Processor().Wave(4, 9, 30, false);
    // The expected fade uses size 100 and the default begin and end levels from p.
    FadeReflection(expected, p.BeginAlpha, p.EndAlpha, rsBottom, 100);
    EXPECT_TRUE(SameBitmap(d.reflection(), expected.CurrentBitmap()));

    // Off again: the plain mirrored copy.
    p.WaveEnabled = false;
    // Rebuilding only the reflection with the wave off gives the plain mirror: row 3 of 30 comes
    // from row 29 - 3 = 26.
    RebuildReflectionLayer(d.display, d.source, p);
    EXPECT_EQ(PixelAt(d.reflection(), 11, 3), PatternPixel(11, 26));
}

// Size and begin transparency changes go through RebuildReflectionLayer. Layer 0 must match its
// earlier copy, and the new reflection must match a fresh build with the same parameters.
TEST(BuildReflection, SizeAndTransparencyChangeRebuildsOnlyTheReflection) {
    Document d(30, 20);
    ReflectionParams p = Params(rsRight, 4);
    BuildReflection(d.display, d.source, p);
    TIEBitmap baseBefore(d.base());
    p.SizePercent = 50;
    // TransparencyToAlpha(30) is 178.
    p.BeginAlpha = TransparencyToAlpha(30);
    RebuildReflectionLayer(d.display, d.source, p);
    EXPECT_TRUE(SameBitmap(d.base(), baseBefore));
    EXPECT_EQ(d.display.CurrentLayerIndex(), 1);

    Document fresh(30, 20);
    BuildReflection(fresh.display, fresh.source, p);
    EXPECT_TRUE(SameBitmap(d.reflection(), fresh.reflection()));
}

TEST(BuildReflection, GapChangeRebuildsTheBaseAndMovesTheLayer) {
    Document d(30, 20);
    ReflectionParams p = Params(rsBottom, 4);
    BuildReflection(d.display, d.source, p);
    TIEBitmap reflectionBefore(d.reflection());
    p.Space = -7;
    // Bottom with the gap changed from 4 to -7 on a 30 x 20 picture gives a canvas height of 20 -
    // 7 + 20 = 33 and the layer at y = 20 - 7 = 13. The reflection bitmap is left as it was, and
    // layer 0 becomes current.
    RebuildBaseLayer(d.display, d.source, p);
    EXPECT_EQ(d.base().Height(), 33);
    EXPECT_EQ(d.reflectionLayer().PosY, 13);
    EXPECT_TRUE(SameBitmap(d.reflection(), reflectionBefore));
    EXPECT_EQ(d.display.CurrentLayerIndex(), 0);
}

TEST(BuildReflection, RemovingTheAlphaAndRestoringItGivesBackTheSameDocument) {
    Document d(30, 20);
    ReflectionParams p = Params(rsLeft, 6);
    p.SizePercent = 70;
    BuildReflection(d.display, d.source, p);
    TIEBitmap base(d.base()), reflection(d.reflection());

    p.KeepAlpha = false;
    // MakeColor(10, 20, 30) reads back from the canvas as RGB{30, 20, 10}, because RGB holds its
    // bytes in the reverse order.
    p.BackgroundColor = MakeColor(10, 20, 30);
    RebuildForAlphaChange(d.display, d.source, p);
    EXPECT_FALSE(d.display.EnableAlphaChannel());
    // The added canvas (alpha 0) takes the background colour exactly.
    EXPECT_EQ(PixelAt(d.base(), 0, 0), (RGB{30, 20, 10}));
    // Flattening also paints the reflection, so it no longer matches the copy with alpha.
    EXPECT_FALSE(SameBitmap(d.reflection(), reflection));

    // Turning the alpha back on must give both layers exactly as they were before the round trip.
    p.KeepAlpha = true;
    RebuildForAlphaChange(d.display, d.source, p);
    EXPECT_TRUE(d.display.EnableAlphaChannel());
    EXPECT_TRUE(SameBitmap(d.base(), base));
    EXPECT_TRUE(SameBitmap(d.reflection(), reflection));
}

TEST(BuildReflection, BackgroundColourWithTheAlphaKeptChangesNoPixel) {
    Document d(30, 20);
    ReflectionParams p = Params(rsTop, 3);
    BuildReflection(d.display, d.source, p);
    TIEBitmap base(d.base()), reflection(d.reflection());
    // With KeepAlpha left on, changing the background colour must not change any pixel of either
    // layer.
    p.BackgroundColor = MakeColor(200, 0, 0);
    RebuildForAlphaChange(d.display, d.source, p);
    EXPECT_TRUE(SameBitmap(d.base(), base));
    EXPECT_TRUE(SameBitmap(d.reflection(), reflection));
}

}  // namespace
}  // namespace vellumor
