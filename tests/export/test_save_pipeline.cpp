// Saving the reflection picture: merge, alpha by file type, trim, write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "TestPictures.h"
#include "export/CodecRegistry.h"
#include "export/FileTypes.h"
#include "export/SavePipeline.h"
#include "export/TImageEnIO.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {
namespace {

// Every pixel's colour encodes its position in the source picture.
RGB Source(int x, int y) { return RGB{std::uint8_t(x * 7 + 3), std::uint8_t(y * 11 + 5), std::uint8_t((x + y) % 251)}; }

RGB PixelAt(const TIEBitmap& b, int x, int y) { return reinterpret_cast<const RGB*>(b.Scanline(y))[x]; }
int AlphaAt(const TIEBitmap& b, int x, int y) {
    return b.HasAlphaPlane() ? b.AlphaPlaneIfAny()->GetPixel8(x, y) : 255;
}

// The source picture and the display document built from it, as the window holds them.
struct Built {
    TImageEnView source;
    TImageEnView display;
    ReflectionParams params;

    Built(int w, int h, ReflectionParams p) : params(p) {
        TIEBitmap& b = source.CurrentBitmap();
        b.Allocate(w, h, ie24RGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) reinterpret_cast<RGB*>(b.Scanline(y))[x] = Source(x, y);
        display.BlankImage();
        display.AddLayer();
        BuildReflection(display, source, params);
    }
    const TIEBitmap& picture() { return source.CurrentBitmap(); }
    const TIEBitmap& layer(int i) { return display.ImageLayerAt(i).Image(); }
};

ReflectionParams Params(int side, int space, int size, bool keepAlpha = true, TColor background = clWhite) {
    ReflectionParams p;
    p.Side = side;
    p.Space = space;
    p.SizePercent = size;
    p.KeepAlpha = keepAlpha;
    p.BackgroundColor = background;
    return p;
}

TEST(SavePipeline, BottomWorkedExampleKeepsPictureGapAndVisibleRows) {
    Built b(200, 100, Params(rsBottom, 10, 50));
    ASSERT_EQ(b.layer(0).Height(), 210);
    TImageEnView fresh;
    PrepareSavedDocument(fresh, b.display, b.picture(), b.params, iftPNG);
    const TIEBitmap& out = fresh.CurrentBitmap();
    ASSERT_EQ(out.Width(), 200);
    ASSERT_EQ(out.Height(), 160);
    EXPECT_EQ(PixelAt(out, 17, 0), Source(17, 0));
    EXPECT_EQ(PixelAt(out, 17, 99), Source(17, 99));
    EXPECT_EQ(AlphaAt(out, 17, 99), 255);
    for (int y : {100, 109}) EXPECT_EQ(AlphaAt(out, 17, y), 0) << "gap row " << y;
    // Rows 110..159: the reflection's first 50 rows, mirrored, faded in steps of 5.1.
    const struct {
        int row, level;
    } rows[] = {{0, 255}, {1, 250}, {2, 245}, {49, 5}};
    for (const auto& r : rows) {
        EXPECT_EQ(PixelAt(out, 17, 110 + r.row), Source(17, 99 - r.row)) << "reflection row " << r.row;
        EXPECT_EQ(AlphaAt(out, 17, 110 + r.row), r.level) << "reflection row " << r.row;
    }
}

TEST(SavePipeline, LeftWorkedExampleKeepsTheFadedColumns) {
    Built b(200, 100, Params(rsLeft, 10, 50));
    ASSERT_EQ(b.layer(0).Width(), 410);
    TImageEnView fresh;
    PrepareSavedDocument(fresh, b.display, b.picture(), b.params, iftPNG);
    const TIEBitmap& out = fresh.CurrentBitmap();
    ASSERT_EQ(out.Width(), 310);
    ASSERT_EQ(out.Height(), 100);
    // Columns 0..99 are reflection columns 100..199, i.e. source columns 99..0.
    EXPECT_EQ(PixelAt(out, 0, 4), Source(99, 4));
    EXPECT_EQ(PixelAt(out, 99, 4), Source(0, 4));
    EXPECT_EQ(AlphaAt(out, 99, 4), 255);  // next to the gap
    EXPECT_EQ(AlphaAt(out, 0, 4), 3);     // the last faded column: 255 - 99 * 2.55
    EXPECT_EQ(AlphaAt(out, 105, 4), 0);   // gap
    EXPECT_EQ(PixelAt(out, 110, 4), Source(0, 4));
    EXPECT_EQ(PixelAt(out, 309, 4), Source(199, 4));
}

TEST(SavePipeline, TrimBySizeAndGap) {
    const struct {
        int side, space, size, w, h, expectW, expectH;
    } cases[] = {
        {rsBottom, 10, 100, 200, 100, 200, 210},  // size 100: nothing trimmed
        {rsBottom, 10, 0, 200, 100, 200, 110},    // size 0: picture and gap
        {rsTop, 0, 33, 200, 100, 200, 133},
        {rsRight, 5, 0, 40, 30, 45, 30},
        {rsRight, -50, 50, 100, 20, 100, 20},     // the picture, its right half under the reflection
        {rsNone, 10, 50, 40, 30, 90, 70},         // no side: no trim; the merge holds both layers
    };
    for (const auto& c : cases) {
        Built b(c.w, c.h, Params(c.side, c.space, c.size));
        TImageEnView fresh;
        PrepareSavedDocument(fresh, b.display, b.picture(), b.params, iftPNG);
        EXPECT_EQ(fresh.CurrentBitmap().Width(), c.expectW) << "side " << c.side << " size " << c.size;
        EXPECT_EQ(fresh.CurrentBitmap().Height(), c.expectH) << "side " << c.side << " size " << c.size;
    }
}

TEST(SavePipeline, OverlapBlendsTheReflectionOverThePicture) {
    // Right, gap -50, 100 wide: reflection column 0 (level 255) lies over picture column 50.
    Built b(100, 20, Params(rsRight, -50, 50));
    TImageEnView fresh;
    PrepareSavedDocument(fresh, b.display, b.picture(), b.params, iftPNG);
    const TIEBitmap& out = fresh.CurrentBitmap();
    EXPECT_EQ(PixelAt(out, 50, 3), Source(99, 3));
    EXPECT_EQ(PixelAt(out, 49, 3), Source(49, 3));
    EXPECT_EQ(AlphaAt(out, 99, 3), 255);  // reflection column 49 fades over an opaque picture
}

TEST(SavePipeline, AlphaByFileType) {
    // A white background: which file types keep the fade as alpha.
    const struct {
        int type;
        bool hasAlpha;
    } cases[] = {
        {iftPNG, true}, {iftTIFF, true}, {iftJPEG, false}, {iftBMP, false},
        {iftPSD, false}, {iftUnknown, false}, {iftPDF, false},
    };
    for (const auto& c : cases) {
        Built b(20, 10, Params(rsBottom, 0, 100));
        TImageEnView fresh;
        PrepareSavedDocument(fresh, b.display, b.picture(), b.params, c.type);
        const TIEBitmap& out = fresh.CurrentBitmap();
        EXPECT_EQ(out.HasAlphaPlane(), c.hasAlpha) << "type " << c.type;
        // Reflection row 1 (level 230 with 10 rows: step 25.5, 229.5 -> 230) of source row 8.
        const RGB s = Source(3, 8);
        const RGB got = PixelAt(out, 3, 11);
        if (c.hasAlpha) {
            EXPECT_EQ(got, s);
            EXPECT_EQ(AlphaAt(out, 3, 11), 230);
        } else {
            auto blend = [](int v) { return std::uint8_t(255 + (((v - 255) * 230 * 1024) >> 18)); };
            EXPECT_EQ(got, (RGB{blend(s.b), blend(s.g), blend(s.r)})) << "type " << c.type;
        }
    }
}

TEST(SavePipeline, GifAndIcoKeyExactlyTheBackgroundColour) {
    for (int type : {int(iftGIF), int(iftICO)}) {
        for (bool keepAlpha : {true, false}) {
            Built b(20, 10, Params(rsBottom, 2, 100, keepAlpha, MakeColor(10, 20, 30)));
            // A picture pixel that happens to be the background colour, and one just beside it (below
            // it in blue: an opaque byte above the background's would be lowered onto it by the blend).
            TIEBitmap& pic = b.source.CurrentBitmap();
            reinterpret_cast<RGB*>(pic.Scanline(0))[0] = RGB{30, 20, 10};
            reinterpret_cast<RGB*>(pic.Scanline(0))[1] = RGB{29, 20, 10};
            BuildReflection(b.display, b.source, b.params);
            TImageEnView fresh;
            PrepareSavedDocument(fresh, b.display, b.picture(), b.params, type);
            const TIEBitmap& out = fresh.CurrentBitmap();
            SCOPED_TRACE(::testing::Message() << "type " << type << " keep alpha " << keepAlpha);
            ASSERT_TRUE(out.HasAlphaPlane());
            EXPECT_EQ(AlphaAt(out, 0, 0), 0);
            EXPECT_EQ(AlphaAt(out, 1, 0), 255);
            EXPECT_EQ(AlphaAt(out, 5, 5), 255);
            EXPECT_EQ(PixelAt(out, 5, 11), (RGB{30, 20, 10}));  // the gap, blended to the background
            EXPECT_EQ(AlphaAt(out, 5, 11), 0);
            EXPECT_EQ(AlphaAt(out, 5, 12), 255);  // the faded reflection is opaque once blended
            for (int y = 0; y < out.Height(); ++y) {
                for (int x = 0; x < out.Width(); ++x) {
                    const bool key = PixelAt(out, x, y) == RGB{30, 20, 10};
                    ASSERT_EQ(AlphaAt(out, x, y), key ? 0 : 255) << x << "," << y;
                }
            }
        }
    }
}

TEST(SavePipeline, RemovedAlphaIsNotBlendedTwice) {
    // With the alpha removed the display already shows the layers on the background colour: the
    // saved picture has exactly the display's colours, and JPEG gives the same picture whether
    // the box is checked or not.
    const TColor background = MakeColor(200, 60, 0);
    for (int side : {int(rsBottom), int(rsLeft)}) {
        SCOPED_TRACE(::testing::Message() << "side " << side);
        Built removed(30, 12, Params(side, 4, 60, false, background));
        Built kept(30, 12, Params(side, 4, 60, true, background));
        TImageEnView savedRemoved, savedKept;
        PrepareSavedDocument(savedRemoved, removed.display, removed.picture(), removed.params, iftJPEG);
        PrepareSavedDocument(savedKept, kept.display, kept.picture(), kept.params, iftJPEG);
        const TIEBitmap& a = savedRemoved.CurrentBitmap();
        const TIEBitmap& k = savedKept.CurrentBitmap();
        ASSERT_EQ(a.Width(), k.Width());
        ASSERT_EQ(a.Height(), k.Height());
        // The trim reaches the writer with a fully opaque plane: nothing transparent is left.
        for (int y = 0; y < a.Height(); ++y) {
            for (int x = 0; x < a.Width(); ++x) {
                ASSERT_EQ(PixelAt(a, x, y), PixelAt(k, x, y)) << x << "," << y;
                ASSERT_EQ(AlphaAt(a, x, y), 255);
            }
        }
        // Display pixels (reflection layer, flattened) equal the saved ones where they land.
        const TIEBitmap& shown = removed.layer(1);
        const int offX = side == rsLeft ? -(30 - 30 * 60 / 100) : 0;  // trimmed columns on the left
        const int offY = side == rsBottom ? 12 + 4 : 0;
        for (int y = 0; y < (side == rsBottom ? 7 : 12); ++y) {
            for (int x = (side == rsLeft ? 12 : 0); x < 30; ++x) {
                ASSERT_EQ(PixelAt(a, x + offX, y + offY), PixelAt(shown, x, y)) << x << "," << y;
            }
        }
        // And the gap shows the background colour exactly.
        const int gapX = side == rsLeft ? 18 + 1 : 3, gapY = side == rsLeft ? 3 : 13;
        EXPECT_EQ(PixelAt(a, gapX, gapY), SplitColor(background));
    }
}

TEST(SavePipeline, RemovedAlphaSavesWhatTheWindowShowsWhereTheReflectionOverlaps) {
    // Gap -10 on the Right: the window draws the flattened reflection opaque over the picture.
    Built b(30, 12, Params(rsRight, -10, 100, false, MakeColor(0, 0, 255)));
    TImageEnView fresh;
    PrepareSavedDocument(fresh, b.display, b.picture(), b.params, iftBMP);
    const TIEBitmap& out = fresh.CurrentBitmap();
    ASSERT_EQ(out.Width(), 50);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 50; ++x) {
            const RGB shown = x >= 20 ? PixelAt(b.layer(1), x - 20, y) : PixelAt(b.layer(0), x, y);
            ASSERT_EQ(PixelAt(out, x, y), shown) << x << "," << y;
        }
    }
}

