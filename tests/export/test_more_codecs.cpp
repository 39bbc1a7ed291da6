// Readers and writers of PCX, DCX, Targa, WBMP, JPEG 2000, PostScript/EPS/PDF, PSD, WebP, HEIF/AVIF
// and camera raw, exercised through the codec registry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <openjpeg.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webp/encode.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "export/CodecRegistry.h"
#include "export/FileTypes.h"
#include "imaging/TIEBitmap.h"
#include "imaging/TIELayer.h"
#include "imaging/TImageEnView.h"

namespace vellumor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Paths are relative to the VELLUMOR_TEST_DATA directory given at build time.
std::string DataPath(const std::string& rel) { return std::string(VELLUMOR_TEST_DATA) + "/" + rel; }

Bytes LoadFile(const std::string& path) {
    // EXPECT rather than ASSERT: a missing file is reported and the caller gets empty bytes, which
    // the code under test then refuses or fails on.
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << path;
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

const TCodec& CodecOf(int ioType) {
    // CodecForIOType returns null for an unregistered type; throwing here lets gtest fail the test
    // on the exception instead of dereferencing null.
    const TCodec* codec = CodecForIOType(ioType);
    if (!codec) throw std::runtime_error("no codec for IOType " + std::to_string(ioType));
    return *codec;
}

TIEBitmap Read(int ioType, const Bytes& data, int frameIndex = 0, int* imageCount = nullptr,
               TIOParams* paramsIn = nullptr) {
    TIOParams local;
    // A caller-supplied TIOParams lets a test set reader options beforehand and see what the codec
    // stored in it afterwards; otherwise a local one is used.
    TIOParams& params = paramsIn ? *paramsIn : local;
    params.FrameIndex = frameIndex;
    // The second member is the progress callback, as the progress test shows; it and the third
    // member are left empty here.
    TCodecReadContext ctx{params, {}, {}};
    TIEBitmap out;
    CodecOf(ioType).Read(data, out, ctx);
    // ImageCount is read only after the codec has run, because the codec fills it in.
    if (imageCount) *imageCount = params.ImageCount;
    return out;
}

Bytes Write(int ioType, const TIEBitmap& picture, const TImageEnView* document = nullptr,
            const std::string& fileName = {}, TIOParams params = {}) {
    // params is taken by value, so whatever the codec changes in it stays invisible to the caller.
    TCodecWriteContext ctx{params, document, fileName};
    Bytes out;
    CodecOf(ioType).Write(picture, ctx, out);
    return out;
}

struct Rgba {
    // Alpha defaults to 255 so colours written without it mean opaque, and the defaulted ==
    // compares all four channels.
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

// The colour a pixel stands for, whatever the picture's format; alpha from the plane or 255.
Rgba PixelAt(const TIEBitmap& b, int x, int y) {
    const std::uint8_t* row = b.Scanline(y);
    Rgba c;
    switch (b.PixelFormat()) {
        // ie1g packs eight pixels per byte with the leftmost in the top bit: x = 10 reads bit 5 of
        // byte 1, and a set bit is white.
        case ie1g: c.r = c.g = c.b = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0; break;
        case ie8g: c.r = c.g = c.b = row[x]; break;
        case ie8p: {
            const RGB p = b.Palette()[row[x]];
            c.r = p.r; c.g = p.g; c.b = p.b;
            break;
        }
        // ie24RGB stores blue, green, red in that order.
        case ie24RGB: c.b = row[3 * x]; c.g = row[3 * x + 1]; c.r = row[3 * x + 2]; break;
        default: ADD_FAILURE() << "unexpected pixel format " << int(b.PixelFormat()); break;
    }
    // A picture without an alpha plane counts as fully opaque.
    if (const TIEBitmap* a = b.AlphaPlaneIfAny()) c.a = a->Scanline(y)[x];
    return c;
}

// Every pixel of `actual` equals `expected`; reports the first difference.
::testing::AssertionResult SamePixels(const TIEBitmap& expected, const TIEBitmap& actual, bool compareAlpha = true) {
    // Returning an AssertionResult lets EXPECT_TRUE print the size mismatch or the first differing
    // pixel with both colours.
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
        return ::testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height() << ", expected "
                                             << expected.Width() << "x" << expected.Height();
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            Rgba e = PixelAt(expected, x, y), a = PixelAt(actual, x, y);
            // Forcing both alphas to 255 compares colour only, for codecs that drop or ignore
            // transparency.
            if (!compareAlpha) e.a = a.a = 255;
            if (!(e == a)) return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << a << ", expected " << e;
        }
    return ::testing::AssertionSuccess();
}

// Reads a reference rendering (PNG, via libpng) into a 24-bit picture with an alpha plane.
TIEBitmap LoadReference(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    TIEBitmap out;
    // libpng's simplified API; on failure the test is marked failed and an empty picture returned,
    // which SamePixels then reports as a size mismatch.
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path;
        return out;
    }
    // BGRA puts each pixel's first three bytes in the blue, green, red order of ie24RGB, so they
    // are copied straight in; row stride 0 means rows packed at width × 4 bytes.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path;
        return out;
    }
    out.Allocate(int(image.width), int(image.height), ie24RGB);
    // The alpha plane is always created, so a fully opaque reference still has one; its 255s match
    // the 255 PixelAt gives a picture without a plane.
    TIEBitmap& alpha = out.AlphaPlane();
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            const std::uint8_t* p = pixels.data() + (std::size_t(y) * image.width + x) * 4;
            std::memcpy(out.Scanline(y) + 3 * x, p, 3);
            alpha.Scanline(y)[x] = p[3];
        }
    return out;
}

// A small picture with distinct colours at every pixel.
TIEBitmap Pattern24(int w, int h, unsigned seed = 1) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.Scanline(y) + 3 * x;
            // Values wrap modulo 256; with seed 1, pixel (1, 0) is blue 38, green 8, red 120, and
            // a different seed shifts every channel.
            p[0] = std::uint8_t(x * 37 + y * 11 + seed);
            p[1] = std::uint8_t(x * 5 + y * 71 + 3 * seed);
            p[2] = std::uint8_t(x * 113 + y * 29 + 7 * seed);
        }
    return b;
}

void SetPixel(TIEBitmap& b, int x, int y, Rgba c) {
    // Assumes the 24-bit layout; alpha is written only if the picture already has a plane, so this
    // never adds one.
    std::uint8_t* p = b.Scanline(y) + 3 * x;
    p[0] = c.b; p[1] = c.g; p[2] = c.r;
    if (b.HasAlphaPlane()) b.AlphaPlane().SetPixel8(x, y, c.a);
}

// Runs the reader and expects it to refuse the data with the project's error type.
::testing::AssertionResult Refused(int ioType, const Bytes& data, int frameIndex = 0) {
    // Three outcomes: a picture read is a failure, EVellumorError a success, any other
    // std::exception a failure naming it; anything else propagates to gtest.
    try {
        TIEBitmap b = Read(ioType, data, frameIndex);
        return ::testing::AssertionFailure() << "read a " << b.Width() << "x" << b.Height() << " picture";
    } catch (const EVellumorError&) {
        return ::testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "threw a foreign exception: " << e.what();
    }
}

// Writes in place, so the two bytes must already exist.
void Put16LE(Bytes& b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// ---------------------------------------------------------------------------------------------
// Registry entries

TEST(MoreCodecsRegistry, TypesExtensionsAndFlags) {
    // One row per codec: its read and write extensions in registry order, whether it is lossless,
    // and its AlphaKind value.
    struct Row {
        int ioType;
        std::vector<std::string> readExts, writeExts;
        bool lossless;
        int alphaKind;
    };
    const std::vector<Row> rows = {
        {ioPCX, {"PCX"}, {"PCX"}, true, 0},
        {ioDCX, {"DCX"}, {"DCX"}, true, 0},
        {ioTGA, {"TGA", "TARGA", "VDA", "ICB", "VST", "PIX"}, {"TGA", "TARGA", "VDA", "ICB", "VST", "PIX", "WIN"}, true, 0},
        {ioWBMP, {"WBMP"}, {"WBMP"}, false, 0},
        {ioJP2, {"JP2"}, {"JP2"}, true, 0},
        {ioJ2K, {"J2K", "JPC", "J2C"}, {"J2K", "JPC", "J2C"}, true, 0},
        {ioPSD, {"PSD", "PSB"}, {"PSD", "PSB"}, true, 1},
        {ioPS, {}, {"PS", "EPS"}, true, 0},
        {ioPDF, {}, {"PDF", "PDFA", "EPDF"}, true, 0},
        {ioWEBP, {"WEBP"}, {}, false, 1},
        {ioHEIF, {"HEIC", "HEIF", "HEICS", "AVCS", "HEIFS", "AVIF"}, {}, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ioType);
        const TCodec& c = CodecOf(row.ioType);
        EXPECT_EQ(c.ReadExtensions, row.readExts);
        EXPECT_EQ(c.WriteExtensions, row.writeExts);
        EXPECT_EQ(c.Lossless, row.lossless);
        EXPECT_EQ(c.AlphaKind, row.alphaKind);
        // Each listed extension must lead back to this very codec object.
        for (const auto& ext : row.readExts) EXPECT_EQ(CodecForReadExtension(ext), &c) << ext;
        for (const auto& ext : row.writeExts) EXPECT_EQ(CodecForWriteExtension(ext), &c) << ext;
    }
    // WIN appears only among Targa's write extensions, so looking it up for reading finds nothing.
    EXPECT_EQ(CodecForReadExtension("WIN"), nullptr);  // Targa's WIN is a write-only name
    const TCodec& raw = CodecOf(ioRAW);
    EXPECT_EQ(raw.ReadExtensions.size(), 36u);
    // Mixed case such as dng and Nef must still find the raw codec, so extension lookup ignores
    // case.
    for (const char* ext : {"CRW", "CR2", "CR3", "dng", "Nef", "RAF", "ARW", "RW2", "IIQ", "SRW"})
        EXPECT_EQ(CodecForReadExtension(ext), &raw) << ext;
    // The raw codec has no write function.
    EXPECT_FALSE(raw.Write);
    // Read-only types count as readable pictures, write-only ones do not.
    for (const char* name : {"a.webp", "a.AVIF", "a.heic", "a.cr2", "a.dng", "a.psb", "a.j2c", "a.vst", "a.dcx"})
        EXPECT_TRUE(IsReadableImageFile(name, false)) << name;
    // EPS, PDF and WIN are write-only extensions, so such names do not count as readable pictures.
    for (const char* name : {"a.eps", "a.pdf", "a.win"}) EXPECT_FALSE(IsReadableImageFile(name, false)) << name;
}

TEST(MoreCodecsProgress, RowReadersReportRisingPercentagesOnTheCallingThread) {
    // 300 rows give the row-by-row readers many chances to report.
    const TIEBitmap pic = Pattern24(40, 300);
    for (int type : {ioPCX, ioDCX, ioTGA, ioPSD}) {
        SCOPED_TRACE(type);
        const Bytes file = Write(type, pic);
        std::vector<int> seen;
        const auto caller = std::this_thread::get_id();
        bool otherThread = false;
        TIOParams params;
        // The callback records every percentage and notes whether any call arrives on a thread
        // other than the one running the test.
        TCodecReadContext ctx{params, [&](int percent) {
                                  seen.push_back(percent);
                                  otherThread = otherThread || std::this_thread::get_id() != caller;
                              },
                              {}};
        TIEBitmap out;
        CodecOf(type).Read(file, out, ctx);
        ASSERT_FALSE(seen.empty());
        // Percentages may repeat but never fall, and the last one reported is 100.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(seen.back(), 100);
        EXPECT_FALSE(otherThread);
    }
}

// ---------------------------------------------------------------------------------------------
// PCX

TEST(PcxCodec, WritesEachFormatAndReadsItBack) {
    // ie1g as 1 bit, ie8p with 16 colours as 1 bit in 4 planes, with more as 8 bits, ie8g as 8 bits
    // with a gray palette, colour as 24 bits in 3 planes.
    struct Case {
        // The picture format, how many palette colours it uses, and the bits per pixel and plane
        // count the PCX header must state for it.
        TIEPixelFormat format;
        int colours;
        int bits, planes;
    };
    for (const Case& c : {Case{ie1g, 2, 1, 1}, Case{ie8p, 16, 1, 4}, Case{ie8p, 256, 8, 1}, Case{ie8g, 256, 8, 1},
                          Case{ie24RGB, 0, 8, 3}}) {
        SCOPED_TRACE(int(c.format) * 1000 + c.colours);
        const int w = 37, h = 5;  // odd width: padding of every row layout
        TIEBitmap pic(w, h, c.format);
        if (c.format == ie24RGB) {
            pic = Pattern24(w, h);
        } else {
            if (c.format == ie8p)
                for (int i = 0; i < 256; ++i)
                    pic.Palette()[i] = RGB{std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 3)};
            for (int y = 0; y < h; ++y) {
                std::uint8_t* row = pic.Scanline(y);
                if (c.format == ie1g) {
                    // ie1g rows are filled byte by byte, padding bits included; only the 37 real
                    // pixels are compared.
                    for (int i = 0; i < pic.RowLen(); ++i) row[i] = std::uint8_t(0x5A ^ (y * 0x33) ^ i);
                } else {
                    // Taking the index modulo `colours` keeps the 16-colour case within indices 0
                    // to 15, so the writer can choose the 4-plane form.
                    for (int x = 0; x < w; ++x) row[x] = std::uint8_t((x * 13 + y * 7) % c.colours);
                }
            }
        }
        const Bytes file = Write(ioPCX, pic);
        // The PCX header alone is 128 bytes.
        ASSERT_GE(file.size(), 128u);
        // Byte 0 is the manufacturer byte, 2 the encoding, 3 the bits per pixel, 65 the plane
        // count and 66–67 the bytes per plane line.
        EXPECT_EQ(file[0], 0x0A);
        EXPECT_EQ(file[2], 1);  // RLE
        EXPECT_EQ(file[3], c.bits);
        EXPECT_EQ(file[65], c.planes);
        const int bpl = file[66] | (file[67] << 8);
        // Bytes per line are rounded up to an even count: 37 pixels at 1 bit give (37 + 15) / 16 ×
        // 2 = 6, at 8 bits (296 + 15) / 16 × 2 = 38.
        EXPECT_EQ(bpl, ((w * c.bits + 15) / 16) * 2);
        const TIEBitmap back = Read(ioPCX, file);
        EXPECT_EQ(back.PixelFormat(), c.format == ie24RGB ? ie24RGB : c.format);
        EXPECT_TRUE(SamePixels(pic, back));
    }
}

