// Readers and writers of PCX, DCX, Targa, WBMP, JPEG 2000, PostScript/EPS/PDF, PSD, WebP, HEIF/AVIF
// and camera raw, exercised through the codec registry.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "export/CodecRegistry.h"
#include "imaging/TIEBitmap.h"
#include "imaging/TIELayer.h"
#include "imaging/TImageEnView.h"

namespace vellumor {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string DataPath(const std::string& rel) { return std::string(VELLUMOR_TEST_DATA) + "/" + rel; }

Bytes LoadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << path;
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

const TCodec& CodecOf(int ioType) {
    const TCodec* codec = CodecForIOType(ioType);
    if (!codec) throw std::runtime_error("no codec for IOType " + std::to_string(ioType));
    return *codec;
}

TIEBitmap Read(int ioType, const Bytes& data, int frameIndex = 0, int* imageCount = nullptr,
               TIOParams* paramsIn = nullptr) {
    TIOParams local;
    TIOParams& params = paramsIn ? *paramsIn : local;
    params.FrameIndex = frameIndex;
    TCodecReadContext ctx{params, {}, {}};
    TIEBitmap out;
    CodecOf(ioType).Read(data, out, ctx);
    if (imageCount) *imageCount = params.ImageCount;
    return out;
}

Bytes Write(int ioType, const TIEBitmap& picture, const TImageEnView* document = nullptr,
            const std::string& fileName = {}, TIOParams params = {}) {
    TCodecWriteContext ctx{params, document, fileName};
    Bytes out;
    CodecOf(ioType).Write(picture, ctx, out);
    return out;
}

struct Rgba {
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
        case ie1g: c.r = c.g = c.b = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0; break;
        case ie8g: c.r = c.g = c.b = row[x]; break;
        case ie8p: {
            const RGB p = b.Palette()[row[x]];
            c.r = p.r; c.g = p.g; c.b = p.b;
            break;
        }
        case ie24RGB: c.b = row[3 * x]; c.g = row[3 * x + 1]; c.r = row[3 * x + 2]; break;
        default: ADD_FAILURE() << "unexpected pixel format " << int(b.PixelFormat()); break;
    }
    if (const TIEBitmap* a = b.AlphaPlaneIfAny()) c.a = a->Scanline(y)[x];
    return c;
}

// Every pixel of `actual` equals `expected`; reports the first difference.
::testing::AssertionResult SamePixels(const TIEBitmap& expected, const TIEBitmap& actual, bool compareAlpha = true) {
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height())
        return ::testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height() << ", expected "
                                             << expected.Width() << "x" << expected.Height();
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            Rgba e = PixelAt(expected, x, y), a = PixelAt(actual, x, y);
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
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path;
        return out;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path;
        return out;
    }
    out.Allocate(int(image.width), int(image.height), ie24RGB);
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
            p[0] = std::uint8_t(x * 37 + y * 11 + seed);
            p[1] = std::uint8_t(x * 5 + y * 71 + 3 * seed);
            p[2] = std::uint8_t(x * 113 + y * 29 + 7 * seed);
        }
    return b;
}

void SetPixel(TIEBitmap& b, int x, int y, Rgba c) {
    std::uint8_t* p = b.Scanline(y) + 3 * x;
    p[0] = c.b; p[1] = c.g; p[2] = c.r;
    if (b.HasAlphaPlane()) b.AlphaPlane().SetPixel8(x, y, c.a);
}

// Runs the reader and expects it to refuse the data with the project's error type.
::testing::AssertionResult Refused(int ioType, const Bytes& data, int frameIndex = 0) {
    try {
        TIEBitmap b = Read(ioType, data, frameIndex);
        return ::testing::AssertionFailure() << "read a " << b.Width() << "x" << b.Height() << " picture";
    } catch (const EVellumorError&) {
        return ::testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "threw a foreign exception: " << e.what();
    }
}

