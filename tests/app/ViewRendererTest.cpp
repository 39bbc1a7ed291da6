// What the picture area draws: chessboard, layers in order, alpha, zoom filtering.
#include <QImage>
#include <gtest/gtest.h>

#include "app/ViewRenderer.h"
#include "imaging/TIEBitmap.h"

namespace vellumor {
namespace {

// Packs the test's channel struct into Qt's pixel value, so it can be compared with QImage::pixel.
QRgb Rgb(const RGB& c) { return qRgb(c.r, c.g, c.b); }

// 24-bit rows are stored blue, green, red in memory, so the red-green-blue arguments are written
// in reverse.
void SetPixel(TIEBitmap& b, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t bl) {
    std::uint8_t* p = b.Scanline(y) + x * 3;
    p[0] = bl, p[1] = g, p[2] = r;
}

// A document whose layer 0 is a w x h picture of one colour.
void OneColour(TImageEnView& doc, int w, int h, TColor colour) {
    doc.CurrentBitmap().Allocate(w, h, ie24RGB);
    doc.CurrentBitmap().Fill(colour);
}

// Zoom is in percent, so 100 maps one bitmap pixel to one screen pixel. origin is where the corner
// of the layers' extent lands in the 40 x 40 output by default.
QImage Render(const TImageEnView& doc, double zoom, QPointF origin, QSize size = {40, 40}) {
    QImage image(size, QImage::Format_RGB32);
    RenderView(doc, LayersExtent(doc), zoom, origin, image);
    return image;
}

TEST(ChessboardColors, ComplementOfTheButtonFaceValueIsLightCyan) {
    const TChessboardColors colors = ChessboardColors(clBtnFace);
    EXPECT_EQ(colors.Complement, (RGB{255, 255, 240}));  // blue, green, red
    EXPECT_EQ(colors.Background, SplitColor(clBtnFace));
}

TEST(ChessboardColors, ComplementOfAnOrdinaryColourStaysAColour) {
    // For an ordinary colour, Background holds the channels in reverse order, (0x30, 0x20, 0x10)
    // for MakeColor(0x10, 0x20, 0x30). Each complement channel is 255 minus it: 0xFF - 0x30 =
    // 0xCF.
    const TChessboardColors colors = ChessboardColors(MakeColor(0x10, 0x20, 0x30));
    EXPECT_EQ(colors.Background, (RGB{0x30, 0x20, 0x10}));
    EXPECT_EQ(colors.Complement, (RGB{0xCF, 0xDF, 0xEF}));
}

// An empty bitmap leaves only the chessboard. The squares are 16 pixels and those with an even (x
// / 16 + y / 16) use the complement. So (39, 39) in square (2, 2) is complement and (39, 16) in
// square (2, 1) is background. For (200, 100, 50) the complement is (55, 155, 205).
TEST(RenderView, ChessboardOf16PixelSquaresStartsWithTheComplement) {
    TImageEnView doc;
    doc.Background = MakeColor(200, 100, 50);
    doc.CurrentBitmap().Allocate(0, 0, ie24RGB);
    const QImage image = Render(doc, 100, {0, 0});
    const QRgb complement = qRgb(55, 155, 205);
    const QRgb background = qRgb(200, 100, 50);
    const struct {
        int x, y;
        QRgb colour;
    } cases[] = {{0, 0, complement},   {15, 15, complement}, {16, 0, background}, {0, 16, background},
                 {16, 16, complement}, {31, 0, background},  {32, 0, complement}, {39, 39, complement}, {39, 16, background}};
    for (const auto& c : cases) EXPECT_EQ(image.pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(RenderView, ChessboardSquaresScaleWithTheDevicePixels) {
    TImageEnView doc;
    doc.Background = MakeColor(200, 100, 50);
    doc.CurrentBitmap().Allocate(0, 0, ie24RGB);
    QImage image(80, 40, QImage::Format_RGB32);
    // With the extra argument 32 the squares are 32 pixels wide: 0..31 complement, 32..63
    // background, and complement again from 64.
    RenderView(doc, LayersExtent(doc), 200, {0, 0}, image, 32);
    EXPECT_EQ(image.pixel(31, 31), qRgb(55, 155, 205));
    EXPECT_EQ(image.pixel(32, 0), qRgb(200, 100, 50));
    EXPECT_EQ(image.pixel(64, 0), qRgb(55, 155, 205));
}

TEST(RenderView, LayerAtRealSizeLandsOnWholePixels) {
    TImageEnView doc;
    doc.Background = clBlack;
    doc.CurrentBitmap().Allocate(2, 2, ie24RGB);
    TIEBitmap& b = doc.CurrentBitmap();
    SetPixel(b, 0, 0, 10, 20, 30);
    SetPixel(b, 1, 0, 40, 50, 60);
    SetPixel(b, 0, 1, 70, 80, 90);
    SetPixel(b, 1, 1, 100, 110, 120);
    // At zoom 100 the origin (3, 4) puts bitmap pixel (0, 0) on screen (3, 4). (2, 4) and (5, 5)
    // lie outside the 2 x 2 layer but inside the first square, so they show the complement.
    const QImage image = Render(doc, 100, {3, 4});
    EXPECT_EQ(image.pixel(3, 4), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(4, 4), qRgb(40, 50, 60));
    EXPECT_EQ(image.pixel(3, 5), qRgb(70, 80, 90));
    EXPECT_EQ(image.pixel(4, 5), qRgb(100, 110, 120));
    EXPECT_EQ(image.pixel(2, 4), Rgb(ChessboardColors(clBlack).Complement));
    EXPECT_EQ(image.pixel(5, 5), Rgb(ChessboardColors(clBlack).Complement));
}

TEST(RenderView, AlphaBlendsOverTheChessboardOnlyWhileAlphaDrawingIsOn) {
    TImageEnView doc;
    doc.Background = clBlack;  // the square under (0, 0) is white
    OneColour(doc, 4, 4, MakeColor(255, 0, 0));
    TIEBitmap& alpha = doc.CurrentBitmap().AlphaPlane();
    // Alpha 128 half-covers pixel (0, 0), while alpha 0 at (1, 0) lets the white square show
    // through completely.
    alpha.SetPixel8(0, 0, 128);
    alpha.SetPixel8(1, 0, 0);
    QImage image = Render(doc, 100, {0, 0});
    // 255 * 128 + 255 * 127 over white for red; 0 * 128 + 255 * 127 for the others.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, (255 * 127 + 127) / 255, (255 * 127 + 127) / 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    // Pixel (2, 0) was never set in the alpha plane and draws as pure red, so unset alpha is
    // treated as opaque.
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 0, 0));
    // With alpha drawing off the plane is ignored, and both set pixels show as plain red.
    doc.SetEnableAlphaChannel(false);
    image = Render(doc, 100, {0, 0});
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
}

TEST(RenderView, UpperLayerCoversTheLowerInIndexOrder) {
    TImageEnView doc;
    OneColour(doc, 4, 4, MakeColor(0, 0, 255));
    // After AddLayer the next CurrentBitmap() call sizes the new layer, so the new layer has
    // become current.
    const int top = doc.AddLayer();
    doc.CurrentBitmap().Allocate(2, 2, ie24RGB);
    doc.CurrentBitmap().Fill(MakeColor(0, 255, 0));
    // The offset (2, 1) makes the 2 x 2 green layer cover screen columns 2..3 and rows 1..2. (1,
    // 1) and (3, 3) fall outside it and stay blue.
    doc.LayerAt(top).PosX = 2;
    doc.LayerAt(top).PosY = 1;
    const QImage image = Render(doc, 100, {0, 0});
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(3, 2), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 255));
    // The hidden layer is not drawn.
    doc.LayerAt(top).Visible = false;
    EXPECT_EQ(Render(doc, 100, {0, 0}).pixel(2, 1), qRgb(0, 0, 255));
}