TEST(PcxCodec, RunLengthEncodingOfATinyPicture) {
    // Two pixels: red (200, 0, 0) and (200, 0, 5). Lines of 2 bytes per plane: R = C8 C8 as a run of
    // two; G = 00 00 as a run; B = 00 05 as two literals.
    TIEBitmap pic(2, 1, ie24RGB);
    SetPixel(pic, 0, 0, {200, 0, 0});
    SetPixel(pic, 1, 0, {200, 0, 5});
    const Bytes file = Write(ioPCX, pic);
    // The pixel data starts right after the 128-byte header.
    const Bytes body(file.begin() + 128, file.end());
    // A run byte is 0xC0 plus the count, so 0xC2 repeats the following byte twice; 0x00 and 0x05
    // lie below 0xC0 and stand for themselves.
    EXPECT_EQ(body, (Bytes{0xC2, 0xC8, 0xC2, 0x00, 0x00, 0x05}));
}

TEST(PcxCodec, RunsMayContinueIntoTheNextLine) {
    // 8-bit gray 3 x 2 with bytes per line 4: one run of 8 covers both lines.
    Bytes file(128, 0);
    // Manufacturer byte, version 5, RLE and 8 bits; the rest of the header stays zero, so xmin and
    // ymin are 0.
    file[0] = 0x0A; file[1] = 5; file[2] = 1; file[3] = 8;
    // xmax 2 and ymax 1 are inclusive, giving 3 x 2; the fourth byte of each line is padding.
    Put16LE(file, 8, 2); Put16LE(file, 10, 1);
    file[65] = 1; Put16LE(file, 66, 4);
    // 0xC8 is a run of 8 copies of 0x40, filling both 4-byte lines at once.
    file.insert(file.end(), {0xC8, 0x40});
    const TIEBitmap b = Read(ioPCX, file);
    ASSERT_EQ(b.PixelFormat(), ie8g);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(b, x, y), (Rgba{0x40, 0x40, 0x40})) << x << "," << y;
}

TEST(PcxCodec, ReadsSamplePictures) {
    {
        const TIEBitmap b = Read(ioPCX, LoadFile(DataPath("pcx/odd_stride.pcx")));
        EXPECT_EQ(b.PixelFormat(), ie8p);
        EXPECT_TRUE(SamePixels(LoadReference(DataPath("pcx/odd_stride.ref.png")), b));
    }
    {
        const TIEBitmap b = Read(ioPCX, LoadFile(DataPath("pcx/p_4_planes.pcx")));
        EXPECT_EQ(b.PixelFormat(), ie8p);
        EXPECT_TRUE(SamePixels(LoadReference(DataPath("pcx/p_4_planes.ref.png")), b));
    }
    {
        // A signature in black ink: 447 x 144 (the window starts at 1, 1), paper white.
        const TIEBitmap b = Read(ioPCX, LoadFile(DataPath("pcx/pil184.pcx")));
        EXPECT_EQ(b.PixelFormat(), ie1g);
        // The width is xmax − xmin + 1, not xmax alone.
        EXPECT_EQ(b.Width(), 447);
        EXPECT_EQ(b.Height(), 144);
        // The corners are paper and read as white.
        EXPECT_EQ(PixelAt(b, 0, 0), (Rgba{255, 255, 255}));
        EXPECT_EQ(PixelAt(b, 446, 143), (Rgba{255, 255, 255}));
    }
}

TEST(MalformedPcx, HeadersThatLieAndShortDataAreRefused) {
    // A valid 24-bit 4 x 2 picture to mutate.
    const Bytes good = Write(ioPCX, Pattern24(4, 2));
    // The unmodified file must read, so each refusal below comes from its mutation alone.
    ASSERT_NO_THROW(Read(ioPCX, good));
    struct Mutation {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    // For the 4 x 2 picture xmax is 3 and ymax 1, so setting xmin or ymin to 10 puts the maximum
    // below it. With encoding 0 the 20 data bytes fall short of the 4 bytes × 3 planes × 2 lines =
    // 24 needed, and popping the last byte leaves the final packet short.
    const std::vector<Mutation> mutations = {
        {"manufacturer", [](Bytes& b) { b[0] = 0x0B; }},
        {"version", [](Bytes& b) { b[1] = 1; }},
        {"encoding", [](Bytes& b) { b[2] = 2; }},
        {"bits per pixel", [](Bytes& b) { b[3] = 3; }},
        {"planes for 8 bits", [](Bytes& b) { b[65] = 2; }},
        {"planes for 4 bits", [](Bytes& b) { b[3] = 4; b[65] = 3; }},
        {"xmax below xmin", [](Bytes& b) { Put16LE(b, 4, 10); }},
        {"ymax below ymin", [](Bytes& b) { Put16LE(b, 6, 10); }},
        {"bytes per line below the width", [](Bytes& b) { Put16LE(b, 66, 3); }},
        {"height beyond the data", [](Bytes& b) { Put16LE(b, 10, 5000); }},
        {"more pixels than allowed", [](Bytes& b) { Put16LE(b, 8, 65535); Put16LE(b, 10, 65535); Put16LE(b, 66, 65535); }},
        {"no data", [](Bytes& b) { b.resize(128); }},
        {"data cut in a run", [](Bytes& b) { b.pop_back(); }},
        {"header cut", [](Bytes& b) { b.resize(100); }},
        {"uncompressed data short", [](Bytes& b) { b[2] = 0; b.resize(128 + 20); }},
    };
    for (const Mutation& m : mutations) {
        Bytes bad = good;
        m.apply(bad);
        EXPECT_TRUE(Refused(ioPCX, bad)) << m.what;
    }
    // Sample files that must be refused as well, and the empty input.
    EXPECT_TRUE(Refused(ioPCX, LoadFile(DataPath("pcx/01r_00.pcx"))));
    EXPECT_TRUE(Refused(ioPCX, LoadFile(DataPath("pcx/ossfuzz-4836216264589312.pcx"))));
    EXPECT_TRUE(Refused(ioPCX, Bytes{}));
}

// ---------------------------------------------------------------------------------------------
// DCX

Bytes MakeDcx(const std::vector<Bytes>& pages) {
    // The four bytes are the DCX signature the reader checks; the offset table follows them.
    Bytes file = {0xB1, 0x68, 0xDE, 0x3A};
    // The table has one 32-bit entry per page plus a zero end mark, so the first page starts at 4
    // + 4 × (pages + 1): 20 for three pages.
    std::uint32_t offset = std::uint32_t(4 + 4 * (pages.size() + 1));
    for (const Bytes& p : pages) {
        // Offsets are stored little-endian.
        for (int i = 0; i < 4; ++i) file.push_back(std::uint8_t(offset >> (8 * i)));
        offset += std::uint32_t(p.size());
    }
    file.insert(file.end(), 4, 0);
    for (const Bytes& p : pages) file.insert(file.end(), p.begin(), p.end());
    return file;
}

TEST(DcxCodec, SelectsThePageByFrameIndex) {
    // Three pages of different sizes and formats, the 8-bit one with its palette at the page's end.
    TIEBitmap gray(5, 3, ie8g);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) gray.Scanline(y)[x] = std::uint8_t(40 * x + y);
    TIEBitmap pal(6, 2, ie8p);
    for (int i = 0; i < 256; ++i) pal.Palette()[i] = RGB{std::uint8_t(i), std::uint8_t(i ^ 0x55), 9};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) pal.Scanline(y)[x] = std::uint8_t(100 + x * 20 + y);
    // The pages differ in size and format, so reading the wrong page shows up as a size or pixel
    // mismatch.
    const std::vector<TIEBitmap> pages = {Pattern24(3, 4, 1), gray, pal};
    std::vector<Bytes> files;
    for (const auto& p : pages) files.push_back(Write(ioPCX, p));
    const Bytes dcx = MakeDcx(files);
    for (int i = 0; i < 3; ++i) {
        int count = 0;
        const TIEBitmap b = Read(ioDCX, dcx, i, &count);
        // The reader reports the number of pages in ImageCount whichever page was asked for.
        EXPECT_EQ(count, 3);
        EXPECT_TRUE(SamePixels(pages[i], b)) << "page " << i;
    }
    // Page indices outside 0 to 2 are refused, not clamped.
    EXPECT_TRUE(Refused(ioDCX, dcx, 3));
    EXPECT_TRUE(Refused(ioDCX, dcx, -1));
}

TEST(DcxCodec, WritesOnePageWithTheFullOffsetTable) {
    const TIEBitmap pic = Pattern24(7, 3);
    const Bytes dcx = Write(ioDCX, pic);
    // The writer reserves a table reaching byte 4100, that is 4 + 1024 × 4, before the page.
    ASSERT_GT(dcx.size(), 4100u);
    // The first offset is 0x1004 = 4100 little-endian, followed at once by the zero end mark.
    EXPECT_EQ(Bytes(dcx.begin(), dcx.begin() + 12), (Bytes{0xB1, 0x68, 0xDE, 0x3A, 0x04, 0x10, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dcx[4100], 0x0A);  // the PCX page starts right after the table
    int count = 0;
    EXPECT_TRUE(SamePixels(pic, Read(ioDCX, dcx, 0, &count)));
    EXPECT_EQ(count, 1);
}

TEST(DcxCodec, ReadsSampleFile) {
    int count = 0;
    const TIEBitmap b = Read(ioDCX, LoadFile(DataPath("dcx/hopper.dcx")), 0, &count);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(SamePixels(LoadReference(DataPath("dcx/hopper.ref.png")), b));
}

TEST(MalformedDcx, BrokenTablesAreRefused) {
    const Bytes page = Write(ioPCX, Pattern24(2, 2));
    const Bytes good = MakeDcx({page});
    Bytes badMagic = good;
    badMagic[3] = 0x3B;
    Bytes offsetPastEnd = good;
    // 0xFFFF as the page offset lies far past the end of this small file.
    offsetPastEnd[4] = 0xFF; offsetPastEnd[5] = 0xFF;
    Bytes offsetIntoMagic = good;
    // Offset 2 points inside the signature.
    offsetIntoMagic[4] = 2; offsetIntoMagic[5] = 0;
    // The table ends at once, so there are no pages.
    Bytes noPages = {0xB1, 0x68, 0xDE, 0x3A, 0, 0, 0, 0};
    Bytes brokenPage = good;
    brokenPage[12] = 0x00;  // the page's PCX manufacturer byte
    for (const Bytes* b : {&badMagic, &offsetPastEnd, &offsetIntoMagic, &noPages, &brokenPage})
        EXPECT_TRUE(Refused(ioDCX, *b));
}

// ---------------------------------------------------------------------------------------------
// Targa

// Builds a Targa file of a logical picture given top row first, left to right, in any origin,
// raw or RLE (RLE as raw packets of at most two pixels so packets run across rows).
struct TgaLayout {
    // As the cases below use them: 1 colour-mapped, 2 true colour, 3 gray.
    int type = 2;   // 1, 2, 3 (+8 for RLE)
    int depth = 24; // bits per pixel
    // Written into the low four bits of the descriptor byte.
    int alphaBits = 0;
    // top puts the first stored row at the top; right stores each row right to left.
    bool top = true, right = false;
    // Bits per colour-map entry.
    int mapDepth = 0;
    std::vector<Bytes> map = {};  // colour-map entries in file layout
};

Bytes MakeTga(const TgaLayout& s, int w, int h, const std::vector<Bytes>& pixelsTopDown) {
    Bytes f(18, 0);
    f[0] = 3;  // an identification field that must be skipped
    // The colour-map type is 1 only when entries are given.
    f[1] = s.map.empty() ? 0 : 1;
    f[2] = std::uint8_t(s.type);
    // The map length sits at 5; the first-entry index at 3 stays 0.
    Put16LE(f, 5, unsigned(s.map.size()));
    f[7] = std::uint8_t(s.mapDepth);
    Put16LE(f, 12, unsigned(w));
    Put16LE(f, 14, unsigned(h));
    f[16] = std::uint8_t(s.depth);
    // Descriptor byte: alpha bits in the low four bits, 0x20 for a top origin and 0x10 for a right
    // origin.
    f[17] = std::uint8_t(s.alphaBits | (s.top ? 0x20 : 0) | (s.right ? 0x10 : 0));
    f.insert(f.end(), {'i', 'd', '!'});
    for (const Bytes& e : s.map) f.insert(f.end(), e.begin(), e.end());
    std::vector<Bytes> order;
    for (int r = 0; r < h; ++r) {
        // Bottom-origin files store the last logical row first; right-origin files reverse each
        // row.
        const int y = s.top ? r : h - 1 - r;
        for (int i = 0; i < w; ++i) order.push_back(pixelsTopDown[std::size_t(y) * w + (s.right ? w - 1 - i : i)]);
    }
    // Packets run over the flattened order, so with three distinct pixels per row the second
    // two-pixel packet takes the last pixel of one row and the first of the next.
    if (s.type & 8) {
        for (std::size_t i = 0; i < order.size();) {
            if (i + 1 < order.size() && order[i] == order[i + 1]) {
                // A run header has the top bit set and the count less one below it, so 0x81 is two
                // copies of the next pixel; raw headers hold count − 1 with the top bit clear.
                f.push_back(0x81);  // run of two
                f.insert(f.end(), order[i].begin(), order[i].end());
                i += 2;
            } else {
                const std::size_t n = std::min<std::size_t>(2, order.size() - i);
                f.push_back(std::uint8_t(n - 1));
                for (std::size_t k = 0; k < n; ++k) f.insert(f.end(), order[i + k].begin(), order[i + k].end());
                i += n;
            }
        }
    } else {
        for (const Bytes& p : order) f.insert(f.end(), p.begin(), p.end());
    }
    return f;
}

TEST(TgaCodec, AllFourOriginsRawAndRle) {
    // 3 x 2 logical picture; the file stores it in each origin, and every read gives it back.
    const std::vector<Rgba> logical = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90},
                                       {100, 110, 120}, {130, 140, 150}, {160, 170, 180}};
    std::vector<Bytes> pixels;
    // Targa stores true colour as blue, green, red.
    for (const Rgba& c : logical) pixels.push_back({c.b, c.g, c.r});
    for (int type : {2, 10})
        for (bool top : {false, true})
            for (bool right : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "type " << type << " top " << top << " right " << right);
                // Fields in order: type, depth, alpha bits, top, right.
                const TIEBitmap b = Read(ioTGA, MakeTga({type, 24, 0, top, right}, 3, 2, pixels));
                ASSERT_EQ(b.PixelFormat(), ie24RGB);
                EXPECT_FALSE(b.HasAlphaPlane());
                // Pixel i of the logical list lies at (i % 3, i / 3).
                for (int i = 0; i < 6; ++i) EXPECT_EQ(PixelAt(b, i % 3, i / 3), logical[i]) << i;
            }
}