TEST(SavePipeline, PsdWithTheAlphaRemovedIsMergedAndTrimmed) {
    Built b(20, 10, Params(rsBottom, 2, 50, false));
    TImageEnView fresh;
    PrepareSavedDocument(fresh, b.display, b.picture(), b.params, iftPSD);
    EXPECT_EQ(fresh.LayerCount(), 1);
    EXPECT_EQ(fresh.CurrentBitmap().Height(), 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(AlphaAt(fresh.CurrentBitmap(), x, y), 255) << x << "," << y;
}

bool SameLayers(TImageEnView& a, TImageEnView& b) {
    if (a.LayerCount() != b.LayerCount()) return false;
    for (int i = 0; i < a.LayerCount(); ++i) {
        const TIEBitmap& x = a.ImageLayerAt(i).Image();
        const TIEBitmap& y = b.ImageLayerAt(i).Image();
        if (x.Width() != y.Width() || x.Height() != y.Height() || x.PixelFormat() != y.PixelFormat()) return false;
        if (std::memcmp(x.Bits(), y.Bits(), x.BitsSize()) != 0) return false;
        if (x.HasAlphaPlane() != y.HasAlphaPlane()) return false;
        if (x.HasAlphaPlane() &&
            std::memcmp(x.AlphaPlaneIfAny()->Bits(), y.AlphaPlaneIfAny()->Bits(), x.AlphaPlaneIfAny()->BitsSize()) != 0)
            return false;
        if (a.LayerAt(i).PosX != b.LayerAt(i).PosX || a.LayerAt(i).PosY != b.LayerAt(i).PosY) return false;
    }
    return true;
}

TEST(SavePipeline, WritesTheTrimmedPictureAndLeavesTheDisplayAlone) {
    testing::TTempFolder folder;
    Built b(40, 20, Params(rsBottom, 3, 50));
    Built untouched(40, 20, Params(rsBottom, 3, 50));
    const std::string name = folder.File("out.png");
    EXPECT_EQ(SaveReflectionPicture(b.display, b.picture(), b.params, name, TIOParams{}), TSaveResult::MergedPicture);
    EXPECT_TRUE(SameLayers(b.display, untouched.display));

    TImageEnView back;
    ASSERT_TRUE(ReadPictureFile(back, name));
    const TIEBitmap& got = back.CurrentBitmap();
    ASSERT_EQ(got.Width(), 40);
    ASSERT_EQ(got.Height(), 33);
    const TIEBitmap rgb = testing::ToRGB24(got);
    EXPECT_EQ(PixelAt(rgb, 9, 19), Source(9, 19));
    EXPECT_EQ(AlphaAt(got, 9, 21), 0);
    EXPECT_EQ(PixelAt(rgb, 9, 24), Source(9, 18));
    EXPECT_EQ(AlphaAt(got, 9, 24), 230);  // reflection row 1 of 10 visible: 255 - 25.5 -> 230 (halves to even: 229.5)
}

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(SavePipeline, PsdWithTheAlphaKeptWritesTheLayeredDisplayUntrimmed) {
    testing::TTempFolder folder;
    Built b(20, 10, Params(rsBottom, 2, 50));  // display canvas 20 x 22; a merged save would be 20 x 17
    TImageEnIO& displayIO = PictureIO(b.display);
    displayIO.Params.JPEG_Quality = 42;  // whatever the display's I/O held stays as it was
    const std::string name = folder.File("layers.psd");
    EXPECT_EQ(SaveReflectionPicture(b.display, b.picture(), b.params, name, TIOParams{}),
              TSaveResult::LayeredDocument);
    EXPECT_EQ(displayIO.Params.JPEG_Quality, 42);

    const std::vector<std::uint8_t> bytes = testing::ReadBytes(name);
    ASSERT_GT(bytes.size(), 64u);
    ASSERT_EQ(std::memcmp(bytes.data(), "8BPS", 4), 0);
    EXPECT_EQ(BigEndian32(bytes, 14), 22u);  // height
    EXPECT_EQ(BigEndian32(bytes, 18), 20u);  // width
    // Colour mode data and image resources, then the layer and mask section: its length, the layer
    // info length, the layer count (negative: the merged picture has transparency), the records.
    std::size_t at = 26;
    at += 4 + BigEndian32(bytes, at);
    at += 4 + BigEndian32(bytes, at);
    at += 4 + 4;
    const int count = std::abs(std::int16_t(bytes[at] << 8 | bytes[at + 1]));
    EXPECT_EQ(count, 2);
    at += 2;
    // Layer 0: top 0, left 0, bottom 22, right 20.
    EXPECT_EQ(BigEndian32(bytes, at), 0u);
    EXPECT_EQ(BigEndian32(bytes, at + 8), 22u);
    EXPECT_EQ(BigEndian32(bytes, at + 12), 20u);

    TImageEnView back;
    ASSERT_TRUE(ReadPictureFile(back, name));
    EXPECT_EQ(back.CurrentBitmap().Width(), 20);
    EXPECT_EQ(back.CurrentBitmap().Height(), 22);
}

TEST(SavePipeline, WriterOptionsApplyToTheFileWritten) {
    testing::TTempFolder folder;
    Built b(64, 32, Params(rsBottom, 0, 100));
    TIOParams stored, compressed;
    stored.PNG_Compression = 0;
    compressed.PNG_Compression = 9;
    SaveReflectionPicture(b.display, b.picture(), b.params, folder.File("stored.png"), stored);
    SaveReflectionPicture(b.display, b.picture(), b.params, folder.File("compressed.png"), compressed);
    const auto storedSize = std::filesystem::file_size(folder.File("stored.png"));
    const auto compressedSize = std::filesystem::file_size(folder.File("compressed.png"));
    EXPECT_GE(storedSize, 64u * 64u * 4u);  // no compression: at least the raw colour and alpha bytes
    EXPECT_LT(compressedSize, storedSize);
}

TEST(SavePipeline, UnclaimedExtensionUsesTheFreshWriterChoiceNotTheLastReadType) {
    testing::TTempFolder folder;
    Built b(16, 8, Params(rsBottom, 0, 100));
    TIOParams params;
    params.FileType = ioPNG;  // as if the display had last read a PNG
    const std::string name = folder.File("out.abc");
    SaveReflectionPicture(b.display, b.picture(), b.params, name, params);
    const auto bytes = testing::ReadBytes(name);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(std::memcmp(bytes.data(), "\xFF\xD8\xFF", 3), 0) << "JPEG data";
}

TEST(SavePipeline, AFailedWriteRaisesAndKeepsTheEarlierFile) {
    testing::TTempFolder folder;
    Built b(16, 8, Params(rsBottom, 0, 100));
    // A folder of the target's name cannot be replaced.
    const std::string name = folder.File("taken.png");
    std::filesystem::create_directory(name);
    EXPECT_THROW(SaveReflectionPicture(b.display, b.picture(), b.params, name, TIOParams{}), EVellumorError);
    EXPECT_TRUE(std::filesystem::is_directory(name));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace vellumor
