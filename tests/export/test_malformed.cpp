// Damaged, truncated and lying files: every one is refused by ReadPictureFile, which leaves the
// document as it was. These tests carry the CTest label "malformed" and also run under
// AddressSanitizer (./test.sh --asan), which catches any read outside the buffer.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/TImageEnIO.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;
using Bytes = std::vector<std::uint8_t>;

// Writes big-endian, the byte order PNG uses for its numbers.
void Be32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
// Writes the low 16 bits little-endian; Le32 below uses it for both halves, low half first.
void Le16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void Le32(Bytes& b, std::size_t at, std::uint32_t v) {
    Le16(b, at, v & 0xFFFF);
    Le16(b, at + 2, v >> 16);
}
// The top byte is widened before the shift by 24 so the shift is done in std::uint32_t, not int.
std::uint32_t GetLe32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// A PNG whose IHDR says width x height, with a valid checksum.
Bytes PngWithSize(std::uint32_t width, std::uint32_t height) {
    Bytes b = WriteAs(ioPNG, MakeRampPicture(20, 10, false));
    // After the 8-byte signature come the IHDR length and type, so the width sits at 16 and the
    // height at 20, both big-endian.
    Be32(b, 16, width);
    Be32(b, 20, height);
    // The CRC covers the chunk type and the 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at 12 + 17 = 29, so the header stays consistent and only its size lies.
    Be32(b, 29, std::uint32_t(crc32(0, b.data() + 12, 17)));
    return b;
}

Bytes JpegWithSize(unsigned width, unsigned height) {
    Bytes b = WriteAs(ioJPEG, MakeRampPicture(20, 10, false));
    // Looks for the first 0xFF 0xC0 frame header after the two-byte start marker; i + 9 < size
    // keeps every byte up to i + 8 inside the buffer, and a file without that marker is returned
    // unchanged.
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            // The marker is followed by two length bytes and one precision byte, so the big-endian
            // height is at i + 5 and the width at i + 7.
            b[i + 5] = std::uint8_t(height >> 8);
            b[i + 6] = std::uint8_t(height);
            b[i + 7] = std::uint8_t(width >> 8);
            b[i + 8] = std::uint8_t(width);
            break;
        }
    return b;
}

Bytes Bmp() { return WriteAs(ioBMP, MakeRampPicture(20, 10, false)); }
// `at` is a byte offset into the written BMP; with wide false only two bytes are written, for
// 16-bit fields.
Bytes BmpWith(std::size_t at, std::uint32_t value, bool wide = true) {
    Bytes b = Bmp();
    if (wide) Le32(b, at, value);
    else Le16(b, at, value);
    return b;
}

Bytes Gif() {
    TIEBitmap p(20, 10, ie24RGB);
    p.Fill(MakeColor(10, 20, 30));
    return WriteAs(ioGIF, p);
}
std::size_t GifImageDescriptor(const Bytes& b) {
    // Starts after the 6-byte signature and 7-byte screen descriptor and returns the first 0x2C
    // image separator, or 0 if there is none; the frame's width lies 5 bytes past it and its
    // height 7.
    for (std::size_t i = 13; i < b.size(); ++i)
        if (b[i] == 0x2C) return i;
    return 0;
}

// The value field of a TIFF tag in the first IFD of a little-endian file.
std::size_t TiffTagValue(const Bytes& b, std::uint16_t tag) {
    // The first IFD's offset is the 32-bit value at 4; each entry is 12 bytes of tag, type, count
    // and value, so the value field is at entry + 8. Returns 0 when the tag is absent.
    const std::size_t ifd = GetLe32(b, 4);
    const unsigned count = b[ifd] | (b[ifd + 1] << 8);
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        if ((b[e] | (b[e + 1] << 8)) == tag) return e + 8;
    }
    return 0;
}
Bytes TiffWithTag(std::uint16_t tag, std::uint32_t value) {
    Bytes b = WriteAs(ioTIFF, MakeRampPicture(20, 10, false));
    const std::size_t at = TiffTagValue(b, tag);
    // The type field sits 6 bytes before the value field; a SHORT gets a 16-bit write, anything
    // else 32 bits, in place inside the entry.
    const std::size_t type = at - 6;
    if ((b[type] | (b[type + 1] << 8)) == 3) Le16(b, at, value);  // SHORT
    else Le32(b, at, value);
    return b;
}

