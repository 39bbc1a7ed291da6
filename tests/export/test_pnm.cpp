/*
 * Tests the PNM reader on all six plain and raw variants and the writer's choice of variant by
 * extension. Inputs are literal byte strings, and the expected values list each pixel's red after
 * ToRGB24, which for bitmap and gray pictures is the gray level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/TIOParams.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;

// Copies every character, embedded NULs included, since the literals are built with explicit
// lengths.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Every pixel of a bitmap as 0..255 gray (colour as red only when the picture is gray).
std::vector<int> GrayPixels(const TIEBitmap& b) {
    const TIEBitmap rgb = ToRGB24(b);
    std::vector<int> v;
    for (int y = 0; y < rgb.Height(); ++y)
        for (int x = 0; x < rgb.Width(); ++x) v.push_back(PixelAt(rgb, x, y).r);
    return v;
}

TEST(PnmReader, ReadsEveryVariantIntoItsOwnForm) {
    struct TCase {
        std::string Name;
        std::string Data;
        TIEPixelFormat Format;
        std::vector<int> Red;  // red (or gray) of each pixel, row by row
    };
    // In P1 and P4 a 1 bit is black, so it reads as 0 here, and P1 digits need no spaces between
    // them. P4 rows pad to whole bytes: 0x40 is 010 and 0xC0 is 110. Maxval 15 scales 7 to 119,
    // and 16-bit 0x8000 keeps its high byte, 128.
    const std::vector<TCase> cases = {
        {"plain bitmap, digits run together", "P1\n# comment\n3 2\n010\n1 1 0", ie1g, {255, 0, 255, 0, 0, 255}},
        {"raw bitmap", std::string("P4 3 2\n") + char(0x40) + char(0xC0), ie1g, {255, 0, 255, 0, 0, 255}},
        {"plain graymap, maxval 15", "P2 2 1 15\n15 7", ie8g, {255, 119}},
        {"raw graymap", "P5 3 1 255\n" + std::string("\x00\x80\xff", 3), ie8g, {0, 128, 255}},
        {"raw graymap, 16-bit", "P5 2 1 65535\n" + std::string("\xff\xff\x80\x00", 4), ie8g, {255, 128}},
        {"plain pixmap", "P3 1 1 255 10 20 30", ie24RGB, {10}},
        {"raw pixmap, comment in header", "P6 2 1 #x\n255\n" + std::string("\x01\x02\x03\x04\x05\x06", 6), ie24RGB,
         {1, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TIEBitmap b = ReadAs(ioPXM, Bytes(c.Data));
        EXPECT_EQ(b.PixelFormat(), c.Format);
        EXPECT_FALSE(b.HasAlphaPlane());
        EXPECT_EQ(GrayPixels(b), c.Red);
    }
    // Checking red alone cannot tell the channels apart, so here a P6 picture is checked channel
    // by channel.
    const TIEBitmap colour = ReadAs(ioPXM, Bytes("P6 2 1 255\n" + std::string("\x01\x02\x03\x04\x05\x06", 6)));
    EXPECT_EQ(PixelAt(colour, 0, 0), (TRgb{1, 2, 3}));
    EXPECT_EQ(PixelAt(colour, 1, 0), (TRgb{4, 5, 6}));
}

TEST(PnmWriter, ChoosesTheVariantByExtension) {
    TIEBitmap picture(3, 1, ie24RGB);
    SetPixel(picture, 0, 0, {255, 255, 255});
    SetPixel(picture, 1, 0, {0, 0, 0});
    SetPixel(picture, 2, 0, {200, 100, 50});  // gray (21*200 + 71*100 + 8*50) / 100 = 117
    const auto ppm = WriteAs(ioPXM, picture, "out.ppm");
    EXPECT_EQ(std::string(ppm.begin(), ppm.end()), "P6\n3 1\n255\n" + std::string("\xff\xff\xff\x00\x00\x00\xc8\x64\x32", 9));
    // The upper-case .PXM must write the same P6 as .ppm.
    EXPECT_EQ(WriteAs(ioPXM, picture, "out.PXM"), ppm);
    const auto pgm = WriteAs(ioPXM, picture, "out.pgm");
    EXPECT_EQ(std::string(pgm.begin(), pgm.end()), "P5\n3 1\n255\n" + std::string("\xff\x00\x75", 3));
    // Bits pack from the top of the byte, so 0 1 1 followed by padding gives 0x60.
    const auto pbm = WriteAs(ioPXM, picture, "out.pbm");
    // White, black, gray 117 (black): bits 0 1 1.
    EXPECT_EQ(std::string(pbm.begin(), pbm.end()), "P4\n3 1\n" + std::string("\x60", 1));
}

}  // namespace
}  // namespace vellumor
