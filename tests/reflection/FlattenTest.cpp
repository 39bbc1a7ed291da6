/*
 * Tests FlattenOntoColor, which mixes each colour byte towards a background byte by the pixel's
 * alpha, and FlattenBaseLayers and FlattenReflectionLayer, which apply it to a prepared two-layer
 * view. The single-pixel cases pin the rule k + floor((c - k) * a / 256), under which alpha 255
 * stops one short of the colour. Other tests cover per-channel background bytes, bitmaps without a
 * plane, 1-bit and gray input widened to 24-bit colour, and agreement with DropAlphaPlane's own
 * flattening.
 */
#include <gtest/gtest.h>

#include "imaging/TImageEnProc.h"
#include "reflection/Reflection.h"
#include "ReflectionTestSupport.h"

namespace vellumor {
namespace {

using testing::PixelAt;

TEST(FlattenOntoColor, BlendsEachByteTowardsTheBackground) {
    // colour byte c, background byte k, alpha a -> k + floor((c - k) * a / 256)
    const struct {
        int c, k, a, result;
    } cases[] = {
        {37, 255, 0, 255}, {0, 255, 128, 127},  {100, 255, 128, 177}, {255, 0, 128, 127},
        {255, 0, 255, 254}, {0, 255, 255, 0},   {200, 100, 255, 199}, {100, 200, 255, 100},
    };
    // Each case in all three channels of a one-pixel bitmap, onto a gray of its background byte.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        TIEBitmap one(1, 1, ie24RGB);
        // Writes the pixel through the raw scanline, with all three bytes the same.
        reinterpret_cast<RGB*>(one.Scanline(0))[0] =
            RGB{std::uint8_t(cases[i].c), std::uint8_t(cases[i].c), std::uint8_t(cases[i].c)};
        one.AlphaPlane().SetPixel8(0, 0, std::uint8_t(cases[i].a));
        const std::uint8_t k = std::uint8_t(cases[i].k);
        FlattenOntoColor(one, MakeColor(k, k, k));
        const std::uint8_t r = std::uint8_t(cases[i].result);
        EXPECT_EQ(PixelAt(one, 0, 0), (RGB{r, r, r})) << "c " << cases[i].c << " k " << cases[i].k << " a " << cases[i].a;
        EXPECT_EQ(one.AlphaPlaneIfAny()->GetPixel8(0, 0), cases[i].a) << "the plane stays";
    }
}

TEST(FlattenOntoColor, UsesEachChannelsOwnBackgroundByte) {
    TIEBitmap b(1, 1, ie24RGB);
    reinterpret_cast<RGB*>(b.Scanline(0))[0] = RGB{0, 100, 255};
    b.AlphaPlane().SetPixel8(0, 0, 128);
    FlattenOntoColor(b, MakeColor(0, 200, 255));  // red 0, green 200, blue 255
    // blue 0 onto 255: 127; green 100 onto 200: 150; red 255 onto 0: 127.
    EXPECT_EQ(PixelAt(b, 0, 0), (RGB{127, 150, 127}));
}

TEST(FlattenOntoColor, WithoutAnAlphaPlaneNothingChanges) {
    // An 8-bit gray bitmap without a plane keeps its format and bytes, and no plane is added.
    TIEBitmap b(2, 1, ie8g);
    b.Scanline(0)[0] = 9;
    b.Scanline(0)[1] = 200;
    FlattenOntoColor(b, clWhite);
    EXPECT_EQ(b.PixelFormat(), ie8g);
    EXPECT_EQ(b.Scanline(0)[0], 9);
    EXPECT_FALSE(b.HasAlphaPlane());
}

TEST(FlattenOntoColor, BlackAndWhiteAndGrayAreBlendedInColour) {
    // 1-bit: white, black; alpha 0 and 128; onto red.
    TIEBitmap bw(2, 1, ie1g);
    // The high bit set makes pixel 0 white and leaves pixel 1 black.
    bw.Scanline(0)[0] = 0x80;
    bw.AlphaPlane().SetPixel8(0, 0, 0);
    bw.AlphaPlane().SetPixel8(1, 0, 128);
    FlattenOntoColor(bw, MakeColor(255, 0, 0));
    ASSERT_EQ(bw.PixelFormat(), ie24RGB);
    EXPECT_EQ(PixelAt(bw, 0, 0), (RGB{0, 0, 255}));  // fully transparent white takes the background
    EXPECT_EQ(PixelAt(bw, 1, 0), (RGB{0, 0, 127}));  // black at half: red 255 + floor(-255 * 128 / 256)

    TIEBitmap gray(1, 1, ie8g);
    gray.Scanline(0)[0] = 100;
    gray.AlphaPlane().SetPixel8(0, 0, 128);
    FlattenOntoColor(gray, clWhite);
    ASSERT_EQ(gray.PixelFormat(), ie24RGB);
    // 255 + floor((100 - 255) * 128 / 256) = 255 - 78 = 177 in every channel.
    EXPECT_EQ(PixelAt(gray, 0, 0), (RGB{177, 177, 177}));
}

TEST(FlattenOntoColor, AgreesWithDroppingTheAlphaPlaneWithFlattening) {
    TIEBitmap a;
    testing::MakePatternPicture(a, 23, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 23; ++x) a.AlphaPlane().SetPixel8(x, y, std::uint8_t((x * 37 + y * 11) % 256));
    TIEBitmap b(a);
    const TColor color = MakeColor(12, 250, 131);
    FlattenOntoColor(a, color);
    b.DropAlphaPlane(true, color);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 23; ++x) ASSERT_EQ(PixelAt(a, x, y), PixelAt(b, x, y)) << x << "," << y;
}