Bytes Ico() { return WriteAs(ioICO, MakeRampPicture(20, 10, true)); }
// After the 6-byte ICO header, the first directory entry's data size is at 14 and its data offset
// at 18, the fields the ico cases change.
Bytes IcoWith(std::size_t at, std::uint32_t value) {
    Bytes b = Ico();
    Le32(b, at, value);
    return b;
}

Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

// One parameterised case: Name becomes the test's name, Extension the temporary file's suffix, and
// Make builds the bytes only when the case runs.
struct TMalformed {
    std::string Name;
    std::string Extension;
    std::function<Bytes()> Make;
};

// gtest prints parameters through this overload, so failure messages name the case rather than
// dumping the struct.
void PrintTo(const TMalformed& c, std::ostream* os) { *os << c.Name; }

std::vector<TMalformed> MalformedCases() {
    std::vector<TMalformed> cases;
    // Every writer's output, cut short at several points.
    const std::vector<std::pair<std::string, std::function<Bytes()>>> whole = {
        {"png", [] { return WriteAs(ioPNG, MakeRampPicture(20, 10, true)); }},
        {"jpg", [] { return WriteAs(ioJPEG, MakeRampPicture(20, 10, false)); }},
        {"bmp", Bmp},
        {"gif", Gif},
        {"tif", [] { return WriteAs(ioTIFF, MakeRampPicture(20, 10, true)); }},
        {"ico", Ico},
        {"ppm", [] { return WriteAs(ioPXM, MakeRampPicture(20, 10, false), "a.ppm"); }},
    };
    // Seven writers times seven cuts give 49 truncation cases.
    for (const auto& [ext, make] : whole)
        for (int cut : {0, 1, 4, 8, 20, 3, 2}) {
            // Names use only letters, digits and underscores, as gtest requires of instance names;
            // cuts of 3 or less use the to_1_of_ form.
            const std::string name = ext + "_truncated_" + (cut > 3 ? std::to_string(cut) + "_bytes" : "to_1_of_" + std::to_string(cut));
            // make and cut are captured by value because the case runs long after this loop has
            // ended.
            cases.push_back({name, ext, [make, cut] {
                                 Bytes b = make();
                                 // Cuts of 0, 1 and above 3 keep that many bytes; 2 and 3 keep a
                                 // half or a third, so a 600-byte file cut by 3 keeps 200.
                                 b.resize(cut > 3 || cut == 0 || cut == 1 ? std::size_t(cut) : b.size() / std::size_t(cut));
                                 return b;
                             }});
        }
    // Each case makes one header field lie while the rest stays valid. Sizes are picked to
    // overflow: 100000 × 100000 is ten billion pixels, 15000 × 15000 is 225 million against image
    // data from a 20 × 10 picture, and 0x7FFFFFFF is the largest signed 32-bit width.
    // std::uint32_t(-20) stored as a BMP width reads back as -20, and 99999999999 in a PNM header
    // exceeds any int. The plain-PNM cases give 11 samples where 2 × 2 × 3 = 12 are due, and a
    // sample of 11 over a maximum of 10.
    const std::vector<TMalformed> lies = {
        {"png_zero_width", "png", [] { return PngWithSize(0, 10); }},
        {"png_huge_size", "png", [] { return PngWithSize(100000, 100000); }},
        {"png_more_pixels_than_deflate_can_hold", "png", [] { return PngWithSize(15000, 15000); }},
        {"png_wider_than_int", "png", [] { return PngWithSize(0x7FFFFFFF, 1); }},
        {"png_bad_header_checksum", "png", [] { Bytes b = PngWithSize(20, 10); b[29] ^= 1; return b; }},
        {"jpg_zero_height", "jpg", [] { return JpegWithSize(20, 0); }},
        {"jpg_huge_size", "jpg", [] { return JpegWithSize(65000, 65000); }},
        {"jpg_only_start_marker", "jpg", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xD9}; }},
        {"bmp_zero_width", "bmp", [] { return BmpWith(18, 0); }},
        {"bmp_zero_height", "bmp", [] { return BmpWith(22, 0); }},
        {"bmp_huge_size", "bmp", [] { Bytes b = BmpWith(18, 30000); Le32(b, 22, 30000); return b; }},
        {"bmp_negative_width", "bmp", [] { return BmpWith(18, std::uint32_t(-20)); }},
        {"bmp_pixel_offset_beyond_file", "bmp", [] { return BmpWith(10, 100000); }},
        {"bmp_unknown_header_size", "bmp", [] { return BmpWith(14, 41); }},
        {"bmp_bit_count_7", "bmp", [] { return BmpWith(28, 7, false); }},
        {"bmp_rle_on_24_bits", "bmp", [] { return BmpWith(30, 1); }},
        {"gif_zero_screen", "gif", [] { Bytes b = Gif(); Le16(b, 6, 0); return b; }},
        {"gif_huge_screen", "gif", [] { Bytes b = Gif(); Le16(b, 6, 65535); Le16(b, 8, 65535); return b; }},
        {"gif_huge_frame", "gif", [] { Bytes b = Gif(); const auto d = GifImageDescriptor(b); Le16(b, d + 5, 65535); Le16(b, d + 7, 65535); return b; }},
        {"gif_more_pixels_than_lzw_can_hold", "gif", [] { Bytes b = Gif(); Le16(b, 6, 15000); Le16(b, 8, 15000); const auto d = GifImageDescriptor(b); Le16(b, d + 5, 15000); Le16(b, d + 7, 15000); return b; }},
        {"gif_zero_frame", "gif", [] { Bytes b = Gif(); const auto d = GifImageDescriptor(b); Le16(b, d + 5, 0); return b; }},
        {"tif_zero_width", "tif", [] { return TiffWithTag(256, 0); }},
        {"tif_huge_size", "tif", [] { Bytes b = TiffWithTag(256, 100000); Le32(b, TiffTagValue(b, 257), 100000); return b; }},
        {"tif_strip_offset_beyond_file", "tif", [] { return TiffWithTag(273, 0x7FFFFFF0); }},
        {"tif_directory_beyond_file", "tif", [] { Bytes b = WriteAs(ioTIFF, MakeRampPicture(20, 10, false)); Le32(b, 4, 0x7FFFFFF0); return b; }},
        {"tif_bits_per_sample_99", "tif", [] { return TiffWithTag(258, 99); }},
        {"tif_sixty_thousand_samples", "tif", [] { return TiffWithTag(277, 60000); }},
        {"ico_no_entries", "ico", [] { Bytes b = Ico(); Le16(b, 4, 0); return b; }},
        {"ico_entry_offset_beyond_file", "ico", [] { return IcoWith(18, 100000); }},
        {"ico_entry_size_beyond_file", "ico", [] { return IcoWith(14, 0x7FFFFFFF); }},
        {"ico_entry_size_zero", "ico", [] { return IcoWith(14, 0); }},
        {"ico_entry_huge_size", "ico", [] { Bytes b = Ico(); Le32(b, 22 + 4, 100000); Le32(b, 22 + 8, 200000); return b; }},
        {"ico_entry_count_beyond_directory", "ico", [] { Bytes b = Ico(); Le16(b, 4, 5000); return b; }},
        {"pnm_huge_size", "ppm", [] { return Text("P6 100000 100000 255\nabc"); }},
        {"pnm_zero_width", "pgm", [] { return Text("P5 0 5 255\n"); }},
        {"pnm_maxval_zero", "pgm", [] { return Text("P2 2 1 0\n0 0"); }},
        {"pnm_sample_above_maxval", "pgm", [] { return Text("P2 2 1 10\n11 3"); }},
        {"pnm_negative_size", "ppm", [] { return Text("P6 -5 3 255\n"); }},
        {"pnm_size_beyond_int", "pbm", [] { return Text("P4 99999999999 1\n"); }},
        {"pnm_plain_too_few_samples", "ppm", [] { return Text("P3 2 2 255\n1 2 3 4 5 6 7 8 9 10 11"); }},
    };
    cases.insert(cases.end(), lies.begin(), lies.end());
    return cases;
}