void Put16LE(Bytes& b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// ---------------------------------------------------------------------------------------------
// Registry entries

TEST(MoreCodecsRegistry, TypesExtensionsAndFlags) {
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ioType);
        const TCodec& c = CodecOf(row.ioType);
        EXPECT_EQ(c.ReadExtensions, row.readExts);
        EXPECT_EQ(c.WriteExtensions, row.writeExts);
        EXPECT_EQ(c.Lossless, row.lossless);
        EXPECT_EQ(c.AlphaKind, row.alphaKind);
        for (const auto& ext : row.readExts) EXPECT_EQ(CodecForReadExtension(ext), &c) << ext;
        for (const auto& ext : row.writeExts) EXPECT_EQ(CodecForWriteExtension(ext), &c) << ext;
    }
    EXPECT_EQ(CodecForReadExtension("WIN"), nullptr);  // Targa's WIN is a write-only name
}

// ---------------------------------------------------------------------------------------------
// PCX

TEST(PcxCodec, WritesEachFormatAndReadsItBack) {
    // ie1g as 1 bit, ie8p with 16 colours as 1 bit in 4 planes, with more as 8 bits, ie8g as 8 bits
    // with a gray palette, colour as 24 bits in 3 planes.
    struct Case {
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
                    for (int i = 0; i < pic.RowLen(); ++i) row[i] = std::uint8_t(0x5A ^ (y * 0x33) ^ i);
                } else {
                    for (int x = 0; x < w; ++x) row[x] = std::uint8_t((x * 13 + y * 7) % c.colours);
                }
            }
        }
        const Bytes file = Write(ioPCX, pic);
        ASSERT_GE(file.size(), 128u);
        EXPECT_EQ(file[0], 0x0A);
        EXPECT_EQ(file[2], 1);  // RLE
        EXPECT_EQ(file[3], c.bits);
        EXPECT_EQ(file[65], c.planes);
        const int bpl = file[66] | (file[67] << 8);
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
    const Bytes body(file.begin() + 128, file.end());
    EXPECT_EQ(body, (Bytes{0xC2, 0xC8, 0xC2, 0x00, 0x00, 0x05}));
}

TEST(PcxCodec, RunsMayContinueIntoTheNextLine) {
    // 8-bit gray 3 x 2 with bytes per line 4: one run of 8 covers both lines.
    Bytes file(128, 0);
    file[0] = 0x0A; file[1] = 5; file[2] = 1; file[3] = 8;
    Put16LE(file, 8, 2); Put16LE(file, 10, 1);
    file[65] = 1; Put16LE(file, 66, 4);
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
        EXPECT_EQ(b.Width(), 447);
        EXPECT_EQ(b.Height(), 144);
        EXPECT_EQ(PixelAt(b, 0, 0), (Rgba{255, 255, 255}));
        EXPECT_EQ(PixelAt(b, 446, 143), (Rgba{255, 255, 255}));
    }
}

TEST(MalformedPcx, HeadersThatLieAndShortDataAreRefused) {
    // A valid 24-bit 4 x 2 picture to mutate.
    const Bytes good = Write(ioPCX, Pattern24(4, 2));
    ASSERT_NO_THROW(Read(ioPCX, good));
    struct Mutation {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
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
        {"data cut in a run", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"header cut", [](Bytes& b) { b.resize(100); }},
        {"uncompressed data short", [](Bytes& b) { b[2] = 0; b.resize(128 + 20); }},
    };
    for (const Mutation& m : mutations) {
        Bytes bad = good;
        m.apply(bad);
        EXPECT_TRUE(Refused(ioPCX, bad)) << m.what;
    }
    EXPECT_TRUE(Refused(ioPCX, LoadFile(DataPath("pcx/01r_00.pcx"))));
    EXPECT_TRUE(Refused(ioPCX, LoadFile(DataPath("pcx/ossfuzz-4836216264589312.pcx"))));
    EXPECT_TRUE(Refused(ioPCX, Bytes{}));
}

// ---------------------------------------------------------------------------------------------
// DCX

