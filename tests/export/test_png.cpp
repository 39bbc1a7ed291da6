/*
 * Tests the PNG reader on files that libpng builds in memory, covering every colour type and bit
 * depth with and without tRNS and Adam7 interlacing, and on PngSuite files; the writer is tested
 * by round trips. MakePng takes each sample from Sample, a formula of position, channel and depth,
 * so the expected colour and alpha of any pixel can be computed again and compared with the
 * decoded bitmap after ToRGB24. The tests also fix the pixel format the reader picks: 1-bit gray
 * stays 1-bit, other gray becomes 8-bit gray, palette stays 8-bit palette, and anything with a
 * tRNS chunk or an alpha channel becomes 24-bit RGB with a separate alpha plane.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/TIOParams.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;
using Bytes = std::vector<std::uint8_t>;

// Describes one generated file: the libpng colour type, the bits per sample, whether to add a tRNS
// chunk, and whether to interlace with Adam7.
struct TPngSpec {
    std::string Name;
    int ColorType;
    int Bits;
    bool Trns = false;
    bool Interlaced = false;
};

// The odd width makes packed rows at 1, 2 and 4 bits (11, 22 and 44 bits) end partway through a
// byte.
constexpr int kW = 11, kH = 5;

// Gives the samples per pixel; gray and palette both carry one sample, the gray level or the
// palette index.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}

// Raw sample c of pixel (x, y) at the given depth.
unsigned Sample(int x, int y, int c, int bits) {
    // Example: at pixel (1, 2), channel 0 gives 37 + 202 = 239, which at 4 bits becomes 239 % 16 =
    // 15 and at 16 bits becomes 124997 % 65536 = 59461, so the high byte varies too.
    const unsigned v = unsigned(x * 37 + y * 101 + c * 59);
    return bits == 16 ? (v * 523) % 65536 : v % (1u << bits);
}

// The libpng write callback appends each block of output to the Bytes vector registered as the I/O
// pointer.
void Collect(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

Bytes MakePng(const TPngSpec& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Collect, nullptr);
    png_set_IHDR(png, info, kW, kH, s.Bits, s.ColorType, s.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (s.ColorType == PNG_COLOR_TYPE_PALETTE) {
        // The palette has one entry for every index the depth allows, 2 to 256, so any Sample
        // value is a valid index; the red entry i * 3 wraps when stored as a byte.
        std::vector<png_color> palette(1u << s.Bits);
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = png_color{std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i ^ 0x55)};
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (s.Trns) {
            const png_byte alphas[3] = {0, 128, 255};  // index 0 clear, 1 half, the rest opaque
            // Only indices 0 to 2 get alpha entries; the PNG standard treats indices past the tRNS
            // list as opaque.
            png_set_tRNS(png, info, alphas, 3, nullptr);
        }
    } else if (s.Trns) {
        // For gray and RGB, tRNS names one colour key taken from the samples of pixel (0, 0); gray
        // uses channel 0 and RGB uses channels 0 to 2.
        png_color_16 key{};
        key.gray = png_uint_16(Sample(0, 0, 0, s.Bits));
        key.red = png_uint_16(Sample(0, 0, 0, s.Bits));
        key.green = png_uint_16(Sample(0, 0, 1, s.Bits));
        key.blue = png_uint_16(Sample(0, 0, 2, s.Bits));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = Channels(s.ColorType);
    // Each row is the packed bit count rounded up to whole bytes, plus one spare byte; the bytes
    // start at zero so the OR-packing below begins from clear bits. Example: 1-bit gray gives (11
    // + 7) / 8 + 1 = 3 bytes.
    std::vector<Bytes> rows(kH, Bytes((kW * channels * s.Bits + 7) / 8 + 1));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = Sample(x, y, c, s.Bits);
                const std::size_t index = std::size_t(x * channels + c);
                // PNG stores 16-bit samples big-endian, high byte first.
                if (s.Bits == 16) {
                    rows[y][2 * index] = std::uint8_t(v >> 8);
                    rows[y][2 * index + 1] = std::uint8_t(v);
                } else if (s.Bits == 8) {
                    rows[y][index] = std::uint8_t(v);
                } else {
                    // Samples smaller than a byte are packed from the top bit down: at 2 bits,
                    // index 5 starts at bit 10, so it goes in byte 1 with a shift of 8 - 2 - 2 =
                    // 4.
                    const std::size_t bit = index * std::size_t(s.Bits);
                    rows[y][bit >> 3] |= std::uint8_t(v << (8 - s.Bits - int(bit & 7)));
                }
            }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // png_write_image takes whole rows and makes the Adam7 passes itself, so the same row buffers
    // serve the interlaced specs.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Scales a sample to 8 bits, rounding down: 16-bit keeps the high byte, and lower depths scale by
// 255 / max, so at 4 bits 15 gives 255 and 7 gives 119.
int To8(unsigned v, int bits) { return bits == 16 ? int(v >> 8) : int(v * 255 / ((1u << bits) - 1)); }

TEST(PngReader, DecodesEveryColourTypeAndDepth) {
    const std::vector<TPngSpec> specs = {
        {"gray1", PNG_COLOR_TYPE_GRAY, 1},          {"gray2", PNG_COLOR_TYPE_GRAY, 2},
        {"gray4", PNG_COLOR_TYPE_GRAY, 4},          {"gray8", PNG_COLOR_TYPE_GRAY, 8},
        {"gray16", PNG_COLOR_TYPE_GRAY, 16},        {"gray8 tRNS", PNG_COLOR_TYPE_GRAY, 8, true},
        {"gray+alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {"gray+alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8},            {"rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"rgb8 tRNS", PNG_COLOR_TYPE_RGB, 8, true}, {"rgb16 tRNS", PNG_COLOR_TYPE_RGB, 16, true},
        {"palette1", PNG_COLOR_TYPE_PALETTE, 1},    {"palette2", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4},    {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette4 tRNS", PNG_COLOR_TYPE_PALETTE, 4, true},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},     {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"rgba8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
        {"palette2 interlaced", PNG_COLOR_TYPE_PALETTE, 2, false, true},
        {"gray1 interlaced", PNG_COLOR_TYPE_GRAY, 1, false, true},
    };
    for (const TPngSpec& s : specs) {
        SCOPED_TRACE(s.Name);
        const TIEBitmap b = ReadAs(ioPNG, MakePng(s));
        ASSERT_EQ(b.Width(), kW);
        ASSERT_EQ(b.Height(), kH);
        // Any tRNS chunk or alpha channel must produce an alpha plane.
        const bool alpha = s.Trns || (s.ColorType & PNG_COLOR_MASK_ALPHA);
        TIEPixelFormat format = ie24RGB;
        if (!alpha && s.ColorType == PNG_COLOR_TYPE_PALETTE) format = ie8p;
        if (!alpha && s.ColorType == PNG_COLOR_TYPE_GRAY) format = s.Bits == 1 ? ie1g : ie8g;
        EXPECT_EQ(b.PixelFormat(), format);
        ASSERT_EQ(b.HasAlphaPlane(), alpha);
        const TIEBitmap rgb = ToRGB24(b);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                TRgb want;
                int wantAlpha = 255;
                if (s.ColorType == PNG_COLOR_TYPE_PALETTE) {
                    const unsigned i = Sample(x, y, 0, s.Bits);
                    // The & 255 matches the byte wrap of i * 3 in MakePng's palette.
                    want = {int(i * 3) & 255, int(255 - i), int(i ^ 0x55)};
                    if (s.Trns) wantAlpha = i == 0 ? 0 : i == 1 ? 128 : 255;
                } else if (s.ColorType & PNG_COLOR_MASK_COLOR) {
                    want = {To8(Sample(x, y, 0, s.Bits), s.Bits), To8(Sample(x, y, 1, s.Bits), s.Bits),
                            To8(Sample(x, y, 2, s.Bits), s.Bits)};
                    if (s.ColorType & PNG_COLOR_MASK_ALPHA) wantAlpha = To8(Sample(x, y, 3, s.Bits), s.Bits);
                    // A colour key is all or nothing: alpha is 0 only where every sample equals
                    // the samples of pixel (0, 0), and 255 everywhere else.
                    if (s.Trns)
                        wantAlpha = Sample(x, y, 0, s.Bits) == Sample(0, 0, 0, s.Bits) &&
                                            Sample(x, y, 1, s.Bits) == Sample(0, 0, 1, s.Bits) &&
                                            Sample(x, y, 2, s.Bits) == Sample(0, 0, 2, s.Bits)
                                        ? 0
                                        : 255;
                } else {
                    const int v = To8(Sample(x, y, 0, s.Bits), s.Bits);
                    want = {v, v, v};
                    if (s.ColorType & PNG_COLOR_MASK_ALPHA) wantAlpha = To8(Sample(x, y, 1, s.Bits), s.Bits);
                    if (s.Trns) wantAlpha = Sample(x, y, 0, s.Bits) == Sample(0, 0, 0, s.Bits) ? 0 : 255;
                }
                ASSERT_EQ(PixelAt(rgb, x, y), want) << x << "," << y;
                if (alpha) {
                    ASSERT_EQ(b.AlphaPlaneIfAny()->GetPixel8(x, y), wantAlpha) << x << "," << y;
                }
            }
    }
}

// Each plain (basn) and Adam7 (basi) PngSuite file of the same image must decode to the same
// pixels and alpha; rows are compared as 96 bytes of RGB and 32 bytes of alpha.
TEST(PngReader, ReadsPngSuiteAndInterlacingChangesNothing) {
    const char* names[] = {"0g01", "0g02", "0g04", "0g08", "0g16", "2c08", "2c16", "3p01", "3p02",
                           "3p04", "3p08", "4a08", "4a16", "6a08", "6a16"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        const TIEBitmap plain = ReadAs(ioPNG, ReadBytes(TestData(std::string("pngsuite/basn") + n + ".png")));
        const TIEBitmap interlaced = ReadAs(ioPNG, ReadBytes(TestData(std::string("pngsuite/basi") + n + ".png")));
        ASSERT_EQ(plain.Width(), 32);
        ASSERT_EQ(plain.PixelFormat(), interlaced.PixelFormat());
        ASSERT_EQ(plain.HasAlphaPlane(), interlaced.HasAlphaPlane());
        const TIEBitmap a = ToRGB24(plain), b = ToRGB24(interlaced);
        for (int y = 0; y < 32; ++y) {
            ASSERT_EQ(std::memcmp(a.Scanline(y), b.Scanline(y), 96), 0) << "row " << y;
            if (plain.HasAlphaPlane()) {
                ASSERT_EQ(std::memcmp(plain.AlphaPlaneIfAny()->Scanline(y), interlaced.AlphaPlaneIfAny()->Scanline(y), 32), 0);
            }
        }
    }
    // Odd sizes, 1 to 9 pixels, plain and interlaced.
    for (int size = 1; size <= 9; ++size) {
        // The code reads the 1-bit palette file for sizes 1 to 4 and the 2-bit one for sizes 5 to
        // 9.
        const std::string bits = size <= 4 ? "3p01" : "3p02";
        const std::string stem = "pngsuite/s0" + std::to_string(size);
        const TIEBitmap a = ToRGB24(ReadAs(ioPNG, ReadBytes(TestData(stem + "n" + bits + ".png"))));
        const TIEBitmap b = ToRGB24(ReadAs(ioPNG, ReadBytes(TestData(stem + "i" + bits + ".png"))));
        ASSERT_EQ(a.Width(), size);
        for (int y = 0; y < size; ++y) EXPECT_EQ(std::memcmp(a.Scanline(y), b.Scanline(y), std::size_t(size) * 3), 0);
    }
}

// Round trips each pixel format and expects the same format back; scanlines are filled byte by
// byte up to RowLen, so packed rows and full rows are covered alike, and 13 pixels at 24 bits is
// the 39 bytes compared.
TEST(PngWriter, KeepsOwnFormsAndWritesAlphaAsAChannel) {
    for (TIEPixelFormat format : {ie1g, ie8g, ie8p, ie24RGB}) {
        TIEBitmap own(13, 3, format);
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < own.RowLen(); ++i) own.Scanline(y)[i] = std::uint8_t(i * 41 + y * 7);
        // For ie8p the palette must be filled, because ToRGB24 maps each index through it.
        if (format == ie8p)
            for (int i = 0; i < 256; ++i) own.Palette()[i] = RGB{std::uint8_t(i), 9, std::uint8_t(255 - i)};
        const TIEBitmap back = ReadAs(ioPNG, WriteAs(ioPNG, own));
        EXPECT_EQ(back.PixelFormat(), format);
        const TIEBitmap a = ToRGB24(back), b = ToRGB24(own);
        for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(a.Scanline(y), b.Scanline(y), 39), 0) << format;
    }
    // The compression level changes the size, never the pixels.
    const TIEBitmap ramp = MakeRampPicture(64, 64, true);
    TIOParams fast, small;
    fast.PNG_Compression = 0;
    small.PNG_Compression = 9;
    // Levels 0 and 9 on the same ramp: the stored file must be the larger one, and the packed one
    // must still give back alpha row 5 exactly.
    const Bytes stored = WriteAs(ioPNG, ramp, {}, fast), packed = WriteAs(ioPNG, ramp, {}, small);
    EXPECT_GT(stored.size(), packed.size());
    const TIEBitmap back = ReadAs(ioPNG, packed);
    EXPECT_EQ(std::memcmp(back.AlphaPlaneIfAny()->Scanline(5), ramp.AlphaPlaneIfAny()->Scanline(5), 64), 0);
}

}  // namespace
}  // namespace vellumor