TEST(FlattenStages, SwitchAlphaDrawingAndFlattenOnlyWhenTheAlphaIsRemoved) {
    // Layers 0 and 1 start as 1 x 1 button face with alpha 0.
    auto makeView = [](TImageEnView& view) {
        testing::PrepareDisplay(view);  // layer 0 and layer 1, both 1 x 1 button face
        for (int i = 0; i < 2; ++i) view.ImageLayerAt(i).Image().AlphaPlane().SetPixel8(0, 0, 0);
    };
    // MakeColor(0, 0, 255) reads back as {255, 0, 0} in RGB's byte order.
    const RGB face{240, 240, 240}, blue{255, 0, 0};
    {
        TImageEnView view;
        makeView(view);
        // With the alpha kept, neither call paints a pixel, and alpha drawing stays on.
        FlattenBaseLayers(view, MakeColor(0, 0, 255), 1, true);
        FlattenReflectionLayer(view, MakeColor(0, 0, 255), 1, true);
        EXPECT_TRUE(view.EnableAlphaChannel());
        EXPECT_EQ(PixelAt(view.ImageLayerAt(0).Image(), 0, 0), face);
        EXPECT_EQ(PixelAt(view.ImageLayerAt(1).Image(), 0, 0), face);
    }
    {
        TImageEnView view;
        makeView(view);
        // With the alpha removed, FlattenBaseLayers turns alpha drawing off and paints only the
        // layers below index 1. FlattenReflectionLayer then paints layer 1 and makes it current.
        FlattenBaseLayers(view, MakeColor(0, 0, 255), 1, false);
        EXPECT_FALSE(view.EnableAlphaChannel());
        EXPECT_EQ(PixelAt(view.ImageLayerAt(0).Image(), 0, 0), blue);
        EXPECT_EQ(PixelAt(view.ImageLayerAt(1).Image(), 0, 0), face) << "only layers below the reflection";
        FlattenReflectionLayer(view, MakeColor(0, 0, 255), 1, false);
        EXPECT_EQ(PixelAt(view.ImageLayerAt(1).Image(), 0, 0), blue);
        EXPECT_EQ(view.CurrentLayerIndex(), 1);
    }
    {
        // A reflection layer index of 0 flattens nothing but still switches the drawing.
        TImageEnView view;
        makeView(view);
        FlattenBaseLayers(view, MakeColor(0, 0, 255), 0, false);
        EXPECT_FALSE(view.EnableAlphaChannel());
        EXPECT_EQ(PixelAt(view.ImageLayerAt(0).Image(), 0, 0), face);
    }
}

}  // namespace
}  // namespace vellumor