Bytes MakeDcx(const std::vector<Bytes>& pages) {
    Bytes file = {0xB1, 0x68, 0xDE, 0x3A};
    std::uint32_t offset = std::uint32_t(4 + 4 * (pages.size() + 1));
    for (const Bytes& p : pages) {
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
    const std::vector<TIEBitmap> pages = {Pattern24(3, 4, 1), gray, pal};
    std::vector<Bytes> files;
    for (const auto& p : pages) files.push_back(Write(ioPCX, p));
    const Bytes dcx = MakeDcx(files);
    for (int i = 0; i < 3; ++i) {
        int count = 0;
        const TIEBitmap b = Read(ioDCX, dcx, i, &count);
        EXPECT_EQ(count, 3);
        EXPECT_TRUE(SamePixels(pages[i], b)) << "page " << i;
    }
    EXPECT_TRUE(Refused(ioDCX, dcx, 3));
    EXPECT_TRUE(Refused(ioDCX, dcx, -1));
}

TEST(DcxCodec, WritesOnePageWithTheFullOffsetTable) {
    const TIEBitmap pic = Pattern24(7, 3);
    const Bytes dcx = Write(ioDCX, pic);
    ASSERT_GT(dcx.size(), 4100u);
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
    offsetPastEnd[4] = 0xFF; offsetPastEnd[5] = 0xFF;
    Bytes offsetIntoMagic = good;
    offsetIntoMagic[4] = 2; offsetIntoMagic[5] = 0;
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
struct TgaSpec {
    int type = 2;   // 1, 2, 3 (+8 for RLE)
    int depth = 24; // bits per pixel
    int alphaBits = 0;
    bool top = true, right = false;
    int mapDepth = 0;
    std::vector<Bytes> map = {};  // colour-map entries in file layout
};

Bytes MakeTga(const TgaSpec& s, int w, int h, const std::vector<Bytes>& pixelsTopDown) {
    Bytes f(18, 0);
    f[0] = 3;  // an identification field that must be skipped
    f[1] = s.map.empty() ? 0 : 1;
    f[2] = std::uint8_t(s.type);
    Put16LE(f, 5, unsigned(s.map.size()));
    f[7] = std::uint8_t(s.mapDepth);
    Put16LE(f, 12, unsigned(w));
    Put16LE(f, 14, unsigned(h));
    f[16] = std::uint8_t(s.depth);
    f[17] = std::uint8_t(s.alphaBits | (s.top ? 0x20 : 0) | (s.right ? 0x10 : 0));
    f.insert(f.end(), {'i', 'd', '!'});
    for (const Bytes& e : s.map) f.insert(f.end(), e.begin(), e.end());
    std::vector<Bytes> order;
    for (int r = 0; r < h; ++r) {
        const int y = s.top ? r : h - 1 - r;
        for (int i = 0; i < w; ++i) order.push_back(pixelsTopDown[std::size_t(y) * w + (s.right ? w - 1 - i : i)]);
    }
    if (s.type & 8) {
        for (std::size_t i = 0; i < order.size();) {
            if (i + 1 < order.size() && order[i] == order[i + 1]) {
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
    for (const Rgba& c : logical) pixels.push_back({c.b, c.g, c.r});
    for (int type : {2, 10})
        for (bool top : {false, true})
            for (bool right : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "type " << type << " top " << top << " right " << right);
                const TIEBitmap b = Read(ioTGA, MakeTga({type, 24, 0, top, right}, 3, 2, pixels));
                ASSERT_EQ(b.PixelFormat(), ie24RGB);
                EXPECT_FALSE(b.HasAlphaPlane());
                for (int i = 0; i < 6; ++i) EXPECT_EQ(PixelAt(b, i % 3, i / 3), logical[i]) << i;
            }
}

TEST(TgaCodec, PixelDepthsAndColourMaps) {
    struct Case {
        const char* what;
        TgaSpec spec;
        std::vector<Bytes> pixels;  // 2 x 1
        TIEPixelFormat format;
        bool alpha;
        std::vector<Rgba> expected;
    };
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
        const TIEBitmap b = Read(ioTGA, MakeTga(c.spec, 2, 1, c.pixels));
        EXPECT_EQ(b.PixelFormat(), c.format);
        EXPECT_EQ(b.HasAlphaPlane(), c.alpha);
        for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(b, x, 0), c.expected[x]) << x;
    }
}

TEST(TgaCodec, ReadsSampleFilesInEveryModeOriginAndEncoding) {
    for (const char* mode : {"l", "la", "p", "rgb", "rgba"}) {
        SCOPED_TRACE(mode);
        const std::string base = std::string("tga/200x32_") + mode + "_";
        const TIEBitmap first = Read(ioTGA, LoadFile(DataPath(base + "tl_raw.tga")));
        for (const char* variant : {"tl_rle", "bl_raw", "bl_rle"})
            EXPECT_TRUE(SamePixels(first, Read(ioTGA, LoadFile(DataPath(base + variant + ".tga"))))) << variant;
        if (std::string(mode) != "la") {
            EXPECT_TRUE(SamePixels(LoadReference(DataPath(std::string("tga/200x32_") + mode + ".ref.png")), first));
        }
    }
    // The gray-and-alpha file holds the gray picture plus transparency.
    const TIEBitmap gray = Read(ioTGA, LoadFile(DataPath("tga/200x32_l_tl_raw.tga")));
    const TIEBitmap grayAlpha = Read(ioTGA, LoadFile(DataPath("tga/200x32_la_tl_raw.tga")));
    EXPECT_TRUE(grayAlpha.HasAlphaPlane());
    EXPECT_TRUE(SamePixels(gray, grayAlpha, false));
}

TEST(TgaCodec, ReadsRightToLeftSampleAndRowCrossingPackets) {
    // Pixel (90, 90) of the top-right variant lies in the black quarter of the mirrored picture.
    const TIEBitmap b = Read(ioTGA, LoadFile(DataPath("tga/rgb32rle_top_right.tga")));
    const Rgba c = PixelAt(b, 90, 90);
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
    ASSERT_EQ(file.size(), 18u + 5 * 3 * 3 + 26);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18),
              (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 24, 0}));
    EXPECT_EQ(0, std::memcmp(file.data() + 18, pic.Scanline(2), 15));  // bottom row first
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + file.size() - 18), "TRUEVISION-XFILE.");
    const TIEBitmap back = Read(ioTGA, file);
    EXPECT_FALSE(back.HasAlphaPlane());
    EXPECT_TRUE(SamePixels(pic, back, false));
    // Other formats are written as their colours.
    TIEBitmap gray(3, 2, ie8g);
    gray.Fill(77);
    EXPECT_TRUE(SamePixels(gray, Read(ioTGA, Write(ioTGA, gray))));
}