// A document holding a known 2 x 2 picture, to prove that a refused file changes nothing.
void ExpectRefusedAndUnchanged(const std::string& path, const Bytes& bytes, const std::string& hint) {
    // A fresh document holding a 2 x 2 ramp, so any change a failed load leaves behind shows up in
    // the checks below.
    TImageEnView doc;
    doc.CurrentBitmap() = MakeRampPicture(2, 2, false);
    // Both entry points run on the same document, first by path and then from memory with `hint`
    // standing for the file name; each must return false.
    EXPECT_FALSE(ReadPictureFile(doc, path));
    EXPECT_FALSE(PictureIO(doc).LoadImageBuffer(bytes.data(), bytes.size(), hint));
    // ASSERT stops the helper before pixel (1, 1) is read from a picture that may have shrunk.
    ASSERT_EQ(doc.CurrentBitmap().Width(), 2);
    EXPECT_EQ(PixelAt(doc.CurrentBitmap(), 1, 1), PixelAt(MakeRampPicture(2, 2, false), 1, 1));
    // A refused load must also leave the recorded file type at 0.
    EXPECT_EQ(PictureIO(doc).Params.FileType, 0);
}

class MalformedFile : public ::testing::TestWithParam<TMalformed> {};

TEST_P(MalformedFile, IsRefusedAndChangesNothing) {
    const TMalformed& c = GetParam();
    const Bytes bytes = c.Make();
    TTempFolder folder;
    // The file gets the case's extension so readers chosen by suffix see the intended format; the
    // same path serves as the hint.
    const std::string path = folder.File("file." + c.Extension);
    WriteBytes(path, bytes);
    ExpectRefusedAndUnchanged(path, bytes, path);
}