TEST(RenderView, EnlargingFiltersBilinearly) {
    TImageEnView doc;
    doc.CurrentBitmap().Allocate(2, 1, ie24RGB);
    SetPixel(doc.CurrentBitmap(), 0, 0, 0, 0, 0);
    SetPixel(doc.CurrentBitmap(), 1, 0, 255, 255, 255);
    const QImage image = Render(doc, 200, {0, 0});
    // Pixel centres at 0.25, 0.75, 1.25 and 1.75 sample the bitmap at -0.25 (edge), 0.25, 0.75 and
    // 1.25 (edge): weights 0, 64/256, 192/256 and the last pixel.
    const int expected[] = {0, (255 * 64 * 256 + 32768) >> 16, (255 * 192 * 256 + 32768) >> 16, 255};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(qRed(image.pixel(x, 0)), expected[x]) << x;
        EXPECT_EQ(qRed(image.pixel(x, 1)), expected[x]) << x;
    }
}

TEST(RenderView, ShrinkingCoversTheZoomedRectangle) {
    TImageEnView doc;
    OneColour(doc, 400, 200, MakeColor(9, 8, 7));
    // Zoom 10 shrinks 400 x 200 to 40 x 20, placed at (5, 5), so (44, 24) is the last covered
    // pixel. (45, 24), (44, 25) and (4, 5) lie just outside it.
    const QImage image = Render(doc, 10, {5, 5}, {60, 30});
    // 40 x 20 screen pixels from (5, 5).
    EXPECT_EQ(image.pixel(5, 5), qRgb(9, 8, 7));
    EXPECT_EQ(image.pixel(44, 24), qRgb(9, 8, 7));
    EXPECT_NE(image.pixel(45, 24), qRgb(9, 8, 7));
    EXPECT_NE(image.pixel(44, 25), qRgb(9, 8, 7));
    EXPECT_NE(image.pixel(4, 5), qRgb(9, 8, 7));
}

