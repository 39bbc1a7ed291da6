/*
 * Checks the GIF codec with files that giflib builds in memory. MakeGif writes a four-colour
 * global palette and one graphic control extension per frame, so each test can set disposal,
 * transparent index and interlacing frame by frame. The reader tests ask for each frame by index
 * and compare the composited colours and alpha column by column; the writer test sends a picture
 * through WriteAs and then ReadAs. Colour is compared only where the expected alpha is nonzero.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/TIOParams.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;
using Bytes = std::vector<std::uint8_t>;

// Palette of every test file: 0 black, 1 red, 2 green, 3 blue.
const GifColorType kColours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// The same four colours as kColours, in index order, for comparing pixels after reading.
const TRgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// One image of the file, placed at Left, Top on the logical screen, with one palette index per
// pixel.
struct TFrame {
    int Left, Top, Width, Height;
    std::vector<std::uint8_t> Indices;  // rows top to bottom
    int Disposal = DISPOSAL_UNSPECIFIED;
    int Transparent = NO_TRANSPARENT_COLOR;
    bool Interlace = false;
};

// giflib's write callback: appends the data to the vector given to EGifOpen as user data and
// reports every byte as written.
int Output(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

Bytes MakeGif(int width, int height, const std::vector<TFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Output, &error);
    ColorMapObject* map = GifMakeMapObject(4, kColours);
    // Asks for the 89a version, which the graphic control extensions written below require.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 2, 0, map);
    for (const TFrame& f : frames) {
        // Disposal, no user input, zero delay, transparent index.
        GraphicsControlBlock gcb{f.Disposal, false, 0, f.Transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        // With no local colour map, every frame uses the global four-colour palette.
        EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlace, nullptr);
        std::vector<int> order;
        if (f.Interlace) {
            // EGifPutLine takes rows in the order they appear in the file, so interlaced rows are
            // sent in pass order; for height 10 that is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            for (int pass = 0, starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2}; pass < 4; ++pass)
                for (int y = starts[pass]; y < f.Height; y += steps[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < f.Height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // Indices are stored top to bottom, so row y starts at y * Width.
            std::vector<GifPixelType> row(f.Indices.begin() + y * f.Width, f.Indices.begin() + (y + 1) * f.Width);
            EGifPutLine(gif, row.data(), f.Width);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// One row of a picture in any readable format, as colours; the whole picture is converted first.
std::vector<TRgb> Row(const TIEBitmap& b, int y) {
    const TIEBitmap rgb = ToRGB24(b);
    std::vector<TRgb> v;
    for (int x = 0; x < rgb.Width(); ++x) v.push_back(PixelAt(rgb, x, y));
    return v;
}

std::vector<int> AlphaRow(const TIEBitmap& b, int y) {
    std::vector<int> v;
    // Without an alpha plane every pixel counts as opaque.
    for (int x = 0; x < b.Width(); ++x) v.push_back(b.HasAlphaPlane() ? b.AlphaPlaneIfAny()->GetPixel8(x, y) : 255);
    return v;
}

TEST(GifReader, ShowsEachFrameAsAViewerWouldWithDisposal) {
    // 4 x 1 screen. Frame 0 all red; frame 1 green over columns 1-2, cleared afterwards;
    // frame 2 blue at column 3 restored afterwards; frame 3 a transparent pixel at column 0.
    const Bytes file = MakeGif(4, 1, {
        {0, 0, 4, 1, {1, 1, 1, 1}},
        {1, 0, 2, 1, {2, 2}, DISPOSE_BACKGROUND},
        {3, 0, 1, 1, {3}, DISPOSE_PREVIOUS},
        {0, 0, 1, 1, {0}, DISPOSAL_UNSPECIFIED, 0},
    });
    struct TCase {
        int Frame;
        std::vector<TRgb> Colours;
        std::vector<int> Alpha;
    };
    // Frame 1's area is cleared after it is shown, so frame 2 finds columns 1 and 2 transparent.
    // Frame 2 is undone after it is shown, so frame 3 finds column 3 red again. Frame 3's only
    // pixel uses transparent index 0, which leaves column 0 red.
    const std::vector<TCase> cases = {
        {0, {kRed, kRed, kRed, kRed}, {255, 255, 255, 255}},
        {1, {kRed, kGreen, kGreen, kRed}, {255, 255, 255, 255}},
        {2, {kRed, kBlack, kBlack, kBlue}, {255, 0, 0, 255}},
        {3, {kRed, kBlack, kBlack, kRed}, {255, 0, 0, 255}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.Frame));
        int count = 0;
        const TIEBitmap b = ReadAs(ioGIF, file, c.Frame, &count);
        EXPECT_EQ(count, 4);
        ASSERT_EQ(b.Width(), 4);
        // Palette format is expected only for frame 0, which covers the whole screen with no
        // transparency; the composited frames come back as 24-bit.
        EXPECT_EQ(b.PixelFormat(), c.Frame == 0 ? ie8p : ie24RGB);
        const std::vector<TRgb> colours = Row(b, 0);
        const std::vector<int> alpha = AlphaRow(b, 0);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(alpha[x], c.Alpha[x]) << "column " << x;
            if (c.Alpha[x]) {
                EXPECT_EQ(colours[x], c.Colours[x]) << "column " << x;
            }
        }
    }
    // The valid frame indices are 0 to 3, so 4 must fail.
    EXPECT_THROW(ReadAs(ioGIF, file, 4), EPictureIOError);
}

TEST(GifReader, ReadsTransparencyAndInterlacedRows) {
    std::vector<std::uint8_t> indices;
    // The indices 0, 1, 2, 3 repeat down the column and index 0 is transparent, so rows 0, 4 and 8
    // get alpha 0.
    for (int y = 0; y < 10; ++y) indices.push_back(std::uint8_t(y % 4));
    const Bytes file = MakeGif(1, 10, {{0, 0, 1, 10, indices, DISPOSAL_UNSPECIFIED, 0, true}});
    const TIEBitmap b = ReadAs(ioGIF, file);
    ASSERT_EQ(b.PixelFormat(), ie24RGB);
    ASSERT_TRUE(b.HasAlphaPlane());
    const TRgb want[4] = {kBlack, kRed, kGreen, kBlue};
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(0, y), y % 4 == 0 ? 0 : 255) << y;
        if (y % 4) {
            // If the reader left rows in interlaced order, the wrong index would show at this row.
            EXPECT_EQ(PixelAt(b, 0, y), want[y % 4]) << y;
        }
    }
}

TEST(GifWriter, KeepsFewColoursExactlyAndGivesAlphaZeroATransparentEntry) {
    TIEBitmap picture(5, 3, ie24RGB);
    const TRgb colours[3] = {{10, 20, 30}, {200, 100, 0}, {1, 2, 3}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) SetPixel(picture, x, y, colours[(x + y) % 3]);
    TIEBitmap& alpha = picture.AlphaPlane();
    // (4, 2) is fully transparent, and (0, 0) with alpha 1 must come back as 255.
    alpha.SetPixel8(4, 2, 0);
    alpha.SetPixel8(0, 0, 1);  // nearly transparent is still opaque in a GIF
    // Three colours fit in the palette, so every opaque pixel must come back exactly.
    const TIEBitmap back = ReadAs(ioGIF, WriteAs(ioGIF, picture));
    ASSERT_EQ(back.PixelFormat(), ie24RGB);
    ASSERT_TRUE(back.HasAlphaPlane());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool transparent = x == 4 && y == 2;
            EXPECT_EQ(back.AlphaPlaneIfAny()->GetPixel8(x, y), transparent ? 0 : 255);
            if (!transparent) {
                EXPECT_EQ(PixelAt(back, x, y), colours[(x + y) % 3]) << x << "," << y;
            }
        }

    // Without transparency the file's single full frame comes back as a palette picture.
    picture.SetAlphaPlane(nullptr);
    const TIEBitmap opaque = ReadAs(ioGIF, WriteAs(ioGIF, picture));
    EXPECT_EQ(opaque.PixelFormat(), ie8p);
    // (4, 2) was transparent before; without the plane its own colour comes back, colours[(4 + 2)
    // % 3], which is colours[0].
    EXPECT_EQ(PixelAt(ToRGB24(opaque), 4, 2), colours[0]);
}

}  // namespace
}  // namespace vellumor
