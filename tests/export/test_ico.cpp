/*
 * Checks the icon and cursor codecs with files built byte by byte. DibEntry makes a bitmap entry
 * with a known colour pattern and an AND mask over column 0, and IconFile wraps entries in a
 * directory. The reader tests pick entries by frame index and check whether transparency comes
 * from the mask or from the alpha bytes. The writer test checks the directory's size bytes,
 * whether the entry is stored as PNG, and that only fully transparent pixels stay transparent
 * after a round trip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/TIOParams.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& v, unsigned x) {
    v.push_back(std::uint8_t(x));
    v.push_back(std::uint8_t(x >> 8));
}
void Put32(Bytes& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A DIB entry: bits 8 (two-colour palette, index = x & 1) or 32 (colour from x, alpha `alpha`),
// with an AND mask that is set for column 0.
Bytes DibEntry(int size, int bits, std::uint8_t alpha) {
    Bytes e;
    Put32(e, 40);
    Put32(e, std::uint32_t(size));
    // The header height is twice the size, because the colour rows are followed by the same number
    // of mask rows.
    Put32(e, std::uint32_t(size * 2));
    Put16(e, 1);
    Put16(e, unsigned(bits));
    // The six zero fields that follow the bit count, starting with compression.
    for (int i = 0; i < 6; ++i) Put32(e, 0);
    if (bits == 8) {
        // This entry is stored as FF 00 00 00, blue first, so index 0 reads as blue and index 1 as
        // green; the other 254 entries are black.
        Put32(e, 0x0000FF);  // blue
        Put32(e, 0x00FF00);  // green
        for (int i = 2; i < 256; ++i) Put32(e, 0);
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (bits == 8) {
                e.push_back(std::uint8_t(x & 1));
            } else {
                // Blue x, green y, red 7, then alpha: at y 0, x 3 the bytes are 03 00 07 and the
                // alpha byte.
                e.insert(e.end(), {std::uint8_t(x), std::uint8_t(y), 7, alpha});
            }
        }
        while ((e.size() - 40) % 4) e.push_back(0);
    }
    // Mask rows hold 1 bit per pixel padded to 4 bytes, so any size up to 32 gives 4 bytes.
    const int maskRow = ((size + 31) / 32) * 4;
    for (int y = 0; y < size; ++y) {
        // The top bit is column 0, so only that column is masked.
        e.push_back(0x80);
        e.insert(e.end(), std::size_t(maskRow - 1), std::uint8_t(0));
    }
    return e;
}

// Type 1 makes an icon and 2 a cursor. Each directory entry records width and height 0, so the
// reader must take the sizes from the entries themselves.
Bytes IconFile(int type, const std::vector<Bytes>& entries) {
    Bytes out;
    Put16(out, 0);
    Put16(out, unsigned(type));
    Put16(out, unsigned(entries.size()));
    // Data starts after the 6-byte header and 16 bytes per directory entry: 6 + 16 * 3 = 54 for
    // three entries.
    std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
    for (const Bytes& e : entries) {
        out.insert(out.end(), {0, 0, 0, 0});
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, std::uint32_t(e.size()));
        Put32(out, offset);
        offset += std::uint32_t(e.size());
    }
    for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

TEST(IcoReader, NumbersEntriesFromTheLargestAndPicksByFrameIndex) {
    const Bytes png = WriteAs(ioPNG, MakeRampPicture(40, 40, true));
    // In the file the entries are 16, 40 and 32 pixels; the frames must come out largest first as
    // 40, 32, 16. The middle entry is a complete PNG file.
    const Bytes file = IconFile(1, {DibEntry(16, 8, 0), png, DibEntry(32, 32, 200)});
    struct TCase {
        int Frame;
        int Size;
    };
    for (const TCase& c : std::vector<TCase>{{0, 40}, {1, 32}, {2, 16}}) {
        int count = 0;
        const TIEBitmap b = ReadAs(ioICO, file, c.Frame, &count);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(b.Width(), c.Size) << "frame " << c.Frame;
        EXPECT_EQ(b.Height(), c.Size) << "frame " << c.Frame;
    }
    EXPECT_THROW(ReadAs(ioICO, file, 3), EPictureIOError);
    // A negative index is rejected in the same way as one past the end.
    EXPECT_THROW(ReadAs(ioICO, file, -1), EPictureIOError);
}

TEST(IcoReader, TakesTransparencyFromTheMaskOrTheAlphaBytes) {
    // Paletted entry: the mask makes column 0 transparent.
    const TIEBitmap paletted = ReadAs(ioICO, IconFile(1, {DibEntry(4, 8, 0)}));
    ASSERT_EQ(paletted.PixelFormat(), ie24RGB);
    ASSERT_TRUE(paletted.HasAlphaPlane());
    // Column 0 is masked in every row, row 2 included.
    EXPECT_EQ(paletted.AlphaPlaneIfAny()->GetPixel8(0, 2), 0);
    EXPECT_EQ(paletted.AlphaPlaneIfAny()->GetPixel8(1, 2), 255);
    EXPECT_EQ(PixelAt(paletted, 1, 0), (TRgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(paletted, 2, 0), (TRgb{0, 0, 255}));

    // 32-bit entry with real alpha: the alpha bytes rule, the mask is ignored.
    const TIEBitmap alpha = ReadAs(ioICO, IconFile(1, {DibEntry(4, 32, 200)}));
    ASSERT_TRUE(alpha.HasAlphaPlane());
    // Some alpha bytes are nonzero, so the alpha bytes are used and column 0 stays 200 despite the
    // mask.
    EXPECT_EQ(alpha.AlphaPlaneIfAny()->GetPixel8(0, 0), 200);
    EXPECT_EQ(PixelAt(alpha, 3, 1), (TRgb{7, 2, 3}));  // rows are stored bottom-up: y 1 is stored row 2

    // 32-bit entry whose alpha bytes are all 0: an old icon that relies on its mask.
    const TIEBitmap old = ReadAs(ioICO, IconFile(1, {DibEntry(4, 32, 0)}));
    ASSERT_TRUE(old.HasAlphaPlane());
    // Every alpha byte is 0, so the mask decides: column 0 is transparent and column 3 is opaque.
    EXPECT_EQ(old.AlphaPlaneIfAny()->GetPixel8(0, 0), 0);
    EXPECT_EQ(old.AlphaPlaneIfAny()->GetPixel8(3, 0), 255);
}

TEST(CurReader, ReadsCursorsLikeIcons) {
    const Bytes file = IconFile(2, {DibEntry(8, 32, 255)});
    int count = 0;
    const TIEBitmap b = ReadAs(ioCUR, file, 0, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(b.Width(), 8);
    EXPECT_FALSE(b.HasAlphaPlane());  // every alpha byte is 255
    // The same bytes with directory type 2 must be refused by the icon reader.
    EXPECT_THROW(ReadAs(ioICO, file), EPictureIOError);  // a cursor is not an icon
}

TEST(IcoWriter, StoresLargePicturesAsPngEntriesAndKeepsOnlyFullTransparency) {
    struct TCase {
        int Width, Height;
        bool PngEntry;
    };
    // Up to 256 pixels a side fits a bitmap entry; anything larger is expected as PNG, whether the
    // picture is wide or tall.
    for (const TCase& c : std::vector<TCase>{{256, 3, false}, {300, 5, true}, {7, 257, true}}) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        TIEBitmap picture = MakeRampPicture(c.Width, c.Height, true);
        const Bytes file = WriteAs(ioICO, picture);
        ASSERT_GT(file.size(), 30u);
        // Bytes 6 and 7 are the first directory entry's width and height; 256 and above are
        // written as 0.
        EXPECT_EQ(file[6], c.Width >= 256 ? 0 : c.Width);
        EXPECT_EQ(file[7], c.Height >= 256 ? 0 : c.Height);
        // With one entry the data starts at 6 + 16 = 22. A PNG signature starts 0x89 'P', while a
        // bitmap entry starts with its header size, 40.
        EXPECT_EQ(file[22] == 0x89 && file[23] == 'P', c.PngEntry);
        const TIEBitmap back = ReadAs(ioICO, file);
        ASSERT_EQ(back.Width(), c.Width);
        ASSERT_TRUE(back.HasAlphaPlane());
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                // The source's alpha 128 must come back as 255; only 0 stays 0.
                const int want = picture.AlphaPlaneIfAny()->GetPixel8(x, y) == 0 ? 0 : 255;
                ASSERT_EQ(back.AlphaPlaneIfAny()->GetPixel8(x, y), want) << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace vellumor