TEST(RenderView, OtherPixelFormatsAreShownInColour) {
    TImageEnView doc;
    // ie1g packs eight pixels per byte with the most significant bit first. 0xF0 sets the first
    // four pixels and clears the next four.
    doc.CurrentBitmap().Allocate(16, 1, ie1g);
    std::uint8_t* row = doc.CurrentBitmap().Scanline(0);
    row[0] = 0xF0;  // white, white, white, white, then black
    row[1] = 0x00;
    const QImage image = Render(doc, 100, {0, 0});
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(4, 0), qRgb(0, 0, 0));

    TImageEnView gray;
    // ie8g stores one byte per pixel, drawn as the same value on all three channels.
    gray.CurrentBitmap().Allocate(2, 1, ie8g);
    gray.CurrentBitmap().Scanline(0)[0] = 77;
    gray.CurrentBitmap().Scanline(0)[1] = 200;
    const QImage grayImage = Render(gray, 100, {0, 0});
    EXPECT_EQ(grayImage.pixel(0, 0), qRgb(77, 77, 77));
    EXPECT_EQ(grayImage.pixel(1, 0), qRgb(200, 200, 200));
}

TEST(LayersExtent, SmallestRectangleHoldingEveryLayer) {
    TImageEnView doc;
    OneColour(doc, 100, 50, clWhite);
    const int upper = doc.AddLayer();
    // Layer 0 covers x 0..100 and y 0..50; the upper layer covers x -20..20 and y 30..90. The
    // union starts at (-20, 0) and is 120 wide (100 - (-20)) and 90 high.
    doc.LayerAt(upper).PosX = -20;
    doc.LayerAt(upper).PosY = 30;
    doc.LayerAt(upper).SetWidth(40);
    doc.LayerAt(upper).SetHeight(60);
    EXPECT_EQ(LayersExtent(doc), (TDocExtent{-20, 0, 120, 90}));
}

}  // namespace
}  // namespace vellumor
