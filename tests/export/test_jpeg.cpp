/*
 * Checks the JPEG codec through the test helpers ReadAs and WriteAs. MakeJpeg has libjpeg write a
 * flat-coloured file in a chosen stored colour space. The reader test decodes gray, YCbCr,
 * inverted CMYK and YCCK files and compares the centre colour within a tolerance, since the codec
 * is lossy. A hand-built Exif segment spliced in after the start marker checks that the reader
 * turns the picture. The writer test compares file sizes at two quality settings and round-trips a
 * gray picture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/TIOParams.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;
using Bytes = std::vector<std::uint8_t>;

// A flat-coloured JPEG in the given colour space: `pixel` holds the stored components.
Bytes MakeJpeg(int width, int height, J_COLOR_SPACE space, int components, const std::vector<std::uint8_t>& pixel) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and sets buffer and size by the time
    // jpeg_finish_compress returns, which is why the bytes are copied out and the buffer freed
    // only afterwards.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    // The input space follows the component count (4 CMYK, 1 gray, otherwise RGB) and must be set
    // before jpeg_set_defaults, which reads it; jpeg_set_colorspace then picks the stored space,
    // so CMYK input can be stored as YCCK.
    cinfo.in_color_space = components == 4 ? JCS_CMYK : components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, space);
    // Quality 100 keeps a flat colour within the tolerances of 1 to 4 used below.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row;
    // One row of `width` copies of the pixel is written for every scanline; next_scanline advances
    // once per call, ending the loop after `height` rows.
    for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void ExpectNear(const TRgb& got, const TRgb& want, int tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

TEST(JpegReader, DecodesGrayColourCmykAndYcck) {
    const TIEBitmap gray = ReadAs(ioJPEG, MakeJpeg(9, 9, JCS_GRAYSCALE, 1, {77}));
    EXPECT_EQ(gray.PixelFormat(), ie8g);
    EXPECT_NEAR(gray.Scanline(4)[4], 77, 1);

    const TIEBitmap colour = ReadAs(ioJPEG, MakeJpeg(9, 9, JCS_YCbCr, 3, {200, 40, 90}));
    EXPECT_EQ(colour.PixelFormat(), ie24RGB);
    ExpectNear(PixelAt(colour, 4, 4), {200, 40, 90}, 3);

    // libjpeg marks CMYK files the Adobe way, whose components are stored inverted (255 = no ink).
    struct TCase {
        J_COLOR_SPACE Space;
        std::vector<std::uint8_t> Stored;
        TRgb Want;
    };
    // Traced for the second case: a stored cyan of 0 means full cyan ink and none of the others,
    // so red drops to 0 while green and blue stay 255; a stored black of 128 in the last case
    // leaves about half of each channel.
    for (const TCase& c : std::vector<TCase>{{JCS_CMYK, {255, 255, 255, 255}, {255, 255, 255}},
                                             {JCS_CMYK, {0, 255, 255, 255}, {0, 255, 255}},
                                             {JCS_CMYK, {255, 255, 255, 0}, {0, 0, 0}},
                                             {JCS_YCCK, {255, 0, 255, 255}, {255, 0, 255}},
                                             {JCS_YCCK, {255, 255, 255, 128}, {128, 128, 128}}}) {
        const TIEBitmap b = ReadAs(ioJPEG, MakeJpeg(8, 8, c.Space, 4, c.Stored));
        EXPECT_EQ(b.PixelFormat(), ie24RGB);
        ExpectNear(PixelAt(b, 3, 3), c.Want, 4);
    }
}

TEST(JpegReader, AppliesTheExifOrientation) {
    // 32 x 16: left half red, right half blue; orientation 6 means "turn a quarter clockwise".
    TIEBitmap picture(32, 16, ie24RGB);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) SetPixel(picture, x, y, x < 16 ? TRgb{255, 0, 0} : TRgb{0, 0, 255});
    Bytes file = WriteAs(ioJPEG, picture);
    // The segment length 0x0022 counts itself: 2 + 6 for "Exif" and its two zeros + 8 header + 2
    // count + 12 entry + 4 next-directory offset = 34.
    const std::uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                                 'M', 'M', 0, 42, 0, 0, 0, 8,      // big-endian TIFF header, IFD at 8
                                 0, 1,                             // one entry
                                 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0,  // orientation SHORT 6
                                 0, 0, 0, 0};
    // Offset 2 puts the segment right after the two-byte start-of-image marker, ahead of
    // everything the writer produced.
    file.insert(file.begin() + 2, std::begin(exif), std::end(exif));
    const TIEBitmap b = ReadAs(ioJPEG, file);
    // After the quarter turn the 32 x 16 picture becomes 16 x 32 and its left, red half becomes
    // the top half, so (8, 4) is red and (8, 27) blue.
    ASSERT_EQ(b.Width(), 16);
    ASSERT_EQ(b.Height(), 32);
    ExpectNear(PixelAt(b, 8, 4), {255, 0, 0}, 8);
    ExpectNear(PixelAt(b, 8, 27), {0, 0, 255}, 8);
}

TEST(JpegWriter, UsesTheQualityAndWritesGrayAsGray) {
    const TIEBitmap ramp = MakeRampPicture(64, 48, false);
    TIOParams low, high;
    low.JPEG_Quality = 10;
    high.JPEG_Quality = 95;
    const Bytes small = WriteAs(ioJPEG, ramp, {}, low), large = WriteAs(ioJPEG, ramp, {}, high);
    // The ramp has detail, so quality 10 must give fewer bytes than quality 95.
    EXPECT_LT(small.size(), large.size());
    const TIEBitmap back = ReadAs(ioJPEG, large);
    ExpectNear(PixelAt(back, 20, 20), PixelAt(ramp, 20, 20), 6);

    TIEBitmap gray(10, 10, ie8g);
    gray.Fill(150);
    const TIEBitmap grayBack = ReadAs(ioJPEG, WriteAs(ioJPEG, gray));
    // A gray picture is written with one component and comes back as ie8g, not expanded to colour.
    EXPECT_EQ(grayBack.PixelFormat(), ie8g);
    EXPECT_NEAR(grayBack.Scanline(5)[5], 150, 1);
}

}  // namespace
}  // namespace vellumor
