/*
 * Tests the TIFF reader and writer against files built directly with libtiff. MakeTiff turns TPage
 * descriptions into TIFF bytes, and each page's Sample callback supplies every raw sample. The
 * reader tests read those bytes back through ReadAs and check each pixel against values derived
 * from the same callback, using To8 for the depth conversion. The writer test reopens the written
 * file with libtiff to check the compression tag, then compares pixel bytes after a round trip.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/TIOParams.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;
using Bytes = std::vector<std::uint8_t>;

// One page (directory) to write. The defaults give a 35 x 20 uncompressed 8-bit RGB image in
// strips. Neither 35 nor 20 is a multiple of 16 and 20 is not a multiple of 3, so the edge tiles
// and the last strip are partial. Sample must be set before MakeTiff calls it.
struct TPage {
    int Width = 35, Height = 20;
    std::uint16_t Photometric = PHOTOMETRIC_RGB;
    std::uint16_t Samples = 3;
    std::uint16_t Bits = 8;
    std::uint16_t Planar = PLANARCONFIG_CONTIG;
    bool Tiled = false;
    std::uint16_t Compression = COMPRESSION_NONE;
    std::uint16_t Extra = 0;  // EXTRASAMPLE_* of the last sample, 0 for none
    std::uint16_t Orientation = ORIENTATION_TOPLEFT;
    std::function<unsigned(int x, int y, int c)> Sample;  // raw value of sample c
};

// Stores sample number index of a row at the given depth. For 8 and 16 bits it overwrites. For
// smaller depths it ORs into the byte most-significant-bit first, so the row must start zeroed and
// v must fit in bits. Example: bits 4, index 3 gives bit 12, byte 1, shift 0, the low nibble.
void PackSample(std::vector<std::uint8_t>& row, std::size_t index, int bits, unsigned v) {
    if (bits == 8) {
        row[index] = std::uint8_t(v);
    } else if (bits == 16) {
        const std::uint16_t s = std::uint16_t(v);
        std::memcpy(row.data() + 2 * index, &s, 2);  // host order: libtiff swaps when it must
    } else {
        const std::size_t bit = index * std::size_t(bits);
        row[bit >> 3] |= std::uint8_t(v << (8 - bits - int(bit & 7)));
    }
}

// Writes the pages through libtiff into a temporary file and returns its bytes.
Bytes MakeTiff(const std::vector<TPage>& pages) {
    // The folder must outlive the read at the end, because the file lives inside it.
    TTempFolder folder;
    const std::string path = folder.File("t.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    // Each page becomes one directory. TIFFWriteDirectory at the end of the loop closes it, so the
    // next page starts a new one.
    for (const TPage& p : pages) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(p.Width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(p.Height));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.Samples);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.Bits);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.Photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, p.Planar);
        TIFFSetField(t, TIFFTAG_COMPRESSION, p.Compression);
        TIFFSetField(t, TIFFTAG_ORIENTATION, p.Orientation);
        if (p.Extra) {
            const std::uint16_t extra[1] = {p.Extra};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        // Colormap entry i holds red i, green 255 - i and blue 100, scaled to 16 bits by 257 (255
        // * 257 = 65535). The palette expectation in the reader test mirrors this.
        if (p.Photometric == PHOTOMETRIC_PALETTE) {
            std::vector<std::uint16_t> r(256), g(256), b(256);
            for (int i = 0; i < 256; ++i) {
                r[i] = std::uint16_t(i * 257);
                g[i] = std::uint16_t((255 - i) * 257);
                b[i] = std::uint16_t(100 * 257);
            }
            TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
        // With separate planes each plane holds one sample per pixel and is written once per
        // sample; contiguous data is one plane with all samples interleaved. Example: separate RGB
        // gives 3 planes of unit 1, contiguous RGB gives 1 plane of unit 3.
        const bool separate = p.Planar == PLANARCONFIG_SEPARATE;
        const int planes = separate ? p.Samples : 1;
        const int unit = separate ? 1 : p.Samples;
        if (p.Tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
            TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
            // Bytes in one tile row, rounded up. Example: 16 pixels of contiguous 16-bit RGB take
            // 768 bits, which is 96 bytes.
            const std::size_t tileRow = (16 * unit * p.Bits + 7) / 8;
            for (int plane = 0; plane < planes; ++plane)
                for (int ty = 0; ty < p.Height; ty += 16)
                    for (int tx = 0; tx < p.Width; tx += 16) {
                        // Tiles are always written as full 16 x 16 blocks. Pixels past the right
                        // or bottom edge are skipped by the check below and stay zero.
                        std::vector<std::uint8_t> tile(tileRow * 16);
                        for (int y = 0; y < 16; ++y) {
                            std::vector<std::uint8_t> row(tileRow);
                            for (int x = 0; x < 16; ++x)
                                for (int c = 0; c < unit; ++c)
                                    if (tx + x < p.Width && ty + y < p.Height)
                                        PackSample(row, std::size_t(x * unit + c), p.Bits,
                                                   p.Sample(tx + x, ty + y, separate ? plane : c));
                            std::memcpy(tile.data() + y * tileRow, row.data(), tileRow);
                        }
                        // TIFFComputeTile maps the tile's top-left pixel and plane to libtiff's
                        // tile number.
                        TIFFWriteEncodedTile(t, TIFFComputeTile(t, tx, ty, 0, tsample_t(plane)), tile.data(),
                                             tmsize_t(tile.size()));
                    }
        } else {
            // With 3 rows per strip, 20 rows leave a last strip of 2 rows.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3u);
            // Example: 35 pixels of 4-bit gray take 140 bits, which rounds up to 18 bytes.
            const std::size_t rowBytes = (std::size_t(p.Width) * unit * p.Bits + 7) / 8;
            for (int plane = 0; plane < planes; ++plane)
                for (int y = 0; y < p.Height; ++y) {
                    std::vector<std::uint8_t> row(rowBytes);
                    for (int x = 0; x < p.Width; ++x)
                        for (int c = 0; c < unit; ++c)
                            PackSample(row, std::size_t(x * unit + c), p.Bits, p.Sample(x, y, separate ? plane : c));
                    // The loops emit every row of a plane before the next plane, which is the
                    // order separate-plane scanlines need.
                    TIFFWriteScanline(t, row.data(), std::uint32_t(y), tsample_t(plane));
                }
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return ReadBytes(path);
}

// 8-bit value a reader gives a raw sample of the given depth.
int To8(unsigned v, int bits) {
    // 16-bit values keep their high byte: 0x1234 gives 0x12.
    if (bits == 8) return int(v);
    if (bits == 16) return int(v >> 8);
    // Smaller depths scale to the full 0..255 range. For 4 bits, 15 gives 255 and 7 gives 119; for
    // 1 bit, 1 gives 255.
    return int(v * 255 / ((1u << bits) - 1));
}

// Covers strips and tiles, contiguous and separate planes, and three compressions, which is 12
// layouts. Each layout gets 8 page kinds, each paired with the pixel format the reader should
// report.
TEST(TiffReader, DecodesStripsTilesPlanesAndDepths) {
    // Makes a per-depth sample pattern whose values are reduced modulo 1 << bits so they fit
    // PackSample. Example at 8 bits: x 1, y 2, c 0 gives 7 + 26 = 33.
    auto sample = [](int bits) {
        return [bits](int x, int y, int c) -> unsigned {
            if (bits == 16) return unsigned(x * 2003 + y * 1009 + c * 7001) % 65536u;
            return unsigned(x * 7 + y * 13 + c * 50) % (1u << bits);
        };
    };
    struct TCase {
        std::string Name;
        TPage Page;
        TIEPixelFormat Format;
    };
    std::vector<TCase> cases;
    for (bool tiled : {false, true})
        for (std::uint16_t planar : {PLANARCONFIG_CONTIG, PLANARCONFIG_SEPARATE})
            for (std::uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
                // A planar value of 2 is PLANARCONFIG_SEPARATE; the name goes into SCOPED_TRACE.
                const std::string where = std::string(tiled ? "tiles" : "strips") + (planar == 2 ? " planes" : "") +
                                          " c" + std::to_string(compression);
                TPage rgb;
                rgb.Tiled = tiled;
                rgb.Planar = planar;
                rgb.Compression = compression;
                rgb.Sample = sample(8);
                cases.push_back({"rgb8 " + where, rgb, ie24RGB});
                TPage rgb16 = rgb;
                rgb16.Bits = 16;
                rgb16.Sample = sample(16);
                cases.push_back({"rgb16 " + where, rgb16, ie24RGB});
                // The alpha sample comes from the same pattern with c 3. It is unassociated, so
                // the colour samples are expected unchanged.
                TPage rgba = rgb;
                rgba.Samples = 4;
                rgba.Extra = EXTRASAMPLE_UNASSALPHA;
                cases.push_back({"rgba " + where, rgba, ie24RGB});
                TPage gray = rgb;
                gray.Samples = 1;
                gray.Photometric = PHOTOMETRIC_MINISBLACK;
                cases.push_back({"gray8 " + where, gray, ie8g});
                TPage gray4 = gray;
                gray4.Bits = 4;
                gray4.Sample = sample(4);
                cases.push_back({"gray4 " + where, gray4, ie8g});
                // One-bit min-is-white is expected back in ie1g, with sample 1 shown as black.
                TPage white1 = gray;
                white1.Bits = 1;
                white1.Photometric = PHOTOMETRIC_MINISWHITE;
                white1.Sample = sample(1);
                cases.push_back({"miniswhite1 " + where, white1, ie1g});
                TPage graya = gray;
                graya.Samples = 2;
                graya.Extra = EXTRASAMPLE_UNASSALPHA;
                cases.push_back({"gray+alpha " + where, graya, ie24RGB});
                // Palette pages reuse the gray samples as colormap indices.
                TPage pal = gray;
                pal.Photometric = PHOTOMETRIC_PALETTE;
                cases.push_back({"palette8 " + where, pal, ie8p});
            }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPage& p = c.Page;
        const TIEBitmap b = ReadAs(ioTIFF, MakeTiff({p}));
        ASSERT_EQ(b.PixelFormat(), c.Format);
        ASSERT_EQ(b.Width(), p.Width);
        ASSERT_EQ(b.Height(), p.Height);
        // Pixels are compared in RGB24 whatever format the reader chose.
        const TIEBitmap rgb = ToRGB24(b);
        const bool hasAlpha = p.Extra != 0;
        ASSERT_EQ(b.HasAlphaPlane(), hasAlpha);
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x) {
                TRgb want;
                if (p.Photometric == PHOTOMETRIC_RGB) {
                    want = {To8(p.Sample(x, y, 0), p.Bits), To8(p.Sample(x, y, 1), p.Bits), To8(p.Sample(x, y, 2), p.Bits)};
                } else if (p.Photometric == PHOTOMETRIC_PALETTE) {
                    const int i = int(p.Sample(x, y, 0));
                    want = {i, 255 - i, 100};
                } else {
                    int v = To8(p.Sample(x, y, 0), p.Bits);
                    // Min-is-white inverts: 1-bit sample 1 goes through To8 to 255, and the
                    // expected value is 0.
                    if (p.Photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
                    want = {v, v, v};
                }
                ASSERT_EQ(PixelAt(rgb, x, y), want) << x << "," << y;
                if (hasAlpha) {
                    // The alpha plane must hold the last sample at 8 bits.
                    ASSERT_EQ(b.AlphaPlaneIfAny()->GetPixel8(x, y), To8(p.Sample(x, y, p.Samples - 1), p.Bits));
                }
            }
    }
}

// With associated alpha the stored colour is premultiplied, and the reader must undo it. Red 64 at
// alpha 128 comes back as 128, about 64 * 255 / 128. Only alpha is checked for the pixel with
// alpha 0.
TEST(TiffReader, RestoresPremultipliedColour) {
    TPage p;
    p.Width = 2;
    p.Height = 1;
    p.Samples = 4;
    p.Extra = EXTRASAMPLE_ASSOCALPHA;
    const unsigned stored[2][4] = {{64, 32, 0, 128}, {10, 20, 30, 0}};
    // The lambda captures stored by reference, which is fine because MakeTiff uses it before the
    // test returns.
    p.Sample = [&](int x, int, int c) { return stored[x][c]; };
    const TIEBitmap b = ReadAs(ioTIFF, MakeTiff({p}));
    EXPECT_EQ(PixelAt(b, 0, 0), (TRgb{128, 64, 0}));
    EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(0, 0), 128);
    EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(1, 0), 0);
}

// Three pages of different sizes, each lighting a different channel at 200. Frame i must give page
// i, count must report 3, and frame 3 must throw.
TEST(TiffReader, PicksThePageByFrameIndex) {
    std::vector<TPage> pages(3);
    for (int i = 0; i < 3; ++i) {
        pages[i].Width = 10 + i;
        pages[i].Height = 5 + i;
        pages[i].Sample = [i](int, int, int c) { return unsigned(c == i ? 200 : 0); };
    }
    const Bytes file = MakeTiff(pages);
    const TRgb want[3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    for (int i = 0; i < 3; ++i) {
        int count = 0;
        const TIEBitmap b = ReadAs(ioTIFF, file, i, &count);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(b.Width(), 10 + i);
        EXPECT_EQ(b.Height(), 5 + i);
        // Pixel (3, 2) lies inside even the smallest page, which is 10 x 5.
        EXPECT_EQ(PixelAt(b, 3, 2), want[i]);
    }
    EXPECT_THROW(ReadAs(ioTIFF, file, 3), EPictureIOError);
}

TEST(TiffReader, TurnsPicturesUprightByTheirOrientation) {
    // Stored 3 x 2:  a b c / d e f  (red = letter index).
    const char* upright[9] = {nullptr, "abc/def", "cba/fed", "fed/cba", "def/abc", "ad/be/cf", "da/eb/fc", "fc/eb/da", "cf/be/ad"};
    // Entry 0 of upright is unused, so the orientation value indexes it directly. Orientations 5
    // to 8 swap the axes, giving a result 2 wide and 3 tall.
    for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        TPage p;
        p.Width = 3;
        p.Height = 2;
        p.Orientation = orientation;
        // Red holds y * 3 + x, so the letter index read back names the stored position.
        p.Sample = [](int x, int y, int c) { return c == 0 ? unsigned(y * 3 + x) : 0u; };
        const TIEBitmap b = ReadAs(ioTIFF, MakeTiff({p}));
        std::string got;
        for (int y = 0; y < b.Height(); ++y) {
            if (y) got += '/';
            for (int x = 0; x < b.Width(); ++x) got += char('a' + PixelAt(b, x, y).r);
        }
        EXPECT_EQ(got, upright[orientation]);
    }
}

// The expected values follow the comment below: ink 255 in a channel removes its opposite colour,
// so cyan gives {0, 255, 255}. No extra sample is written, so no alpha plane is expected.
TEST(TiffReader, ReadsOtherPhotometricsThroughRgba) {
    // CMYK: no ink is white, full black ink is black, cyan ink removes red.
    TPage p;
    p.Width = 3;
    p.Height = 1;
    p.Photometric = PHOTOMETRIC_SEPARATED;
    p.Samples = 4;
    const unsigned inks[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 255}, {255, 0, 0, 0}};
    p.Sample = [&](int x, int, int c) { return inks[x][c]; };
    const TIEBitmap b = ReadAs(ioTIFF, MakeTiff({p}));
    EXPECT_EQ(PixelAt(b, 0, 0), (TRgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(b, 1, 0), (TRgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(b, 2, 0), (TRgb{0, 255, 255}));
    EXPECT_FALSE(b.HasAlphaPlane());
}

TEST(TiffWriter, HonoursCompressionAndKeepsThePicturesOwnForm) {
    struct TCase {
        int Compression;
        std::uint16_t Tag;
    };
    const TIEBitmap ramp = MakeRampPicture(40, 20, false);
    for (const TCase& c : std::vector<TCase>{{ioTIFF_Uncompressed, COMPRESSION_NONE},
                                             {ioTIFF_LZW, COMPRESSION_LZW},
                                             {ioTIFF_Deflate, COMPRESSION_ADOBE_DEFLATE},
                                             {ioTIFF_PackBits, COMPRESSION_PACKBITS},
                                             {ioTIFF_JPEG, COMPRESSION_JPEG}}) {
        SCOPED_TRACE("compression " + std::to_string(c.Compression));
        TIOParams params;
        params.TIFF_Compression = c.Compression;
        const Bytes file = WriteAs(ioTIFF, ramp, "x.tif", params);
        TTempFolder folder;
        WriteBytes(folder.File("x.tif"), file);
        // libtiff reopens the written file to read the compression tag it actually carries.
        TIFF* t = TIFFOpen(folder.File("x.tif").c_str(), "r");
        ASSERT_NE(t, nullptr);
        std::uint16_t tag = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &tag);
        TIFFClose(t);
        EXPECT_EQ(tag, c.Tag);
        const TIEBitmap back = ReadAs(ioTIFF, file);
        int worst = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40 * 3; ++x) worst = std::max(worst, std::abs(back.Scanline(y)[x] - ramp.Scanline(y)[x]));
        // Lossless compressions must match exactly; JPEG may be off by up to 24 per byte.
        EXPECT_LE(worst, c.Tag == COMPRESSION_JPEG ? 24 : 0);
    }

    // One-bit gray, 8-bit gray and palette pictures must come back in their own format and give
    // the same colours.
    for (TIEPixelFormat format : {ie1g, ie8g, ie8p}) {
        TIEBitmap own(9, 4, format);
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < own.RowLen(); ++i) own.Scanline(y)[i] = std::uint8_t(i * 37 + y * 11);
        if (format == ie8p)
            for (int i = 0; i < 256; ++i) own.Palette()[i] = RGB{std::uint8_t(i), std::uint8_t(255 - i), 7};
        const TIEBitmap back = ReadAs(ioTIFF, WriteAs(ioTIFF, own));
        ASSERT_EQ(back.PixelFormat(), format);
        const TIEBitmap a = ToRGB24(back), b = ToRGB24(own);
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(std::memcmp(a.Scanline(y), b.Scanline(y), 27), 0) << "row " << y;
    }
}

}  // namespace
}  // namespace vellumor