TEST(TgaCodec, PixelDepthsAndColourMaps) {
    struct Case {
        const char* what;
        TgaLayout layout;
        std::vector<Bytes> pixels;  // 2 x 1
        TIEPixelFormat format;
        bool alpha;
        std::vector<Rgba> expected;
    };
    // Traced cases: 15-bit 0x7FE0 has red 31, green 31, blue 0, giving yellow, and 0x001F is pure
    // blue. With one attribute bit, the top bit of 0x801F gives alpha 255 and 0x7C00 gives red
    // with alpha 0. Without attribute alpha, 0x4210 holds 16 in every channel, which scales to
    // 132. At 32 bits with alpha bits 0, the fourth bytes count as alpha only when some are
    // nonzero. The 16-bit index 0x0107 = 263 lies beyond the two-entry map and reads as black.
    const std::vector<Case> cases = {
        {"gray 8", {3, 8, 0, true, false}, {{0}, {200}}, ie8g, false, {{0, 0, 0}, {200, 200, 200}}},
        {"gray and alpha 16", {11, 16, 8, false, false}, {{90, 0}, {91, 128}}, ie8g, true,
         {{90, 90, 90, 0}, {91, 91, 91, 128}}},
        {"15 bits", {2, 15, 0, true, false}, {{0x1F, 0x00}, {0xE0, 0x7F}}, ie24RGB, false,
         {{0, 0, 255}, {255, 255, 0}}},
        {"16 bits with attribute alpha", {10, 16, 1, true, false}, {{0x1F, 0x80}, {0x00, 0x7C}}, ie24RGB, true,
         {{0, 0, 255, 255}, {255, 0, 0, 0}}},
        {"16 bits, attribute not alpha", {2, 16, 0, true, false}, {{0x10, 0x42}, {0x00, 0x7C}}, ie24RGB, false,
         {{132, 132, 132}, {255, 0, 0}}},
        {"32 bits", {2, 32, 8, true, false}, {{1, 2, 3, 4}, {5, 6, 7, 255}}, ie24RGB, true,
         {{3, 2, 1, 4}, {7, 6, 5, 255}}},
        {"32 bits, zero alpha field but alpha present", {2, 32, 0, true, false}, {{1, 2, 3, 0}, {5, 6, 7, 9}},
         ie24RGB, true, {{3, 2, 1, 0}, {7, 6, 5, 9}}},
        {"32 bits, zero alpha field and zero bytes", {2, 32, 0, true, false}, {{1, 2, 3, 0}, {5, 6, 7, 0}},
         ie24RGB, false, {{3, 2, 1}, {7, 6, 5}}},
        {"colour map of 24 bits", {9, 8, 0, true, false, 24, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}, {{2}, {0}},
         ie8p, false, {{9, 8, 7}, {3, 2, 1}}},
        {"colour map of 32 bits with alpha", {1, 8, 8, true, false, 32, {{1, 2, 3, 50}, {4, 5, 6, 255}}},
         {{0}, {1}}, ie24RGB, true, {{3, 2, 1, 50}, {6, 5, 4, 255}}},
        {"16-bit indices", {1, 16, 0, true, false, 24, {{1, 2, 3}, {4, 5, 6}}}, {{1, 0}, {7, 1}}, ie24RGB, false,
         {{6, 5, 4}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TIEBitmap b = Read(ioTGA, MakeTga(c.layout, 2, 1, c.pixels));
        EXPECT_EQ(b.PixelFormat(), c.format);
        // An alpha plane must exist exactly when the case expects transparency.
        EXPECT_EQ(b.HasAlphaPlane(), c.alpha);
        for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(b, x, 0), c.expected[x]) << x;
    }
}

TEST(TgaCodec, ReadsSampleFilesInEveryModeOriginAndEncoding) {
    // Each mode has four files, top-left or bottom-left origin, raw or RLE, all holding the same
    // picture.
    for (const char* mode : {"l", "la", "p", "rgb", "rgba"}) {
        SCOPED_TRACE(mode);
        const std::string base = std::string("tga/200x32_") + mode + "_";
        const TIEBitmap first = Read(ioTGA, LoadFile(DataPath(base + "tl_raw.tga")));
        for (const char* variant : {"tl_rle", "bl_raw", "bl_rle"})
            EXPECT_TRUE(SamePixels(first, Read(ioTGA, LoadFile(DataPath(base + variant + ".tga"))))) << variant;
        // Gray-and-alpha is not compared with a reference here; it is checked against the gray
        // file below.
        if (std::string(mode) != "la") {
            EXPECT_TRUE(SamePixels(LoadReference(DataPath(std::string("tga/200x32_") + mode + ".ref.png")), first));
        }
    }
    // The gray-and-alpha file holds the gray picture plus transparency.
    const TIEBitmap gray = Read(ioTGA, LoadFile(DataPath("tga/200x32_l_tl_raw.tga")));
    const TIEBitmap grayAlpha = Read(ioTGA, LoadFile(DataPath("tga/200x32_la_tl_raw.tga")));
    EXPECT_TRUE(grayAlpha.HasAlphaPlane());
    // Colour only: the gray values match the plain gray file, and the alpha plane is extra.
    EXPECT_TRUE(SamePixels(gray, grayAlpha, false));
}

TEST(TgaCodec, ReadsRightToLeftSampleAndRowCrossingPackets) {
    // Pixel (90, 90) of the top-right variant lies in the black quarter of the mirrored picture.
    const TIEBitmap b = Read(ioTGA, LoadFile(DataPath("tga/rgb32rle_top_right.tga")));
    const Rgba c = PixelAt(b, 90, 90);
    // Only the colour is compared; rebuilding the Rgba sets alpha back to 255.
    EXPECT_EQ((Rgba{c.r, c.g, c.b}), (Rgba{0, 0, 0}));
    // One raw packet of three pixels covers the bottom row and half the top row.
    const TIEBitmap cross = Read(ioTGA, LoadFile(DataPath("tga/cross_scan_line.tga")));
    EXPECT_EQ(PixelAt(cross, 0, 0), (Rgba{255, 255, 255}));
    EXPECT_EQ(PixelAt(cross, 1, 0), (Rgba{0, 0, 0}));
    EXPECT_EQ(PixelAt(cross, 0, 1), (Rgba{0, 0, 0}));
    EXPECT_EQ(PixelAt(cross, 1, 1), (Rgba{255, 255, 255}));
    // An identification field of 6 bytes before the pixels.
    EXPECT_EQ(Read(ioTGA, LoadFile(DataPath("tga/tga_id_field.tga"))).Width(), 100);
}

TEST(TgaCodec, WritesUncompressed24BitBottomUp) {
    TIEBitmap pic = Pattern24(5, 3);
    pic.AlphaPlane().Fill(0);  // colour only: the plane is not stored
    const Bytes file = Write(ioTGA, pic);
    // 18 header bytes, 5 × 3 × 3 pixel bytes and a 26-byte footer of two 4-byte offsets plus the
    // 18-byte signature.
    ASSERT_EQ(file.size(), 18u + 5 * 3 * 3 + 26);
    // Type 2, no colour map, width 5, height 3, 24 bits, and descriptor 0: bottom-left origin with
    // no alpha bits.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18),
              (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 24, 0}));
    // Stored pixels are blue, green, red like ie24RGB, so the bottom row compares byte for byte.
    EXPECT_EQ(0, std::memcmp(file.data() + 18, pic.Scanline(2), 15));  // bottom row first
    // The signature is 17 characters plus a terminating zero, which is where the std::string built
    // from it stops.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + file.size() - 18), "TRUEVISION-XFILE.");
    const TIEBitmap back = Read(ioTGA, file);
    EXPECT_FALSE(back.HasAlphaPlane());
    EXPECT_TRUE(SamePixels(pic, back, false));
    // Other formats are written as their colours.
    TIEBitmap gray(3, 2, ie8g);
    gray.Fill(77);
    // A gray picture is written as its colours and reads back with the same values.
    EXPECT_TRUE(SamePixels(gray, Read(ioTGA, Write(ioTGA, gray))));
}

TEST(MalformedTga, HeadersThatLieAndShortDataAreRefused) {
    std::vector<Bytes> px(6, Bytes{1, 2, 3});
    // A valid 3 x 2 file in each of the raw, RLE and colour-mapped forms serves as a base for the
    // mutations.
    const Bytes raw = MakeTga({2, 24, 0, true, false}, 3, 2, px);
    const Bytes rle = MakeTga({10, 24, 0, true, false}, 3, 2, px);
    const Bytes mapped = MakeTga({1, 8, 0, true, false, 24, {{1, 2, 3}}}, 3, 2, std::vector<Bytes>(6, Bytes{0}));
    ASSERT_NO_THROW(Read(ioTGA, raw));
    ASSERT_NO_THROW(Read(ioTGA, rle));
    // The bases must read, so each refusal below comes from its mutation.
    ASSERT_NO_THROW(Read(ioTGA, mapped));
    struct Mutation {
        const char* what;
        const Bytes* base;
        std::function<void(Bytes&)> apply;
    };
    // Header offsets: 1 colour-map type, 2 image type, 5 map length, 7 map entry depth, 12 width,
    // 14 height, 16 depth, 17 descriptor. A height of 3 asks for 9 pixels where 6 are stored, the
    // descriptor bit 0x40 asks for interleaved rows, and 65535 × 65535 is over four billion
    // pixels.
    const std::vector<Mutation> mutations = {
        {"colour map type 2", &raw, [](Bytes& b) { b[1] = 2; }},
        {"image type 0", &raw, [](Bytes& b) { b[2] = 0; }},
        {"image type 4", &raw, [](Bytes& b) { b[2] = 4; }},
        {"true colour depth 12", &raw, [](Bytes& b) { b[16] = 12; }},
        {"gray depth 24", &raw, [](Bytes& b) { b[2] = 3; }},
        {"colour-mapped without a map", &raw, [](Bytes& b) { b[2] = 1; b[16] = 8; }},
        {"map entry depth 8", &mapped, [](Bytes& b) { b[7] = 8; }},
        {"map longer than the file", &mapped, [](Bytes& b) { Put16LE(b, 5, 60000); }},
        {"zero width", &raw, [](Bytes& b) { Put16LE(b, 12, 0); }},
        {"zero height", &raw, [](Bytes& b) { Put16LE(b, 14, 0); }},
        {"interleaved rows", &raw, [](Bytes& b) { b[17] |= 0x40; }},
        {"alpha bits 9", &raw, [](Bytes& b) { b[17] |= 9; }},
        {"height beyond the data", &raw, [](Bytes& b) { Put16LE(b, 14, 3); }},
        {"more pixels than allowed", &rle, [](Bytes& b) { Put16LE(b, 12, 65535); Put16LE(b, 14, 65535); }},
        {"raw data short", &raw, [](Bytes& b) { b.pop_back(); }},
        {"packet cut", &rle, [](Bytes& b) { b.pop_back(); }},
        {"packets run out", &rle, [](Bytes& b) { Put16LE(b, 14, 3); }},
        {"header cut", &raw, [](Bytes& b) { b.resize(17); }},
    };
    for (const Mutation& m : mutations) {
        Bytes bad = *m.base;
        m.apply(bad);
        EXPECT_TRUE(Refused(ioTGA, bad)) << m.what;
    }
    // Sample files that must be refused as well.
    EXPECT_TRUE(Refused(ioTGA, LoadFile(DataPath("tga/cross_scan_line_truncated.tga"))));
    EXPECT_TRUE(Refused(ioTGA, LoadFile(DataPath("tga/p_8.tga"))));
}

// ---------------------------------------------------------------------------------------------
// WBMP

TEST(WbmpCodec, BlackAndWhiteRoundTripAndHeader) {
    // 200 pixels need 25 bytes a row and every byte is set, so no padding bits are involved.
    TIEBitmap pic(200, 3, ie1g);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < pic.RowLen(); ++i) pic.Scanline(y)[i] = std::uint8_t(i * 29 + y * 101);
    const Bytes file = Write(ioWBMP, pic);
    // Type 0, fixed header 0, width 200 as two bytes (1, 72), height 3, then 25 bytes a row.
    ASSERT_EQ(file.size(), 5u + 3 * 25);
    // Width 200 as a multi-byte integer: 0x81 carries 1 with the continue bit set, and 1 × 128 +
    // 0x48 = 200.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), (Bytes{0, 0, 0x81, 0x48, 3}));
    const TIEBitmap back = Read(ioWBMP, file);
    EXPECT_EQ(back.PixelFormat(), ie1g);
    EXPECT_TRUE(SamePixels(pic, back));
}

TEST(WbmpCodec, ColourPicturesAreThresholded) {
    TIEBitmap pic(4, 1, ie24RGB);
    SetPixel(pic, 0, 0, {0, 0, 0});
    SetPixel(pic, 1, 0, {255, 255, 255});
    SetPixel(pic, 2, 0, {30, 40, 20});
    SetPixel(pic, 3, 0, {250, 240, 230});
    const TIEBitmap back = Read(ioWBMP, Write(ioWBMP, pic));
    // Dark colours become black and light ones white.
    const std::vector<Rgba> expected = {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(back, x, 0), expected[x]) << x;
}

TEST(MalformedWbmp, BadHeadersAndShortDataAreRefused) {
    // Multi-byte integers keep the top bit set on every byte but the last: the width with five
    // 0x81 bytes before the final 1, and 0xBF 0xFF 0x7F giving 63 × 16384 + 127 × 128 + 127 =
    // 1048575 for both width and height. A 16 x 2 picture needs 2 bytes a row, 4 in all, where
    // only 3 are given.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"type 1", {1, 0, 8, 1, 0xFF}},
        {"extension headers", {0, 0x80, 8, 1, 0xFF}},
        {"zero width", {0, 0, 0, 1}},
        {"zero height", {0, 0, 8, 0}},
        {"integer without end", {0, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 1, 0}},
        {"too many pixels", {0, 0, 0xBF, 0xFF, 0x7F, 0xBF, 0xFF, 0x7F}},
        {"data short", {0, 0, 16, 2, 0xFF, 0xFF, 0xFF}},
        {"empty", {}},
    };
    for (const auto& [what, data] : cases) EXPECT_TRUE(Refused(ioWBMP, data)) << what;
    // With the fourth data byte the same header reads, so the shortfall alone caused the refusal
    // above.
    EXPECT_NO_THROW(Read(ioWBMP, Bytes{0, 0, 16, 2, 0xFF, 0xFF, 0xFF, 0xFF}));
}


