/*
 * Checks the BMP codec two ways: files from a reference suite are read and compared byte by byte
 * with PNG references, and small files built by MakeBmp are decoded to colours worked out by hand.
 * MakeBmp lets each test choose bit depth, compression code, masks, palette and whether the
 * 14-byte file header is present, so each reader path is reached with known pixel bytes. The last
 * test checks the exact bytes the writer produces for a two-row picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/TIOParams.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;

// Writes low byte first, the order of every BMP field; only the low 16 bits of x are kept.
void Put16(std::vector<std::uint8_t>& v, unsigned x) {
    v.push_back(std::uint8_t(x));
    v.push_back(std::uint8_t(x >> 8));
}
// Low half first, so 40 becomes the bytes 28 00 00 00.
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A BMP with a 40-byte header (plus bit-field masks when given) and the given pixel bytes.
std::vector<std::uint8_t> MakeBmp(int width, int height, int bits, std::uint32_t compression,
                                  const std::vector<std::uint32_t>& masks, const std::vector<std::uint32_t>& palette,
                                  const std::vector<std::uint8_t>& pixels, bool fileHeader = true) {
    // The 40 fixed bytes of the info header. Masks add 4 bytes each and the palette follows them,
    // so the pixel offset below counts both.
    std::vector<std::uint8_t> info;
    Put32(info, 40);
    Put32(info, std::uint32_t(width));
    // A negative height is stored as its two's complement, so -2 becomes FE FF FF FF; the
    // row-order test uses this to ask for top-down rows.
    Put32(info, std::uint32_t(height));
    Put16(info, 1);
    Put16(info, unsigned(bits));
    Put32(info, compression);
    // The image-size field is the given pixel byte count, which for RLE input is the length of the
    // compressed stream.
    Put32(info, std::uint32_t(pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    // Colours used equals the palette length, so an empty palette writes 0.
    Put32(info, std::uint32_t(palette.size()));
    Put32(info, 0);
    for (auto m : masks) Put32(info, m);
    for (auto c : palette) Put32(info, c);
    std::vector<std::uint8_t> out;
    // Without the file header the result is a packed DIB: header, masks, palette and pixels back
    // to back, with no offset field.
    if (fileHeader) {
        out = {'B', 'M'};
        // Total size and pixel offset. For 24 bits with no masks or palette the offset is 14 + 40
        // = 54.
        Put32(out, std::uint32_t(14 + info.size() + pixels.size()));
        Put32(out, 0);
        Put32(out, std::uint32_t(14 + info.size()));
    }
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

TEST(BmpReader, ReadsBmpSuiteGoodFilesLikeTheirReferences) {
    struct TCase {
        const char* File;
        const char* Reference;
        TIEPixelFormat Format;
        int Tolerance;  // bit-field scaling may round differently by one level
    };
    // pal1bg is expected as ie8p while pal1 and pal1wb are expected as ie1g; only the rgb16 files
    // may differ by one level.
    const std::vector<TCase> cases = {
        {"pal1", "pal1", ie1g, 0},          {"pal1wb", "pal1", ie1g, 0},   {"pal1bg", "pal1bg", ie8p, 0},
        {"pal4", "pal4", ie8p, 0},          {"pal4rle", "pal4", ie8p, 0},  {"pal8", "pal8", ie8p, 0},
        {"pal8os2", "pal8", ie8p, 0},       {"pal8rle", "pal8", ie8p, 0},  {"pal8topdown", "pal8", ie8p, 0},
        {"pal8v5", "pal8", ie8p, 0},        {"pal8w125", "pal8w125", ie8p, 0}, {"rgb16", "rgb16", ie24RGB, 1},
        {"rgb16-565", "rgb16-565", ie24RGB, 1}, {"rgb24", "rgb24", ie24RGB, 0}, {"rgb32bf", "rgb24", ie24RGB, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        // The reader keeps whatever format it chose; both sides are converted to ie24RGB before
        // the bytes are compared.
        const TIEBitmap got = ReadAs(ioBMP, ReadBytes(TestData(std::string("bmpsuite/g/") + c.File + ".bmp")));
        const TIEBitmap want = ToRGB24(ReadAs(ioPNG, ReadBytes(TestData(std::string("bmpsuite/reference/") + c.Reference + ".png"))));
        EXPECT_EQ(got.PixelFormat(), c.Format);
        EXPECT_FALSE(got.HasAlphaPlane());
        // An ASSERT leaves the whole test, so a size mismatch skips the remaining cases.
        ASSERT_EQ(got.Width(), want.Width());
        ASSERT_EQ(got.Height(), want.Height());
        const TIEBitmap rgb = ToRGB24(got);
        int worst = 0;
        // Visits every byte of each row (width * 3) and keeps the largest absolute difference in
        // any channel.
        for (int y = 0; y < rgb.Height(); ++y)
            for (int x = 0; x < rgb.Width() * 3; ++x)
                worst = std::max(worst, std::abs(rgb.Scanline(y)[x] - want.Scanline(y)[x]));
        EXPECT_LE(worst, c.Tolerance);
    }
}

TEST(BmpReader, DecodesBitFieldsWithAlphaExactly) {
    // 2 x 1, 32 bits, masks A8 R8 G8 B8 in the usual order, alpha 0x80 and 0x00.
    const std::vector<std::uint8_t> pixels = {0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0x00};
    // Compression 6 with four masks: red, green, blue, alpha. Read little-endian, pixel 0 is
    // 0x80302010, giving red 0x30, green 0x20, blue 0x10 and alpha 0x80.
    const auto bytes = MakeBmp(2, 1, 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, pixels);
    const TIEBitmap b = ReadAs(ioBMP, bytes);
    ASSERT_EQ(b.PixelFormat(), ie24RGB);
    EXPECT_EQ(PixelAt(b, 0, 0), (TRgb{0x30, 0x20, 0x10}));
    EXPECT_EQ(PixelAt(b, 1, 0), (TRgb{0x03, 0x02, 0x01}));
    ASSERT_TRUE(b.HasAlphaPlane());
    EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(0, 0), 0x80);
    EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(1, 0), 0x00);
    EXPECT_FALSE(b.AlphaPlaneIfAny()->AllOpaque());
}

TEST(BmpReader, Scales565FieldsToFullRange) {
    // Pixels: pure red max, green max, blue max, and (1, 1, 1) in 5-6-5.
    const std::vector<std::uint8_t> pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x21, 0x08};
    // Compression 3 with three masks. Pixel 3 reads as 0x0821, and bits 15-11, 10-5 and 4-0 each
    // hold 1.
    const auto bytes = MakeBmp(4, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, pixels);
    const TIEBitmap b = ReadAs(ioBMP, bytes);
    EXPECT_EQ(PixelAt(b, 0, 0), (TRgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(b, 1, 0), (TRgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(b, 2, 0), (TRgb{0, 0, 255}));
    // 1 * 255 / 31 = 8.2 -> 8; 1 * 255 / 63 = 4.05 -> 4.
    EXPECT_EQ(PixelAt(b, 3, 0), (TRgb{8, 4, 8}));
    EXPECT_FALSE(b.HasAlphaPlane());
}

TEST(BmpReader, HonoursRowOrderAndReadsPackedDibs) {
    // 1 x 2, 24 bits: the first stored row is the bottom one unless the height is negative.
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    // Each 3-byte row is padded to 4, so the 8 bytes are two rows. The bytes 1 2 3 are blue,
    // green, red of the first stored row.
    const TIEBitmap up = ReadAs(ioBMP, MakeBmp(1, 2, 24, 0, {}, {}, pixels));
    EXPECT_EQ(PixelAt(up, 0, 0), (TRgb{6, 5, 4}));
    EXPECT_EQ(PixelAt(up, 0, 1), (TRgb{3, 2, 1}));
    // Height -2 marks top-down storage, so the first stored row becomes y 0.
    const TIEBitmap down = ReadAs(ioBMP, MakeBmp(1, -2, 24, 0, {}, {}, pixels));
    EXPECT_EQ(PixelAt(down, 0, 0), (TRgb{3, 2, 1}));
    EXPECT_EQ(PixelAt(down, 0, 1), (TRgb{6, 5, 4}));
    // A packed DIB has no offset field, so the reader must take the pixels straight after the
    // header.
    const TIEBitmap packed = ReadAs(ioBMP, MakeBmp(1, 2, 24, 0, {}, {}, pixels, false));
    EXPECT_EQ(PixelAt(packed, 0, 0), (TRgb{6, 5, 4}));
}

TEST(BmpReader, MakesPixelsAnRleStreamSkipsTransparent) {
    // 4 x 2, RLE8: bottom row two pixels of index 1 then end of line; top row: delta 2 right,
    // then two pixels of index 2, end of bitmap. Four pixels are never set.
    const std::vector<std::uint8_t> rle = {2, 1, 0, 0, 0, 2, 2, 0, 2, 2, 0, 1};
    // Compression 1 over the 12-byte stream. Palette entries are written as 32-bit values, so
    // 0xFF0000 is stored as 00 00 FF 00 and reads as red.
    const auto bytes = MakeBmp(4, 2, 8, 1, {}, {0x000000, 0xFF0000, 0x00FF00}, rle);
    const TIEBitmap b = ReadAs(ioBMP, bytes);
    ASSERT_EQ(b.PixelFormat(), ie24RGB);
    // Pixels that a delta skips or the stream never reaches get alpha 0. That is why the result is
    // a 24-bit picture with an alpha plane rather than a palette one.
    ASSERT_TRUE(b.HasAlphaPlane());
    const TIEBitmap& a = *b.AlphaPlaneIfAny();
    // Row y 1 is the bottom row and is stored first: index 1 in columns 0 and 1. In row y 0 the
    // delta passes columns 0 and 1, then index 2 fills columns 2 and 3.
    const int wantAlpha[2][4] = {{0, 0, 255, 255}, {255, 255, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(a.GetPixel8(x, y), wantAlpha[y][x]) << x << "," << y;
    EXPECT_EQ(PixelAt(b, 2, 0), (TRgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(b, 0, 1), (TRgb{255, 0, 0}));
}

TEST(BmpWriter, Writes24BitBottomUpRowsWithZeroPadding) {
    TIEBitmap picture(1, 2, ie24RGB);
    SetPixel(picture, 0, 0, {10, 20, 30});
    SetPixel(picture, 0, 1, {40, 50, 60});
    // The writer emits colour only, so this transparent pixel must not change any byte.
    picture.AlphaPlane().SetPixel8(0, 0, 0);  // colour only: ignored
    const auto bytes = WriteAs(ioBMP, picture);
    // A 14-byte file header and a 40-byte info header, then two rows of 3 bytes, each padded to 4.
    ASSERT_EQ(bytes.size(), 54u + 8u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[2], 62);       // file size
    EXPECT_EQ(bytes[10], 54);      // pixel offset
    EXPECT_EQ(bytes[14], 40);      // header size
    EXPECT_EQ(bytes[28], 24);      // bits
    const std::vector<std::uint8_t> rows(bytes.begin() + 54, bytes.end());
    // Rows are bottom-up and blue first: row y 1, (40, 50, 60), is stored first as 60 50 40 plus a
    // zero pad byte.
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{60, 50, 40, 0, 30, 20, 10, 0}));
}

}  // namespace
}  // namespace vellumor