// The fourth argument names each instance after TMalformed::Name, e.g.
// Malformed/MalformedFile.IsRefusedAndChangesNothing/png_zero_width.
INSTANTIATE_TEST_SUITE_P(Malformed, MalformedFile, ::testing::ValuesIn(MalformedCases()),
                         [](const ::testing::TestParamInfo<TMalformed>& info) { return info.param.Name; });

// Checks every file of a test-data folder that `pick` accepts, passing the bare file name as the
// hint; SCOPED_TRACE tags each failure with that name.
void ExpectFolderRefused(const std::string& folder, const std::function<bool(const std::string&)>& pick) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestData(folder))) {
        const std::string name = entry.path().filename();
        if (!pick(name)) continue;
        SCOPED_TRACE(name);
        ExpectRefusedAndUnchanged(entry.path(), ReadBytes(entry.path()), name);
        ++count;
    }
    // A folder that yields no chosen file fails the test instead of passing with nothing checked.
    EXPECT_GT(count, 0);
}

TEST(MalformedCorpus, BmpSuiteBadFilesAreRefused) {
    ExpectFolderRefused("bmpsuite/b", [](const std::string&) { return true; });
}

TEST(MalformedCorpus, PngSuiteCorruptFilesAreRefused) {
    ExpectFolderRefused("pngsuite", [](const std::string& n) { return n[0] == 'x' && n.ends_with(".png"); });
}

TEST(MalformedCorpus, PillowBrokenFilesAreRefused) {
    ExpectFolderRefused("pillow-broken", [](const std::string& n) { return !n.ends_with(".txt"); });
}

}  // namespace
}  // namespace vellumor