// ---------------------------------------------------------------------------------------------
// PSD

void PutBE16(Bytes& b, unsigned v) {
    // Appends big-endian, as PSD stores its numbers.
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
void PutBE32(Bytes& b, std::uint32_t v) {
    PutBE16(b, v >> 16);
    PutBE16(b, v & 0xFFFF);
}
std::uint32_t GetBE(const Bytes& b, std::size_t& at, int n) {
    // Throws on reading past the end, so ParseLayers fails on a short file instead of reading
    // beyond it; `at` advances past the bytes read.
    if (at + std::size_t(n) > b.size()) throw std::runtime_error("parse past the end");
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[at++];
    return v;
}

// A document made in the test: raw or RLE channel planes, each `height` rows of `rowBytes`.
struct PsdLayout {
    // 1 for a plain document, 2 for the large-document variant.
    int version = 1;
    int channels = 3;
    int width = 2, height = 1;
    int depth = 8;
    // The cases use 0 bitmap, 1 gray, 2 indexed, 3 RGB, 4 CMYK and 8 duotone.
    int mode = 3;
    Bytes colourData = {};
    Bytes resources = {};
    // A nonzero count writes a layer info block holding only this signed count; zero leaves the
    // section empty.
    int layerCount = 0;  // 0: empty layer section
    int compression = 0;
    // One plane per channel, each `height` rows of the row size MakePsd derives from width and
    // depth.
    std::vector<Bytes> planes = {};
};

// Literal packets only, except rows of one repeated byte, which become runs.
Bytes TestPackBits(const Bytes& row) {
    Bytes out;
    // A row of one repeated byte, 2 to 128 long, becomes a single run headed by 1 − n as a signed
    // byte, so 3 bytes give 0xFE, followed by the value.
    if (row.size() >= 2 && row.size() <= 128 && std::all_of(row.begin(), row.end(), [&](auto v) { return v == row[0]; })) {
        out.push_back(std::uint8_t(1 - int(row.size())));
        out.push_back(row[0]);
        return out;
    }
    // Everything else is cut into literal packets of at most 128 bytes, each headed by its length
    // less one.
    for (std::size_t i = 0; i < row.size(); i += 128) {
        const std::size_t n = std::min<std::size_t>(128, row.size() - i);
        out.push_back(std::uint8_t(n - 1));
        out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(i + n));
    }
    return out;
}

Bytes MakePsd(const PsdLayout& s) {
    Bytes f = {'8', 'B', 'P', 'S'};
    PutBE16(f, unsigned(s.version));
    // Six reserved zero bytes follow the version.
    f.insert(f.end(), 6, 0);
    PutBE16(f, unsigned(s.channels));
    // Height comes before width.
    PutBE32(f, std::uint32_t(s.height));
    PutBE32(f, std::uint32_t(s.width));
    PutBE16(f, unsigned(s.depth));
    PutBE16(f, unsigned(s.mode));
    PutBE32(f, std::uint32_t(s.colourData.size()));
    f.insert(f.end(), s.colourData.begin(), s.colourData.end());
    PutBE32(f, std::uint32_t(s.resources.size()));
    f.insert(f.end(), s.resources.begin(), s.resources.end());
    Bytes layers;
    // Layer info length 2, the count, then a zero-length global mask block.
    if (s.layerCount) {
        // A layer info block holding just the count (the records themselves do not matter here).
        PutBE32(layers, 2);
        PutBE16(layers, std::uint16_t(std::int16_t(s.layerCount)));
        PutBE32(layers, 0);
    }
    // The large variant's section length takes eight bytes: a zero high word, then the 32-bit
    // length.
    if (s.version == 2) PutBE32(f, 0);
    PutBE32(f, std::uint32_t(layers.size()));
    f.insert(f.end(), layers.begin(), layers.end());
    PutBE16(f, unsigned(s.compression));
    // Bitmap rows hold eight pixels a byte; other depths take whole bytes per sample, two for 16
    // bits.
    const std::size_t rowBytes = s.depth == 1 ? std::size_t(s.width + 7) / 8 : std::size_t(s.width) * s.depth / 8;
    if (s.compression == 0) {
        for (const Bytes& p : s.planes) f.insert(f.end(), p.begin(), p.end());
    } else {
        // For RLE, the byte counts of every row of every plane come first, 2 bytes each or 4 in
        // the large variant, then all packed rows in the same order.
        Bytes counts, rows;
        for (const Bytes& p : s.planes)
            for (int y = 0; y < s.height; ++y) {
                const Bytes packed = TestPackBits(Bytes(p.begin() + std::ptrdiff_t(y * rowBytes), p.begin() + std::ptrdiff_t((y + 1) * rowBytes)));
                if (s.version == 2) PutBE32(counts, std::uint32_t(packed.size()));
                else PutBE16(counts, unsigned(packed.size()));
                rows.insert(rows.end(), packed.begin(), packed.end());
            }
        f.insert(f.end(), counts.begin(), counts.end());
        f.insert(f.end(), rows.begin(), rows.end());
    }
    return f;
}

TEST(PsdCodec, ReadsEachColourModeAndDepth) {
    // Indexed colour data is 768 bytes: 256 reds, then 256 greens, then 256 blues, so index 9
    // gives (9, 246, 7).
    Bytes indexedColours(768, 0);
    for (int i = 0; i < 256; ++i) {
        indexedColours[i] = std::uint8_t(i);            // red
        indexedColours[256 + i] = std::uint8_t(255 - i); // green
        indexedColours[512 + i] = 7;                    // blue
    }
    // Transparency index 9 in the resources.
    Bytes transparentIndex = {'8', 'B', 'I', 'M', 0x04, 0x17, 0, 0, 0, 0, 0, 2, 0, 9};
    struct Case {
        const char* what;
        PsdLayout layout;
        TIEPixelFormat format;
        std::vector<Rgba> expected;  // 3 x 1
    };
    // Traced cases: with a negative layer count the fourth RGB channel becomes alpha, with a
    // positive one it is ignored. 16-bit samples come out as their high byte here, 0x1234 giving
    // 18. Bitmap 0xA0 is the bits 1, 0, 1, and 1 is black. CMYK stores 255 minus ink: cyan 0 gives
    // (0, 255, 255), and cyan 128 with black 128 gives red 128 × 128 / 255 ≈ 64. In the large
    // variant the first plane {9, 9, 9} is packed as one run.
    const std::vector<Case> cases = {
        {"rgb 8", {.channels = 3, .width = 3, .planes = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}, ie24RGB,
         {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}}},
        {"rgb 8 with an alpha channel and a negative layer count",
         {.channels = 4, .width = 3, .layerCount = -1, .planes = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 128, 255}}},
         ie24RGB, {{1, 4, 7, 0}, {2, 5, 8, 128}, {3, 6, 9, 255}}},
        {"rgb 8 with an extra channel that is not transparency",
         {.channels = 4, .width = 3, .layerCount = 1, .planes = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 128, 255}}},
         ie24RGB, {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}}},
        {"rgb 16",
         {.channels = 3, .width = 3, .depth = 16,
          .planes = {{0, 0, 0xFF, 0xFF, 0x80, 0x00}, {0x7F, 0x7F, 0x80, 0x80, 0x01, 0x00}, {0, 0x80, 0x12, 0x34, 0xFE, 0xFF}}},
         ie24RGB, {{0, 127, 0}, {255, 128, 18}, {128, 1, 254}}},
        {"gray 8 RLE", {.channels = 1, .width = 3, .mode = 1, .compression = 1, .planes = {{0, 100, 255}}}, ie8g,
         {{0, 0, 0}, {100, 100, 100}, {255, 255, 255}}},
        {"gray 16", {.channels = 1, .width = 3, .depth = 16, .mode = 1, .planes = {{0x12, 0x00, 0xAB, 0xCD, 0xFF, 0xFF}}},
         ie8g, {{18, 18, 18}, {171, 171, 171}, {255, 255, 255}}},
        {"duotone as gray", {.channels = 1, .width = 3, .mode = 8, .colourData = Bytes(20, 0), .planes = {{5, 6, 7}}},
         ie8g, {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}},
        {"indexed", {.channels = 1, .width = 3, .mode = 2, .colourData = indexedColours, .planes = {{0, 9, 200}}}, ie8p,
         {{0, 255, 7}, {9, 246, 7}, {200, 55, 7}}},
        {"indexed with a transparent index",
         {.channels = 1, .width = 3, .mode = 2, .colourData = indexedColours, .resources = transparentIndex,
          .planes = {{0, 9, 200}}},
         ie8p, {{0, 255, 7, 255}, {9, 246, 7, 0}, {200, 55, 7, 255}}},
        {"bitmap, 1 is black", {.channels = 1, .width = 3, .depth = 1, .mode = 0, .planes = {{0xA0}}}, ie1g,
         {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}},
        {"cmyk, stored as 255 minus ink",
         {.channels = 4, .width = 3, .mode = 4, .planes = {{255, 0, 128}, {255, 255, 255}, {255, 255, 255}, {255, 255, 128}}},
         ie24RGB, {{255, 255, 255}, {0, 255, 255}, {64, 128, 128}}},
        {"large-document variant, RLE", {.version = 2, .channels = 3, .width = 3, .compression = 1,
                                         .planes = {{9, 9, 9}, {1, 2, 3}, {200, 201, 202}}},
         ie24RGB, {{9, 1, 200}, {9, 2, 201}, {9, 3, 202}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = 0;
        const TIEBitmap b = Read(ioPSD, MakePsd(c.layout), 0, &count);
        // A document without layers reports one image.
        EXPECT_EQ(count, 1);
        EXPECT_EQ(b.PixelFormat(), c.format);
        // An alpha plane is expected exactly when some expected pixel is not fully opaque.
        const bool expectAlpha = std::any_of(c.expected.begin(), c.expected.end(), [](const Rgba& p) { return p.a != 255; });
        EXPECT_EQ(b.HasAlphaPlane(), expectAlpha);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(b, x, 0), c.expected[x]) << x;
    }
}

TEST(PsdCodec, ReadsSampleFiles) {
    for (const char* name : {"rgba", "negative_top_left_layer", "negative_layer_count", "hopper_merged",
                             "psd-oob-write-overflow"}) {
        SCOPED_TRACE(name);
        const TIEBitmap b = Read(ioPSD, LoadFile(DataPath(std::string("psd/") + name + ".psd")));
        EXPECT_TRUE(SamePixels(LoadReference(DataPath(std::string("psd/") + name + ".ref.png")), b));
    }
    EXPECT_TRUE(Read(ioPSD, LoadFile(DataPath("psd/rgba.psd"))).HasAlphaPlane());
    // Layer records reaching outside the canvas do not concern the merged picture.
    EXPECT_EQ(Read(ioPSD, LoadFile(DataPath("psd/psd-oob-write-x.psd"))).Width(), 1);
}

TEST(PsdCodec, SinglePictureRoundTripWithAndWithoutAlpha) {
    TIEBitmap pic = Pattern24(300, 7);  // rows longer than one PackBits packet
    // 150 equal pixels in row 3 give the writer a long run to pack.
    for (int x = 100; x < 250; ++x) SetPixel(pic, x, 3, {9, 9, 9});
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        if (alpha)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 300; ++x) pic.AlphaPlane().SetPixel8(x, y, std::uint8_t(x + y));
        const Bytes file = Write(ioPSD, pic);
        // The channel count is the big-endian 16-bit field at 12–13, so byte 13 holds its value.
        EXPECT_EQ(file[13], alpha ? 4 : 3);  // channels of the merged picture
        const TIEBitmap back = Read(ioPSD, file);
        EXPECT_EQ(back.HasAlphaPlane(), alpha);
        // Without alpha the plane is absent and PixelAt yields 255 on both sides.
        EXPECT_TRUE(SamePixels(pic, back));
    }
    // Gray and palette pictures are stored as their colours.
    TIEBitmap gray(4, 2, ie8g);
    gray.Fill(66);
    EXPECT_TRUE(SamePixels(gray, Read(ioPSD, Write(ioPSD, gray))));
}

// What the test reads back from a written document's layer records.
struct ParsedLayer {
    // The layer's rectangle in file coordinates, as stored.
    int top = 0, left = 0, bottom = 0, right = 0;
    // Bit 2 of flags is set for hidden layers, as the visibility test checks.
    int opacity = 0, flags = 0;
    std::string name;
    std::u16string unicodeName;
    // Channel ids are signed, -1 being the layer's transparency.
    std::map<int, Bytes> planes;  // channel id -> decoded samples, row after row
};
struct ParsedPsd {
    int version = 0, channels = 0, width = 0, height = 0, layerCount = 0;
    std::vector<ParsedLayer> layers;
};

Bytes TestUnpackRow(const Bytes& f, std::size_t& at, std::size_t packed, std::size_t width) {
    // Decodes PackBits: a header n ≥ 0 copies n + 1 literal bytes, −127 to −1 repeats the next
    // byte 1 − n times, and −128 is skipped.
    Bytes row;
    const std::size_t end = at + packed;
    // Reads exactly `packed` bytes; f.at throws if a packet runs past the file.
    while (at < end) {
        const int n = std::int8_t(f.at(at++));
        if (n >= 0) {
            for (int i = 0; i <= n; ++i) row.push_back(f.at(at++));
        } else if (n != -128) {
            const std::uint8_t v = f.at(at++);
            row.insert(row.end(), std::size_t(1 - n), v);
        }
    }
    // A row that decodes to any length but `width` fails the parse.
    if (row.size() != width) throw std::runtime_error("row of " + std::to_string(row.size()) + " bytes");
    return row;
}