TEST(MalformedTga, HeadersThatLieAndShortDataAreRefused) {
    std::vector<Bytes> px(6, Bytes{1, 2, 3});
    const Bytes raw = MakeTga({2, 24, 0, true, false}, 3, 2, px);
    const Bytes rle = MakeTga({10, 24, 0, true, false}, 3, 2, px);
    const Bytes mapped = MakeTga({1, 8, 0, true, false, 24, {{1, 2, 3}}}, 3, 2, std::vector<Bytes>(6, Bytes{0}));
    ASSERT_NO_THROW(Read(ioTGA, raw));
    ASSERT_NO_THROW(Read(ioTGA, rle));
    ASSERT_NO_THROW(Read(ioTGA, mapped));
    struct Mutation {
        const char* what;
        const Bytes* base;
        std::function<void(Bytes&)> apply;
    };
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
    EXPECT_TRUE(Refused(ioTGA, LoadFile(DataPath("tga/cross_scan_line_truncated.tga"))));
    EXPECT_TRUE(Refused(ioTGA, LoadFile(DataPath("tga/p_8.tga"))));
}

// ---------------------------------------------------------------------------------------------
// WBMP

TEST(WbmpCodec, BlackAndWhiteRoundTripAndHeader) {
    TIEBitmap pic(200, 3, ie1g);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < pic.RowLen(); ++i) pic.Scanline(y)[i] = std::uint8_t(i * 29 + y * 101);
    const Bytes file = Write(ioWBMP, pic);
    // Type 0, fixed header 0, width 200 as two bytes (1, 72), height 3, then 25 bytes a row.
    ASSERT_EQ(file.size(), 5u + 3 * 25);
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
    const std::vector<Rgba> expected = {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(back, x, 0), expected[x]) << x;
}

TEST(MalformedWbmp, BadHeadersAndShortDataAreRefused) {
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
    EXPECT_NO_THROW(Read(ioWBMP, Bytes{0, 0, 16, 2, 0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace vellumor