ParsedPsd ParseLayers(const Bytes& f) {
    ParsedPsd p;
    // Skips the 4-byte signature.
    std::size_t at = 4;
    p.version = int(GetBE(f, at, 2));
    const bool psb = p.version == 2;
    // Six reserved bytes.
    at += 6;
    p.channels = int(GetBE(f, at, 2));
    p.height = int(GetBE(f, at, 4));
    p.width = int(GetBE(f, at, 4));
    // Depth and colour mode are skipped.
    at += 4;
    // C++17 evaluates the right operand of += first, so GetBE moves `at` past the length field
    // before the length is added.
    at += GetBE(f, at, 4);  // colour data
    at += GetBE(f, at, 4);  // resources
    // Section and channel lengths take eight bytes in the large variant, four otherwise.
    const std::size_t sectionLength = psb ? (std::size_t(GetBE(f, at, 4)) << 32) | GetBE(f, at, 4) : GetBE(f, at, 4);
    const std::size_t sectionEnd = at + sectionLength;
    // Skips the layer info length, eight or four bytes; the comma operator reads both halves in
    // turn.
    psb ? (GetBE(f, at, 4), GetBE(f, at, 4)) : GetBE(f, at, 4);
    // The count is signed; the loop takes its absolute value, since a negative count still means
    // that many layers.
    p.layerCount = std::int16_t(GetBE(f, at, 2));
    std::vector<std::vector<std::pair<int, std::size_t>>> channelLengths;
    for (int i = 0; i < std::abs(p.layerCount); ++i) {
        ParsedLayer l;
        l.top = std::int32_t(GetBE(f, at, 4));
        l.left = std::int32_t(GetBE(f, at, 4));
        l.bottom = std::int32_t(GetBE(f, at, 4));
        l.right = std::int32_t(GetBE(f, at, 4));
        const int n = int(GetBE(f, at, 2));
        auto& lengths = channelLengths.emplace_back();
        for (int c = 0; c < n; ++c) {
            const int id = std::int16_t(GetBE(f, at, 2));
            const std::size_t length = psb ? (std::size_t(GetBE(f, at, 4)) << 32) | GetBE(f, at, 4) : GetBE(f, at, 4);
            lengths.push_back({id, length});
        }
        // Every layer the writer makes must use normal blending; anything else fails the parse.
        if (std::string(f.begin() + std::ptrdiff_t(at), f.begin() + std::ptrdiff_t(at + 8)) != "8BIMnorm")
            throw std::runtime_error("blend mode");
        at += 8;
        l.opacity = f.at(at++);
        at++;  // clipping
        l.flags = f.at(at++);
        // A filler byte.
        at++;
        const std::size_t extraLength = GetBE(f, at, 4);
        const std::size_t extraEnd = at + extraLength;
        // Mask data and blending ranges are skipped by their lengths.
        at += GetBE(f, at, 4);  // mask
        at += GetBE(f, at, 4);  // blending ranges
        const int nameLength = f.at(at);
        l.name.assign(f.begin() + std::ptrdiff_t(at + 1), f.begin() + std::ptrdiff_t(at + 1 + nameLength));
        // The Pascal name is padded so length byte plus text fill a multiple of 4: "Layer 1" takes
        // (7 + 1 + 3) / 4 × 4 = 8 bytes.
        at += ((nameLength + 1 + 3) / 4) * 4;
        while (at < extraEnd) {
            at += 4;  // 8BIM
            const std::string key(f.begin() + std::ptrdiff_t(at), f.begin() + std::ptrdiff_t(at + 4));
            at += 4;
            const std::size_t length = GetBE(f, at, 4);
            std::size_t d = at;
            // The luni block holds a 32-bit count followed by that many big-endian UTF-16 units.
            if (key == "luni") {
                const std::uint32_t chars = GetBE(f, d, 4);
                for (std::uint32_t k = 0; k < chars; ++k) l.unicodeName.push_back(char16_t(GetBE(f, d, 2)));
            }
            at += length;
        }
        // The additional blocks must end exactly where the extra data length says.
        if (at != extraEnd) throw std::runtime_error("extra data length");
        p.layers.push_back(l);
    }
    // Channel data follows all layer records, in record order and, within a layer, in channel
    // order.
    for (std::size_t i = 0; i < p.layers.size(); ++i) {
        ParsedLayer& l = p.layers[i];
        // Size from the rectangle: the upper layer of the test below is 5 − 3 = 2 wide.
        const std::size_t w = std::size_t(l.right - l.left), h = std::size_t(l.bottom - l.top);
        for (const auto& [id, length] : channelLengths[i]) {
            const std::size_t end = at + length;
            // Each channel must be RLE, compression 1, followed by one byte count per row.
            if (GetBE(f, at, 2) != 1) throw std::runtime_error("compression");
            std::vector<std::size_t> counts;
            for (std::size_t y = 0; y < h; ++y) counts.push_back(GetBE(f, at, psb ? 4 : 2));
            Bytes& plane = l.planes[id];
            for (std::size_t y = 0; y < h; ++y) {
                const Bytes row = TestUnpackRow(f, at, counts[y], w);
                plane.insert(plane.end(), row.begin(), row.end());
            }
            // The channel must use exactly the length given in its record.
            if (at != end) throw std::runtime_error("channel length");
        }
    }
    // The walk may stop before the section's end but never past it.
    if (at > sectionEnd) throw std::runtime_error("layer section length");
    return p;
}

Bytes PlaneOf(const TIEBitmap& b, int channel) {  // 0 red, 1 green, 2 blue, -1 alpha
    Bytes out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const Rgba c = PixelAt(b, x, y);
            // Samples row by row, the order in which ParseLayers stores a decoded plane.
            out.push_back(channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a);
        }
    return out;
}

TEST(PsdCodec, LayeredDocumentStoresEveryLayerAndTheMergedPicture) {
    // Layer 0: opaque 4 x 3 at (0, 0). Layer 1: 2 x 2 at (3, -1), reaching past the right and top
    // edges, with alpha 255, 0 / 128, 40.
    TImageEnView doc;
    // Layer 0 exists before any AddLayer call.
    TIEBitmap& lower = doc.ImageLayerAt(0).Image();
    lower.Allocate(4, 3, ie24RGB);
    lower.Fill(MakeColor(10, 20, 30));
    doc.AddLayer();
    TIEImageLayer& upper = doc.ImageLayerAt(1);
    upper.Image().Allocate(2, 2, ie24RGB);
    upper.Image().Fill(MakeColor(250, 200, 100));
    TIEBitmap& a = upper.Image().AlphaPlane();
    a.SetPixel8(0, 0, 255); a.SetPixel8(1, 0, 0); a.SetPixel8(0, 1, 128); a.SetPixel8(1, 1, 40);
    upper.PosX = 3;
    upper.PosY = -1;
    upper.Name = "Reflet \xC3\xA9t\xC3\xA9";  // UTF-8, stored as Unicode beside an ASCII stand-in

    // The document supplies the layers; the .psd name selects the plain form.
    const Bytes file = Write(ioPSD, doc.CurrentBitmap(), &doc, "out.psd");
    // The merged picture covers both layers: 5 x 4, layer 0 one row down.
    const TIEBitmap merged = Read(ioPSD, file);
    // The upper layer covers x 3–4 and y −1–0, so the merged canvas spans x 0–4 and y −1–2: 5 × 4.
    ASSERT_EQ(merged.Width(), 5);
    ASSERT_EQ(merged.Height(), 4);
    // `none` is transparent black, for canvas that no layer covers.
    const Rgba lowerColour{10, 20, 30}, upperColour{250, 200, 100}, none{0, 0, 0, 0};
    // Alpha 128 over opaque: (128 x 250 + 127 x 10) / 255 = 130.47 for red, likewise 110 and 65.
    const std::vector<std::vector<Rgba>> expected = {
        {none, none, none, upperColour, {250, 200, 100, 0}},
        {lowerColour, lowerColour, lowerColour, {130, 110, 65}, {250, 200, 100, 40}},
        {lowerColour, lowerColour, lowerColour, lowerColour, none},
        {lowerColour, lowerColour, lowerColour, lowerColour, none},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(merged, x, y), expected[y][x]) << x << "," << y;

    const ParsedPsd p = ParseLayers(file);
    EXPECT_EQ(p.version, 1);
    EXPECT_EQ(p.layerCount, -2);  // merged transparency in the fourth channel
    ASSERT_EQ(p.layers.size(), 2u);
    const ParsedLayer& l0 = p.layers[0];
    const ParsedLayer& l1 = p.layers[1];
    // Layer 0 moves down one row with the canvas origin; layer 1 at (3, −1) becomes top 0, left 3.
    EXPECT_EQ((std::vector<int>{l0.top, l0.left, l0.bottom, l0.right}), (std::vector<int>{1, 0, 4, 4}));
    EXPECT_EQ((std::vector<int>{l1.top, l1.left, l1.bottom, l1.right}), (std::vector<int>{0, 3, 2, 5}));
    EXPECT_EQ(l0.name, "Layer 1");
    // Each é becomes one '?' in the Pascal name, although UTF-8 spends two bytes on it.
    EXPECT_EQ(l1.name, "Reflet ?t?");
    EXPECT_EQ(l1.unicodeName, u"Reflet \u00E9t\u00E9");
    EXPECT_EQ(l0.opacity, 255);
    // Bit 2 clear: the layer is visible.
    EXPECT_EQ(l1.flags & 2, 0);
    for (int c : {0, 1, 2, -1}) {
        // The lower layer has no alpha plane, so its written transparency channel is 255
        // throughout, as PlaneOf yields.
        EXPECT_EQ(l0.planes.at(c), PlaneOf(lower, c)) << c;
        EXPECT_EQ(l1.planes.at(c), PlaneOf(upper.Image(), c)) << c;
    }
}

TEST(PsdCodec, LayerTransparencyOpacityAndVisibility) {
    TImageEnView doc;
    TIEBitmap& base = doc.ImageLayerAt(0).Image();
    base.Allocate(3, 1, ie24RGB);
    base.Fill(MakeColor(0, 0, 255));
    base.AlphaPlane().SetPixel8(0, 0, 200);
    base.AlphaPlane().SetPixel8(1, 0, 60);
    base.AlphaPlane().SetPixel8(2, 0, 255);
    TIELayer& l0 = doc.LayerAt(0);
    l0.Transparency = 100;  // caps the samples
    l0.Opacity = 0.5;       // then halves them, fraction dropped
    doc.AddLayer();
    doc.LayerAt(1).Visible = false;
    const Bytes file = Write(ioPSD, doc.CurrentBitmap(), &doc);
    const ParsedPsd p = ParseLayers(file);
    ASSERT_EQ(p.layers.size(), 2u);
    // Capped at 100, the samples 200, 60, 255 become 100, 60, 100; halved with the fraction
    // dropped, 50, 30, 50.
    EXPECT_EQ(p.layers[0].planes.at(-1), (Bytes{50, 30, 50}));
    EXPECT_EQ(p.layers[1].flags & 2, 2);  // hidden
    // The hidden layer adds nothing to the merged picture.
    const TIEBitmap merged = Read(ioPSD, file);
    // The merged picture carries those alphas; the hidden layer adds nothing.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(merged, x, 0), (Rgba{0, 0, 255, std::uint8_t(x == 1 ? 30 : 50)})) << x;
}

TEST(PsdCodec, SingleLayerDocumentAndLargeDocumentVariant) {
    TImageEnView doc;
    TIEBitmap& b = doc.ImageLayerAt(0).Image();
    b = Pattern24(6, 5);
    // One non-opaque sample gives the picture transparency.
    b.AlphaPlane().SetPixel8(2, 2, 7);
    for (const char* name : {"one.psd", "one.psb"}) {
        SCOPED_TRACE(name);
        // The file name's extension picks the plain or large-document form.
        const Bytes file = Write(ioPSD, b, &doc, name);
        const ParsedPsd p = ParseLayers(file);
        EXPECT_EQ(p.version, std::string(name).ends_with(".psb") ? 2 : 1);
        ASSERT_EQ(p.layers.size(), 1u);
        // One layer with transparency gives a count of −1.
        EXPECT_EQ(p.layerCount, -1);
        EXPECT_EQ(p.layers[0].planes.at(-1), PlaneOf(b, -1));
        EXPECT_TRUE(SamePixels(b, Read(ioPSD, file)));
    }
}

TEST(MalformedPsd, HeadersThatLieAndBrokenSectionsAreRefused) {
    // A 2 x 2 RGB document, raw and RLE, as the bases for the mutations.
    const PsdLayout good{.channels = 3, .width = 2, .height = 2, .planes = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}};
    PsdLayout goodRle = good;
    goodRle.compression = 1;
    ASSERT_NO_THROW(Read(ioPSD, MakePsd(good)));
    ASSERT_NO_THROW(Read(ioPSD, MakePsd(goodRle)));
    struct Mutation {
        const char* what;
        bool rle;
        std::function<void(PsdLayout&)> layout;
        std::function<void(Bytes&)> bytes;
    };
    // Do-nothing steps for whichever side a case leaves alone.
    auto none = [](Bytes&) {};
    auto same = [](PsdLayout&) {};
    // The colour data length starts at 26, right after the 26-byte header, and the layer section
    // length at 34, after the colour data and resources lengths; 0x7F in their top byte claims
    // about two gigabytes. In the RLE base the compression field is at 38, so the row count table
    // starts at 40 with six 2-byte counts, and cutting at 46 keeps three. A first count of 2 with
    // the first packet header at 52 set to 0 makes the first row decode to one byte instead of
    // two.
    const std::vector<Mutation> mutations = {
        {"signature", false, same, [](Bytes& b) { b[3] = 'T'; }},
        {"version 3", false, [](PsdLayout& s) { s.version = 3; }, none},
        {"no channels", false, [](PsdLayout& s) { s.channels = 0; }, none},
        {"57 channels", false, [](PsdLayout& s) { s.channels = 57; }, none},
        {"zero width", false, [](PsdLayout& s) { s.width = 0; }, none},
        {"width over the format's limit", false, [](PsdLayout& s) { s.width = 30001; }, none},
        {"depth 7", false, [](PsdLayout& s) { s.depth = 7; }, none},
        {"32-bit samples", false, [](PsdLayout& s) { s.depth = 32; }, none},
        {"colour mode 5", false, [](PsdLayout& s) { s.mode = 5; }, none},
        {"Lab", false, [](PsdLayout& s) { s.mode = 9; }, none},
        {"bitmap mode with 8 bits", false, [](PsdLayout& s) { s.mode = 0; }, none},
        {"1 bit in RGB", false, [](PsdLayout& s) { s.depth = 1; }, none},
        {"RGB with two channels", false, [](PsdLayout& s) { s.channels = 2; }, none},
        {"indexed without a colour table", false, [](PsdLayout& s) { s.mode = 2; s.channels = 1; }, none},
        {"colour data longer than the file", false, same, [](Bytes& b) { b[26] = 0x7F; }},
        {"layer section longer than the file", false, same, [](Bytes& b) { b[34] = 0x7F; }},
        {"zip compression", false, [](PsdLayout& s) { s.compression = 2; }, none},
        {"raw data short", false, same, [](Bytes& b) { b.pop_back(); }},
        {"more rows than data", false, [](PsdLayout& s) { s.height = 3; }, none},
        {"row table cut", true, same, [](Bytes& b) { b.resize(40 + 6); }},
        {"rows run past the end", true, same, [](Bytes& b) { b.pop_back(); }},
        {"row shorter than the width", true, same, [](Bytes& b) { b[40 + 1] = 2; b[40 + 12] = 0; }},
        {"header cut", false, same, [](Bytes& b) { b.resize(20); }},
    };
    for (const Mutation& m : mutations) {
        PsdLayout layout = m.rle ? goodRle : good;
        m.layout(layout);
        Bytes bad = MakePsd(layout);
        m.bytes(bad);
        EXPECT_TRUE(Refused(ioPSD, bad)) << m.what;
    }
    EXPECT_TRUE(Refused(ioPSD, LoadFile(DataPath("psd/combined_larger_than_size.psd"))));
}


// ---------------------------------------------------------------------------------------------
// JPEG 2000

struct J2Component {
    // Subsampling factors, bits per sample, and the sample value at component coordinates.
    int dx = 1, dy = 1, prec = 8;
    std::function<int(int x, int y)> value = {};
};

// A lossless file made directly with OpenJPEG, for layouts our writer does not produce.
Bytes EncodeWithOpenJpeg(OPJ_CODEC_FORMAT format, int w, int h, OPJ_COLOR_SPACE space,
                         const std::vector<J2Component>& comps) {
    std::vector<opj_image_cmptparm_t> parms(comps.size());
    for (std::size_t i = 0; i < comps.size(); ++i) {
        std::memset(&parms[i], 0, sizeof parms[i]);
        parms[i].dx = OPJ_UINT32(comps[i].dx);
        parms[i].dy = OPJ_UINT32(comps[i].dy);
        // Each component's size rounds up: 4 pixels with dx 2 give 2 samples, 7 with dx 1 give 7.
        parms[i].w = OPJ_UINT32((w + comps[i].dx - 1) / comps[i].dx);
        parms[i].h = OPJ_UINT32((h + comps[i].dy - 1) / comps[i].dy);
        parms[i].prec = OPJ_UINT32(comps[i].prec);
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(comps.size()), parms.data(), space);
    // The image area is the full picture size, which the subsampled components cover.
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    for (std::size_t i = 0; i < comps.size(); ++i)
        for (OPJ_UINT32 y = 0; y < parms[i].h; ++y)
            for (OPJ_UINT32 x = 0; x < parms[i].w; ++x)
                image->comps[i].data[y * parms[i].w + x] = comps[i].value(int(x), int(y));
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 1;
    // One quality layer and a single resolution level, so no wavelet decomposition is applied to
    // the tiny test pictures.
    p.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(format);
    opj_setup_encoder(codec, &p, image);
    // The stream is file-based here, so the bytes pass through a temporary file named by process
    // id and removed after loading.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vellumor_j2_" + std::to_string(::getpid()) + ".bin")).string();
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // The && chain stops at the first failing step; stream, codec and image are freed either way.
    const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    EXPECT_TRUE(ok);
    Bytes data = LoadFile(path);
    std::filesystem::remove(path);
    return data;
}

TEST(Jpeg2000Codec, LosslessRoundTripInBothFormsAndCrossReading) {
    const TIEBitmap colour = Pattern24(41, 17);
    TIEBitmap gray(9, 5, ie8g);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) gray.Scanline(y)[x] = std::uint8_t(x * 29 + y * 3);
    TIEBitmap tiny(1, 1, ie24RGB);
    SetPixel(tiny, 0, 0, {1, 2, 3});
    for (int type : {ioJP2, ioJ2K}) {
        SCOPED_TRACE(type);
        const Bytes c = Write(type, colour);
        // A JP2 file begins with a 12-byte signature box whose type "jP  " sits at bytes 4 to 7; a
        // bare code stream begins with the SOC and SIZ markers.
        if (type == ioJP2) EXPECT_EQ(Bytes(c.begin() + 4, c.begin() + 8), (Bytes{'j', 'P', ' ', ' '}));
        else EXPECT_EQ(Bytes(c.begin(), c.begin() + 4), (Bytes{0xFF, 0x4F, 0xFF, 0x51}));
        // Each reader must accept both forms, going by the content rather than by its own type.
        for (int reader : {ioJP2, ioJ2K}) {
            const TIEBitmap back = Read(reader, c);
            EXPECT_EQ(back.PixelFormat(), ie24RGB);
            EXPECT_TRUE(SamePixels(colour, back)) << "reader " << reader;
        }
        const TIEBitmap g = Read(type, Write(type, gray));
        EXPECT_EQ(g.PixelFormat(), ie8g);
        EXPECT_TRUE(SamePixels(gray, g));
        // A single pixel is the smallest picture both forms must carry.
        EXPECT_TRUE(SamePixels(tiny, Read(type, Write(type, tiny))));
    }
}

TEST(Jpeg2000Codec, RateGivesLossyCompression) {
    // Gradients with a little noise: incompressible enough that the rate shows.
    TIEBitmap pic(64, 64, ie24RGB);
    unsigned noise = 12345;
    // A linear congruential generator adds 0 to 7 to each channel; the fixed seed makes the
    // picture the same on every run.
    auto next = [&noise] { noise = noise * 1103515245u + 12345u; return int((noise >> 16) & 7); };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            SetPixel(pic, x, y, {std::uint8_t(x * 3 + next()), std::uint8_t(y * 3 + next()), std::uint8_t(x + y + next())});
    TIOParams params;
    params.J2000_Rate = 20;  // a twentieth of the 12288 raw bytes
    const Bytes lossless = Write(ioJP2, pic);
    const Bytes lossy = Write(ioJP2, pic, nullptr, {}, params);
    EXPECT_LT(lossy.size(), 12288u / 20 + 200);  // the file's boxes come on top of the code stream
    // The lossy file must also be under a quarter of the lossless one.
    EXPECT_LT(lossy.size() * 4, lossless.size());
    const TIEBitmap back = Read(ioJP2, lossy);
    long long error = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgba a = PixelAt(pic, x, y), b = PixelAt(back, x, y);
            error += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    // The mean absolute error per channel must stay below 6.
    EXPECT_LT(error / (64 * 64 * 3), 6);
}

TEST(Jpeg2000Codec, ScalesPrecisionUpsamplesComponentsAndConvertsYcc) {
    // 12-bit gray: v becomes (v x 255 + 2047) / 4095.
    const std::vector<int> samples = {0, 1, 2047, 2048, 4094, 4095, 1000};
    // Traced: 1000 gives (255000 + 2047) / 4095 = 62, and 2048 gives 128.
    const Bytes twelve = EncodeWithOpenJpeg(OPJ_CODEC_J2K, 7, 1, OPJ_CLRSPC_GRAY,
                                            {{1, 1, 12, [&](int x, int) { return samples[x]; }}});
    const TIEBitmap g = Read(ioJ2K, twelve);
    const std::vector<int> expected = {0, 0, 127, 128, 255, 255, 62};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(g.Scanline(0)[x], expected[x]) << x;

    // YCbCr with both chroma components at half size in each direction.
    const int cb[2] = {100, 160}, cr[2] = {200, 90};
    // The chroma components have 2 x 1 samples, each covering a 2 x 2 block of luma.
    const Bytes ycc = EncodeWithOpenJpeg(OPJ_CODEC_JP2, 4, 2, OPJ_CLRSPC_SYCC,
                                         {{1, 1, 8, [](int x, int y) { return 50 + 20 * x + 10 * y; }},
                                          {2, 2, 8, [&](int x, int) { return cb[x]; }},
                                          {2, 2, 8, [&](int x, int) { return cr[x]; }}});
    const TIEBitmap c = Read(ioJP2, ycc);
    // Full-range YCbCr conversion: at (0, 0), Y 50 with Cb 100 and Cr 200 gives red 50 + 1.402 ×
    // 72 ≈ 151 and blue 50 − 1.772 × 28 ≈ 0; from x = 2 on, Cb 160 and Cr 90 apply.
    const std::vector<std::vector<Rgba>> rgb = {
        {{151, 8, 0}, {171, 28, 20}, {37, 106, 147}, {57, 126, 167}},
        {{161, 18, 10}, {181, 38, 30}, {47, 116, 157}, {67, 136, 177}},
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(c, x, y), rgb[y][x]) << x << "," << y;
}

TEST(Jpeg2000Codec, ReadsSampleWithTransparency) {
    const TIEBitmap b = Read(ioJP2, LoadFile(DataPath("jpeg2000/rgb_trns_ycbc.jp2")));
    EXPECT_TRUE(b.HasAlphaPlane());
    EXPECT_TRUE(SamePixels(LoadReference(DataPath("jpeg2000/rgb_trns_ycbc.ref.png")), b));
}

TEST(MalformedJpeg2000, BrokenAndOversizedStreamsAreRefused) {
    const Bytes good = Write(ioJ2K, Pattern24(16, 16));
    const Bytes goodJp2 = Write(ioJP2, Pattern24(16, 16));
    Bytes huge = good;  // SIZ: width and height of 2^20
    // In the code stream the SOC marker, the SIZ marker, its length and capabilities take 8 bytes,
    // so the big-endian width is at 8 and the height at 12; 00 10 00 00 is 2^20.
    for (std::size_t at : {8u, 12u}) {
        huge[at] = 0; huge[at + 1] = 0x10; huge[at + 2] = 0; huge[at + 3] = 0;
    }
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"code stream cut in half", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
        {"file cut in half", Bytes(goodJp2.begin(), goodJp2.begin() + std::ptrdiff_t(goodJp2.size() / 2))},
        {"signature only", Bytes(goodJp2.begin(), goodJp2.begin() + 12)},
        {"not JPEG 2000", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"a million pixels square", huge},
        {"no image header box", LoadFile(DataPath("jpeg2000/unbound_variable.jp2"))},
        {"zero height", LoadFile(DataPath("jpeg2000/zero_height.j2k"))},
        {"marker length and component count disagree", LoadFile(DataPath("jpeg2000/unknown_mode.j2k"))},
        {"25-bit components", LoadFile(DataPath("jpeg2000/crash-4fb027452e6988530aa5dabee76eecacb3b79f8a.j2k"))},
    };
    // Both readers must refuse every case, whichever form it takes.
    for (const auto& [what, data] : cases) {
        EXPECT_TRUE(Refused(ioJ2K, data)) << what;
        EXPECT_TRUE(Refused(ioJP2, data)) << what;
    }
}


// ---------------------------------------------------------------------------------------------
// PostScript, EPS and PDF

// Runs an installed program without a shell; false when it cannot run or fails.
bool RunTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // posix_spawnp takes non-const pointers; `args` keeps the strings alive until the call
    // returns.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to /dev/null so the tools' messages stay out of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp searches PATH; a nonzero rc means the program could not be started.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool killed by a signal or exiting nonzero counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs command -v through sh, which exits 0 only when the tool is on PATH.
bool HaveTool(const char* name) { return RunTool({"sh", "-c", std::string("command -v ") + name}); }

// Binary PPM as written by Ghostscript and poppler.
TIEBitmap LoadPpm(const std::string& path) {
    const Bytes f = LoadFile(path);
    std::size_t at = 0;
    auto token = [&]() {
        // Whitespace and '#' comments up to the line end are skipped before each token.
        while (at < f.size() && (std::isspace(f[at]) || f[at] == '#')) {
            if (f[at] == '#') while (at < f.size() && f[at] != '\n') ++at;
            else ++at;
        }
        std::string t;
        while (at < f.size() && !std::isspace(f[at])) t.push_back(char(f[at++]));
        return t;
    };
    TIEBitmap b;
    if (token() != "P6") { ADD_FAILURE() << path << " is not a binary PPM"; return b; }
    const int w = std::stoi(token()), h = std::stoi(token());
    // The maxval is read and ignored; the single whitespace byte after it is skipped so `at`
    // points at the first sample.
    token();
    ++at;
    // The size check comes before allocation, so a short file fails the test instead of reading
    // past the data.
    if (f.size() < at + std::size_t(w) * h * 3) { ADD_FAILURE() << path << " is short"; return b; }
    b.Allocate(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = f.data() + at + (std::size_t(y) * w + x) * 3;
            // PPM stores red, green, blue; SetPixel puts them in the picture's order.
            SetPixel(b, x, y, {p[0], p[1], p[2]});
        }
    return b;
}

class DocumentWriters : public ::testing::Test {
protected:
    void SetUp() override {
        // One directory per process, so parallel test runs do not share files.
        dir_ = std::filesystem::temp_directory_path() / ("vellumor_ps_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    // Everything written under it is deleted after each test.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Save(const std::string& name, const Bytes& data) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return path;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

    std::filesystem::path dir_;
};

TEST_F(DocumentWriters, PostScriptAndEpsCarryThePageAndRenderToThePicture) {
    TIEBitmap pic = Pattern24(37, 23);
    pic.AlphaPlane().Fill(0);  // colour only
    const Bytes ps = Write(ioPS, pic, nullptr, "out.ps");
    // The upper-case .EPS name still selects EPS, so the writer matches the extension regardless
    // of case.
    const Bytes eps = Write(ioPS, pic, nullptr, "out.EPS");
    const std::string psText = Text(ps), epsText = Text(eps);
    EXPECT_TRUE(psText.starts_with("%!PS-Adobe-3.0\n"));
    EXPECT_TRUE(epsText.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n"));
    for (const std::string* t : {&psText, &epsText}) {
        EXPECT_NE(t->find("%%LanguageLevel: 2"), std::string::npos);
        EXPECT_NE(t->find("%%BoundingBox: 0 0 37 23"), std::string::npos);
        EXPECT_NE(t->find("/LZWDecode"), std::string::npos);  // lossless
    }
    EXPECT_NE(psText.find("%%DocumentMedia: "), std::string::npos);
    EXPECT_EQ(epsText.find("setpagedevice"), std::string::npos);  // not allowed in EPS

    // Rendering needs gs and is skipped without it; the text checks above have already run.
    if (!HaveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    // At 72 dpi one point is one pixel, so the page renders at the picture's 37 x 23.
    const std::vector<std::string> gs = {"gs", "-dSAFER", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-r72"};
    auto render = [&](const std::string& in, const std::string& out, bool crop) {
        std::vector<std::string> args = gs;
        // EPSCrop sizes the output to the bounding box, since the EPS sets no page size.
        if (crop) args.push_back("-dEPSCrop");
        args.push_back("-sOutputFile=" + Path(out));
        args.push_back(in);
        return RunTool(args);
    };
    ASSERT_TRUE(render(Save("out.ps", ps), "ps.ppm", false));
    // The lossless compression makes an exact colour match possible.
    EXPECT_TRUE(SamePixels(pic, LoadPpm(Path("ps.ppm")), false));
    ASSERT_TRUE(render(Save("out.eps", eps), "eps.ppm", true));
    EXPECT_TRUE(SamePixels(pic, LoadPpm(Path("eps.ppm")), false));
}

TEST_F(DocumentWriters, PdfHasOnePageOfThePictureSizeWithThePictureEmbedded) {
    const TIEBitmap pic = Pattern24(37, 23);
    const Bytes pdf = Write(ioPDF, pic, nullptr, "out.pdf");
    const std::string text = Text(pdf);
    EXPECT_TRUE(text.starts_with("%PDF-"));
    // The page is 37 x 23 points, one point per pixel when no resolution is stated.
    EXPECT_NE(text.find("/MediaBox [ 0 0 37 23 ]"), std::string::npos);
    EXPECT_NE(text.find("/Width 37"), std::string::npos);
    EXPECT_NE(text.find("/Height 23"), std::string::npos);
    EXPECT_NE(text.find("/Interpolate false"), std::string::npos);

    // A stated resolution makes the page smaller in points; the picture keeps its pixels.
    TIEBitmap printed = pic;
    printed.Metadata().dpiX = printed.Metadata().dpiY = 144;
    const Bytes small = Write(ioPDF, printed, nullptr, "small.pdf");
    // At 144 dpi each pixel is half a point: 37 × 72 / 144 = 18.5 and 23 × 72 / 144 = 11.5.
    EXPECT_NE(Text(small).find("/MediaBox [ 0 0 18.5 11.5 ]"), std::string::npos);

    if (!HaveTool("pdftoppm") || !HaveTool("pdfimages")) GTEST_SKIP() << "poppler-utils are not installed";
    const std::string path = Save("out.pdf", pdf);
    // pdfimages extracts the embedded picture itself, which must equal the original exactly.
    ASSERT_TRUE(RunTool({"pdfimages", "-png", path, Path("img")}));
    EXPECT_TRUE(SamePixels(pic, LoadReference(Path("img-000.png"))));
    // At 72 dpi the page renders to 37 x 23 pixels, and the smaller page at 144 dpi comes back to
    // the same size.
    ASSERT_TRUE(RunTool({"pdftoppm", "-r", "72", "-singlefile", path, Path("page")}));
    const TIEBitmap page = LoadPpm(Path("page.ppm"));
    EXPECT_EQ(page.Width(), 37);
    EXPECT_EQ(page.Height(), 23);
    ASSERT_TRUE(RunTool({"pdftoppm", "-r", "144", "-singlefile", Save("small.pdf", small), Path("small")}));
    const TIEBitmap smallPage = LoadPpm(Path("small.ppm"));
    EXPECT_EQ(smallPage.Width(), 37);
    EXPECT_EQ(smallPage.Height(), 23);
}

TEST_F(DocumentWriters, JpegCompressionOnRequestAndOtherFormats) {
    TIEBitmap gray(8, 4, ie8g);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) gray.Scanline(y)[x] = std::uint8_t(30 * x + y);
    const Bytes pdf = Write(ioPDF, gray, nullptr, "gray.pdf");
    EXPECT_NE(Text(pdf).find("/MediaBox [ 0 0 8 4 ]"), std::string::npos);
    // JPEG compression is checked only when the JPEG codec is registered.
    if (CodecForIOType(ioJPEG)) {
        TIOParams params;
        params.PS_Compression = 1;
        for (int type : {ioPS, ioPDF}) {
            // The IOType picks the writer, so the file name needs no extension here.
            const std::string text = Text(Write(type, Pattern24(16, 16), nullptr, "jpeg", params));
            EXPECT_NE(text.find("DCTDecode"), std::string::npos) << type;
        }
    }
    if (!HaveTool("pdfimages")) GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(RunTool({"pdfimages", "-png", Save("gray.pdf", pdf), Path("gray")}));
    // The gray picture comes back from the PDF with the same values.
    EXPECT_TRUE(SamePixels(gray, LoadReference(Path("gray-000.png"))));
}


// ---------------------------------------------------------------------------------------------
// Camera raw

// A little-endian TIFF with several IFDs, out-of-line values and data blocks; entries may point at
// a block or at another IFD.
class TestTiff {
public:
    struct Entry {
        // The TIFF field type as used below: 1 bytes, 2 ASCII, 3 SHORT, 4 LONG, 10 SRATIONAL;
        // count is the number of values.
        std::uint16_t tag, type;
        std::uint32_t count;
        // Value bytes in file order; up to 4 bytes sit in the entry, longer values go out of line.
        Bytes data;
        int block = -1;  // the value is the offset of this data block
        int ifd = -1;    // the value is the offset of this IFD
    };
    int AddIfd() {
        // Returns the new IFD's index for later calls.
        ifds_.emplace_back();
        return int(ifds_.size()) - 1;
    }
    int AddBlock(Bytes b) {
        blocks_.push_back(std::move(b));
        return int(blocks_.size()) - 1;
    }
    // Each value as two little-endian bytes.
    void Short(int ifd, std::uint16_t tag, std::vector<unsigned> v) {
        Bytes d;
        for (unsigned x : v) { d.push_back(std::uint8_t(x)); d.push_back(std::uint8_t(x >> 8)); }
        ifds_[ifd].push_back({tag, 3, std::uint32_t(v.size()), d});
    }
    void Long(int ifd, std::uint16_t tag, std::uint32_t v) { ifds_[ifd].push_back({tag, 4, 1, Le32(v)}); }
    void Ascii(int ifd, std::uint16_t tag, const std::string& s) {
        Bytes d(s.begin(), s.end());
        // The terminating zero is counted.
        d.push_back(0);
        ifds_[ifd].push_back({tag, 2, std::uint32_t(d.size()), d});
    }
    void Bytes8(int ifd, std::uint16_t tag, Bytes v) { ifds_[ifd].push_back({tag, 1, std::uint32_t(v.size()), v}); }
    void SRationals(int ifd, std::uint16_t tag, const std::vector<int>& v) {
        Bytes d;
        for (int x : v) {
            // Each value becomes the rational x / 1.
            const Bytes n = Le32(std::uint32_t(x)), one = Le32(1);
            d.insert(d.end(), n.begin(), n.end());
            d.insert(d.end(), one.begin(), one.end());
        }
        ifds_[ifd].push_back({tag, 10, std::uint32_t(v.size()), d});
    }
    // The zero placeholder is replaced with the block's offset in Build.
    void BlockOffset(int ifd, std::uint16_t tag, int block) { ifds_[ifd].push_back({tag, 4, 1, Le32(0), block}); }
    void IfdOffset(int ifd, std::uint16_t tag, int target) { ifds_[ifd].push_back({tag, 4, 1, Le32(0), -1, target}); }

    Bytes Build() {
        // Entries are sorted by tag, the order TIFF readers expect, whatever order they were added
        // in.
        for (auto& entries : ifds_)
            std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        std::vector<std::uint32_t> ifdAt, blockAt;
        // First pass, offsets only: the 8-byte header, then every IFD at 2 + 12 × entries + 4
        // bytes (three entries take 42), then out-of-line values, then blocks.
        std::uint32_t at = 8;
        for (auto& entries : ifds_) {
            ifdAt.push_back(at);
            at += std::uint32_t(2 + 12 * entries.size() + 4);
        }
        std::vector<std::vector<std::uint32_t>> valueAt(ifds_.size());
        for (std::size_t i = 0; i < ifds_.size(); ++i)
            for (const Entry& e : ifds_[i]) {
                valueAt[i].push_back(at);
                // Only values over 4 bytes take space, rounded up to an even length; valueAt still
                // gets one position per entry, so index k lines up with ifds_[i][k].
                if (e.data.size() > 4) at += std::uint32_t((e.data.size() + 1) & ~std::size_t(1));
            }
        for (const Bytes& b : blocks_) {
            blockAt.push_back(at);
            at += std::uint32_t((b.size() + 1) & ~std::size_t(1));
        }
        Bytes f = {'I', 'I', 42, 0};
        Append(f, Le32(ifdAt.empty() ? 0 : ifdAt[0]));
        for (std::size_t i = 0; i < ifds_.size(); ++i) {
            // The entry count is written as one byte and a zero, which holds up to 255 entries.
            f.push_back(std::uint8_t(ifds_[i].size()));
            f.push_back(0);
            for (std::size_t k = 0; k < ifds_[i].size(); ++k) {
                const Entry& e = ifds_[i][k];
                f.push_back(std::uint8_t(e.tag)); f.push_back(std::uint8_t(e.tag >> 8));
                f.push_back(std::uint8_t(e.type)); f.push_back(0);
                Append(f, Le32(e.count));
                // A block or IFD reference takes precedence over the entry's data; otherwise long
                // data points to its out-of-line position and short data is stored inline,
                // zero-padded to 4 bytes.
                Bytes value = e.block >= 0 ? Le32(blockAt[std::size_t(e.block)])
                              : e.ifd >= 0 ? Le32(ifdAt[std::size_t(e.ifd)])
                              : e.data.size() > 4 ? Le32(valueAt[i][k]) : e.data;
                value.resize(4, 0);
                Append(f, value);
            }
            Append(f, Le32(0));  // IFDs are reached through SubIFDs, not chained
        }
        // The second pass writes values and blocks in the order and padding the first pass
        // counted, so the offsets match.
        for (std::size_t i = 0; i < ifds_.size(); ++i)
            for (const Entry& e : ifds_[i])
                if (e.data.size() > 4) {
                    Append(f, e.data);
                    if (e.data.size() % 2) f.push_back(0);
                }
        for (const Bytes& b : blocks_) {
            Append(f, b);
            if (b.size() % 2) f.push_back(0);
        }
        return f;
    }

private:
    static Bytes Le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
    static void Append(Bytes& f, const Bytes& b) { f.insert(f.end(), b.begin(), b.end()); }
    std::vector<std::vector<Entry>> ifds_;
    std::vector<Bytes> blocks_;
};

// A DNG: IFD 0 is an RGB preview, its sub-IFD the 16-bit sensor data behind a red, green, green,
// blue colour filter, showing a red left half and a blue right half.
Bytes MakeDng(int w, int h, const TIEBitmap& preview) {
    TestTiff t;
    // IFD 0 holds the preview and IFD 1 the sensor data, reached from IFD 0.
    const int main = t.AddIfd(), raw = t.AddIfd();
    Bytes previewPixels;
    for (int y = 0; y < preview.Height(); ++y)
        for (int x = 0; x < preview.Width(); ++x) {
            const Rgba c = PixelAt(preview, x, y);
            // Preview samples are stored red, green, blue.
            previewPixels.insert(previewPixels.end(), {c.r, c.g, c.b});
        }
    Bytes sensor;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int site = (y % 2) * 2 + x % 2;  // 0 red, 1 and 2 green, 3 blue
            const bool redHalf = x < w / 2;
            // Red sites read 50000 in the left half and blue sites 50000 in the right half,
            // everything else 3000, so the developed picture is red on the left and blue on the
            // right.
            const unsigned v = site == 0 ? (redHalf ? 50000 : 3000) : site == 3 ? (redHalf ? 3000 : 50000) : 3000;
            // 16-bit samples, little-endian.
            sensor.push_back(std::uint8_t(v));
            sensor.push_back(std::uint8_t(v >> 8));
        }
    t.Long(main, 254, 1);
    t.Long(main, 256, std::uint32_t(preview.Width()));
    t.Long(main, 257, std::uint32_t(preview.Height()));
    t.Short(main, 258, {8, 8, 8});
    t.Short(main, 259, {1});
    t.Short(main, 262, {2});
    t.Ascii(main, 271, "Vellumor");
    t.Ascii(main, 272, "Test Camera");
    t.BlockOffset(main, 273, t.AddBlock(previewPixels));
    t.Short(main, 274, {1});
    t.Short(main, 277, {3});
    t.Long(main, 278, std::uint32_t(preview.Height()));
    t.Long(main, 279, std::uint32_t(previewPixels.size()));
    t.Short(main, 284, {1});
    // Tag 330 points to the sensor IFD by offset.
    t.IfdOffset(main, 330, raw);
    t.Bytes8(main, 50706, {1, 4, 0, 0});
    t.Ascii(main, 50708, "Vellumor Test Camera");
    t.SRationals(main, 50721, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    t.Short(main, 50778, {21});
    t.Long(raw, 254, 0);
    t.Long(raw, 256, std::uint32_t(w));
    t.Long(raw, 257, std::uint32_t(h));
    t.Short(raw, 258, {16});
    t.Short(raw, 259, {1});
    t.Short(raw, 262, {32803});  // colour filter array
    t.BlockOffset(raw, 273, t.AddBlock(sensor));
    t.Short(raw, 277, {1});
    t.Long(raw, 278, std::uint32_t(h));
    t.Long(raw, 279, std::uint32_t(sensor.size()));
    t.Short(raw, 284, {1});
    // A 2 x 2 repeat whose codes on the next line, 0, 1, 1, 2, follow the site numbering above:
    // red, green, green, blue.
    t.Short(raw, 33421, {2, 2});
    t.Bytes8(raw, 33422, {0, 1, 1, 2});
    t.Long(raw, 50717, 65535);
    return t.Build();
}

TEST(RawCodec, DevelopsTheSensorPictureOrTakesALargeEnoughPreview) {
    const TIEBitmap preview = Pattern24(40, 30);
    const Bytes dng = MakeDng(64, 48, preview);
    TIOParams params;  // PreferEmbeddedPreview off: the sensor picture
    const TIEBitmap full = Read(ioRAW, dng, 0, nullptr, &params);
    ASSERT_EQ(full.Width(), 64);
    ASSERT_EQ(full.Height(), 48);
    const Rgba left = PixelAt(full, 10, 20), right = PixelAt(full, 54, 20);
    // Left of centre red must beat blue by over 100, right of centre the reverse.
    EXPECT_GT(left.r, left.b + 100) << left;
    EXPECT_GT(right.b, right.r + 100) << right;

    params.PreferEmbeddedPreview = true;  // the preview is smaller than 800 x 800: still the sensor
    EXPECT_EQ(Read(ioRAW, dng, 0, nullptr, &params).Width(), 64);
    // A minimum of exactly the preview's size lets the preview be taken.
    params.PreviewMinWidth = 40;
    params.PreviewMinHeight = 30;
    const TIEBitmap taken = Read(ioRAW, dng, 0, nullptr, &params);
    EXPECT_TRUE(SamePixels(preview, taken));
    // One row more than the preview has, and the sensor picture is developed again.
    params.PreviewMinHeight = 31;
    EXPECT_EQ(Read(ioRAW, dng, 0, nullptr, &params).Width(), 64);

    params.PreferEmbeddedPreview = false;
    params.RawDecodeFlag = false;  // negated: half size
    const TIEBitmap half = Read(ioRAW, dng, 0, nullptr, &params);
    // Half of 64 x 48.
    EXPECT_EQ(half.Width(), 32);
    EXPECT_EQ(half.Height(), 24);
}

TEST(MalformedRaw, DamagedFilesAreRefused) {
    const Bytes dng = MakeDng(64, 48, Pattern24(8, 6));
    // From empty input through a TIFF header with nothing behind it to half the file, with its
    // sensor data cut.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"not a raw file", Bytes(200, 0x55)},
        {"TIFF header only", Bytes(dng.begin(), dng.begin() + 8)},
        {"sensor data cut", Bytes(dng.begin(), dng.begin() + std::ptrdiff_t(dng.size() / 2))},
    };
    for (const auto& [what, data] : cases) EXPECT_TRUE(Refused(ioRAW, data)) << what;
}


// ---------------------------------------------------------------------------------------------
// WebP

void PutLe(Bytes& b, std::uint32_t v, int n) {
    // Appends n bytes of v, little-endian.
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A lossless still picture of one colour, encoded by libwebp.
Bytes SolidWebp(int w, int h, Rgba c) {
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < w * h; ++i) bgra.insert(bgra.end(), {c.b, c.g, c.r, c.a});
    std::uint8_t* out = nullptr;
    // libwebp encodes losslessly from BGRA rows of w × 4 bytes and allocates the output, which
    // WebPFree releases after the copy.
    const std::size_t size = WebPEncodeLosslessBGRA(bgra.data(), w, h, w * 4, &out);
    Bytes file(out, out + size);
    WebPFree(out);
    return file;
}

// An animation of the given frames (each a still file placed at an even position, not blended).
Bytes MakeAnimatedWebp(int w, int h, const std::vector<std::tuple<int, int, int, int, Bytes>>& frames) {
    Bytes body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
    // VP8X chunk: length 10, flags with the animation bit, then canvas width and height less one
    // in 3 bytes each.
    PutLe(body, 10, 4);
    body.insert(body.end(), {0x02, 0, 0, 0});  // animation
    PutLe(body, std::uint32_t(w - 1), 3);
    PutLe(body, std::uint32_t(h - 1), 3);
    body.insert(body.end(), {'A', 'N', 'I', 'M'});
    // ANIM chunk: length 6, then a background colour and a loop count.
    PutLe(body, 6, 4);
    PutLe(body, 0xFFFFFFFFu, 4);  // background
    PutLe(body, 0, 2);            // loop forever
    for (const auto& [x, y, fw, fh, still] : frames) {
        // Drops the still's 12 bytes of RIFF, size and WEBP, keeping its image chunks.
        const Bytes chunks(still.begin() + 12, still.end());  // the still file without its RIFF header
        body.insert(body.end(), {'A', 'N', 'M', 'F'});
        // An ANMF payload is 16 bytes of frame header followed by the image chunks.
        PutLe(body, std::uint32_t(16 + chunks.size()), 4);
        // Frame offsets are stored halved, hence the even positions.
        PutLe(body, std::uint32_t(x / 2), 3);
        PutLe(body, std::uint32_t(y / 2), 3);
        PutLe(body, std::uint32_t(fw - 1), 3);
        PutLe(body, std::uint32_t(fh - 1), 3);
        PutLe(body, 100, 3);  // duration
        body.push_back(0x02);  // do not blend, do not dispose
        body.insert(body.end(), chunks.begin(), chunks.end());
    }
    Bytes file = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after it, which is the body.
    PutLe(file, std::uint32_t(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(WebpCodec, ReadsStillPicturesWithAndWithoutAlpha) {
    const TIEBitmap hopper = Read(ioWEBP, LoadFile(DataPath("webp/hopper.webp")));
    EXPECT_FALSE(hopper.HasAlphaPlane());
    EXPECT_TRUE(SamePixels(LoadReference(DataPath("webp/hopper.ref.png")), hopper));
    const TIEBitmap transparent = Read(ioWEBP, LoadFile(DataPath("webp/transparent.webp")));
    EXPECT_TRUE(transparent.HasAlphaPlane());
    EXPECT_TRUE(SamePixels(LoadReference(DataPath("webp/transparent.ref.png")), transparent));
    // Lossless data comes back exactly, straight (not premultiplied) alpha included.
    const TIEBitmap solid = Read(ioWEBP, SolidWebp(3, 2, {200, 100, 50, 77}));
    // Lossless data comes back exactly; alpha 77 is not multiplied into the colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(solid, x, y), (Rgba{200, 100, 50, 77}));
}

TEST(WebpCodec, AnimationFramesAreComposedAndPickedByFrameIndex) {
    // A full-canvas red frame, then a 2 x 2 blue frame at (2, 0) that replaces what it covers.
    const Bytes anim = MakeAnimatedWebp(4, 3, {{0, 0, 4, 3, SolidWebp(4, 3, {255, 0, 0, 255})},
                                               {2, 0, 2, 2, SolidWebp(2, 2, {0, 0, 255, 255})}});
    int count = 0;
    const TIEBitmap first = Read(ioWEBP, anim, 0, &count);
    // The animation holds two frames.
    EXPECT_EQ(count, 2);
    // Frame 1 is returned composed over frame 0, so only its 2 x 2 area turns blue.
    const TIEBitmap second = Read(ioWEBP, anim, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(PixelAt(first, x, y), (Rgba{255, 0, 0})) << x << "," << y;
            const bool blue = x >= 2 && y < 2;
            EXPECT_EQ(PixelAt(second, x, y), (blue ? Rgba{0, 0, 255} : Rgba{255, 0, 0})) << x << "," << y;
        }
    // Index 2 is past the last frame, and a still picture has only frame 0.
    EXPECT_TRUE(Refused(ioWEBP, anim, 2));
    EXPECT_TRUE(Refused(ioWEBP, SolidWebp(2, 2, {1, 2, 3, 255}), 1));
}

TEST(MalformedWebp, DamagedFilesAreRefused) {
    const Bytes good = LoadFile(DataPath("webp/hopper.webp"));
    Bytes badSize = good;
    // In a simple lossy file the 12-byte RIFF header and 8-byte VP8 chunk header are followed by a
    // 3-byte frame tag and a 3-byte start code, so the 14-bit width is at 26–27.
    badSize[26] = 0xFF; badSize[27] = 0x3F;  // VP8 frame width of 16383 in a small file
    Bytes anim = MakeAnimatedWebp(4, 3, {{0, 0, 4, 3, SolidWebp(4, 3, {255, 0, 0, 255})}});
    ASSERT_GT(anim.size(), 10u);
    // The last 10 bytes of the frame data are cut off.
    anim.erase(anim.end() - 10, anim.end());
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"cut in half", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
        {"header only", Bytes(good.begin(), good.begin() + 12)},
        {"frame size beyond the data", badSize},
        {"animation cut", anim},
        {"not WebP", Bytes(64, 7)},
    };
    for (const auto& [what, data] : cases) EXPECT_TRUE(Refused(ioWEBP, data)) << what;
}

// ---------------------------------------------------------------------------------------------
// HEIF and AVIF

heif_error AppendHeif(heif_context*, const void* data, std::size_t size, void* user) {
    // `user` is the Bytes object handed to heif_context_write; each chunk it writes is appended.
    auto* out = static_cast<Bytes*>(user);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
    // Reports success with a non-null message.
    heif_error ok{};
    ok.code = heif_error_Ok;
    ok.message = "ok";
    return ok;
}

heif_image* SolidHeifImage(int w, int h, Rgba c) {
    heif_image* img = nullptr;
    // An interleaved 8-bit RGB image with a single plane.
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
    heif_image_add_plane(img, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    std::uint8_t* p = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are addressed through the plane's stride, which may exceed 3 × w.
            std::uint8_t* q = p + std::size_t(y) * stride + 3 * x;
            q[0] = c.r; q[1] = c.g; q[2] = c.b;
        }
    return img;
}

// Two pictures (64 x 48 with a 32 x 24 thumbnail, then 16 x 16) in one file of the format.
Bytes MakeHeif(heif_compression_format format) {
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(ctx, format, &encoder);
    // Quality 90 keeps the flat colours within the tolerance of 6 used below.
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* first = SolidHeifImage(64, 48, {200, 40, 40});
    heif_image* second = SolidHeifImage(16, 16, {40, 40, 200});
    heif_image_handle* handle = nullptr;
    heif_image_handle* thumb = nullptr;
    heif_context_encode_image(ctx, first, encoder, nullptr, &handle);
    // A thumbnail bounded by 32 pixels, so 64 x 48 becomes 32 x 24.
    heif_context_encode_thumbnail(ctx, first, handle, encoder, nullptr, 32, &thumb);
    // Handles are released once encoded; the encoded pictures stay in the context and are written
    // below.
    heif_image_handle_release(thumb);
    heif_image_handle_release(handle);
    heif_context_encode_image(ctx, second, encoder, nullptr, &handle);
    heif_image_handle_release(handle);
    Bytes out;
    heif_writer writer{1, AppendHeif};
    // Each chunk the context writes reaches AppendHeif with &out as its user pointer.
    heif_context_write(ctx, &writer, &out);
    heif_image_release(first);
    heif_image_release(second);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return out;
}

bool Near(const Rgba& a, const Rgba& b, int tolerance) {
    // Colour within the tolerance, alpha exactly equal.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           a.a == b.a;
}

TEST(HeifCodec, PicturesThumbnailsAndFrameIndexInHeicAndAvif) {
    int tested = 0;
    for (auto format : {heif_compression_HEVC, heif_compression_AV1}) {
        // Formats lacking either an encoder or a decoder in this libheif are skipped.
        if (!heif_have_encoder_for_format(format) || !heif_have_decoder_for_format(format)) continue;
#ifdef __SANITIZE_ADDRESS__
        // The HEVC encoder (x265) leaks a few internal blocks, which the leak checker reports.
        if (format == heif_compression_HEVC) continue;
#endif
        ++tested;
        SCOPED_TRACE(int(format));
        const Bytes file = MakeHeif(format);
        ASSERT_FALSE(file.empty());
        // The content alone must identify the file as HEIF.
        EXPECT_EQ(CodecForContent(file), &CodecOf(ioHEIF));
        TIOParams params;
        int count = 0;
        const TIEBitmap first = Read(ioHEIF, file, 0, &count, &params);
        // Two top-level pictures; the thumbnail is not counted.
        EXPECT_EQ(count, 2);
        ASSERT_EQ(first.Width(), 64);
        ASSERT_EQ(first.Height(), 48);
        EXPECT_TRUE(Near(PixelAt(first, 30, 20), {200, 40, 40}, 6)) << PixelAt(first, 30, 20);
        const TIEBitmap second = Read(ioHEIF, file, 1, nullptr, &params);
        ASSERT_EQ(second.Width(), 16);
        EXPECT_TRUE(Near(PixelAt(second, 8, 8), {40, 40, 200}, 6)) << PixelAt(second, 8, 8);
        // Index 2 lies beyond the two pictures.
        EXPECT_TRUE(Refused(ioHEIF, file, 2));

        params.PreferEmbeddedPreview = true;  // 32 x 24 is below the default 800 x 800
        EXPECT_EQ(Read(ioHEIF, file, 0, nullptr, &params).Width(), 64);
        // With the minimum at the thumbnail's size, the thumbnail is taken instead of the full
        // picture.
        params.PreviewMinWidth = 32;
        params.PreviewMinHeight = 24;
        const TIEBitmap thumb = Read(ioHEIF, file, 0, nullptr, &params);
        EXPECT_EQ(thumb.Width(), 32);
        EXPECT_EQ(thumb.Height(), 24);
    }
    // If neither format could run, the test is skipped rather than passing with nothing checked.
    if (!tested) GTEST_SKIP() << "libheif has no encoder and decoder for HEIC or AVIF here";
}

TEST(HeifCodec, ReadsAvifSamples) {
    const TIEBitmap hopper = Read(ioHEIF, LoadFile(DataPath("heif/hopper.avif")));
    const TIEBitmap ref = LoadReference(DataPath("heif/hopper.ref.png"));
    ASSERT_EQ(hopper.Width(), ref.Width());
    ASSERT_EQ(hopper.Height(), ref.Height());
    EXPECT_FALSE(hopper.HasAlphaPlane());
    long long error = 0;
    int worst = 0;
    for (int y = 0; y < ref.Height(); ++y)
        for (int x = 0; x < ref.Width(); ++x) {
            const Rgba a = PixelAt(hopper, x, y), b = PixelAt(ref, x, y);
            for (int d : {a.r - b.r, a.g - b.g, a.b - b.b}) {
                error += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    // Mean absolute error at most 1 per channel, and no single channel off by more than 16.
    EXPECT_LE(error / (ref.Width() * ref.Height() * 3), 1);
    EXPECT_LE(worst, 16);  // chroma upsampling at edges differs between decoders
    const TIEBitmap transparency = Read(ioHEIF, LoadFile(DataPath("heif/transparency.avif")));
    ASSERT_TRUE(transparency.HasAlphaPlane());
    // The sample must contain at least one non-opaque alpha value.
    EXPECT_FALSE(transparency.AlphaPlaneIfAny()->AllOpaque());
}

TEST(MalformedHeif, DamagedFilesAreRefused) {
    const Bytes good = LoadFile(DataPath("heif/hopper.avif"));
    // Truncated data, the first 32 bytes only, and bytes that are not HEIF at all.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"cut in half", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
        {"file type box only", Bytes(good.begin(), good.begin() + 32)},
        {"not HEIF", Bytes(100, 3)},
    };
    for (const auto& [what, data] : cases) EXPECT_TRUE(Refused(ioHEIF, data)) << what;
}

}  // namespace
}  // namespace vellumor
