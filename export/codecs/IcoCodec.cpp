// Windows icons and cursors. Every entry kind is read: DIBs of any depth with their AND mask,
// 32-bit DIBs with alpha, and PNG files stored as entries. Entries are numbered from the largest
// (most pixels, then most bits per pixel, then file order), so FrameIndex 0 is the largest
// picture and every entry can still be picked. Written: one 32-bit entry with its mask, or a
// PNG entry for pictures larger than 256 pixels a side; transparency is all or nothing.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "export/codecs/CodecUtil.h"
#include "export/codecs/Dib.h"
#include "imaging/PixelConvert.h"

namespace vellumor {
namespace {

using codec::Fail;

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Each entry's summary is used for ordering. data holds the entry's bytes within the file and
// order its directory position. width and height give the picture size (the halved stored height
// for DIBs), and bits is its depth per pixel.
struct TIconEntry {
    std::span<const std::uint8_t> data;
    bool png = false;
    std::int64_t width = 0, height = 0;
    int bits = 0;
    int order = 0;
};

// PNG entries take their size and depth from the first chunk, read from byte 16: width, height,
// bit depth, then colour type. DIB entries take them from their info header.
TIconEntry DescribeEntry(std::span<const std::uint8_t> data, int order) {
    TIconEntry e;
    e.data = data;
    e.order = order;
    if (codec::StartsWith(data, kPngSignature)) {
        // 26 bytes reach through the colour type byte, the last one read.
        if (data.size() < 26) Fail("ICO: truncated PNG entry");
        codec::TByteReader r(data);
        r.Seek(16);
        e.png = true;
        e.width = r.U32BE();
        e.height = r.U32BE();
        const int depth = r.U8(), colour = r.U8();
        const int channels[] = {1, 0, 3, 1, 2, 0, 4};
        // Bits per pixel are the bit depth times the table's count for the colour type. For
        // example, type 6 at depth 8 gives 32 and type 2 at depth 8 gives 24. Types past 6 give 0,
        // so such entries sort after equal-sized ones.
        e.bits = depth * (colour <= 6 ? channels[colour] : 0);
    } else {
        const codec::TDibHeader h = codec::ReadDibHeader(data, 0, data.size());
        e.width = h.width;
        // A DIB entry stores twice the picture height because the AND mask rows follow the colour
        // rows; a stored 64 means a 32-pixel-high icon.
        e.height = h.height / 2;
        e.bits = h.bitCount;
    }
    // Every entry is checked here, so one oversized entry fails the whole file even when another
    // one is picked.
    codec::CheckPictureSize(e.width, e.height);
    return e;
}

// Alpha 0 where the AND mask has a set bit.
void ApplyAndMask(TIEBitmap& out, std::span<const std::uint8_t> data, std::size_t maskOffset) {
    const int w = out.Width(), h = out.Height();
    const std::int64_t maskRow = codec::DibRowBytes(w, 1);
    // The whole mask must fit before any row of it is read.
    if (maskOffset > data.size() || std::int64_t(data.size() - maskOffset) < maskRow * h)
        Fail("ICO: entry too short for its mask");
    bool any = false;
    // This first pass only looks for a set bit. An icon whose mask is all clear keeps its decoded
    // pixel format and gets no alpha plane.
    for (int y = 0; y < h && !any; ++y) {
        // Rows are stored bottom up, so picture row y is stored row h - 1 - y. Bits are read most
        // significant first: pixel x is bit 7 - (x & 7) of byte x >> 3, so x = 10 is bit 5 of byte
        // 1.
        const std::uint8_t* m = data.data() + maskOffset + std::size_t(h - 1 - y) * std::size_t(maskRow);
        for (int x = 0; x < w; ++x)
            if (m[x >> 3] & (0x80 >> (x & 7))) {
                any = true;
                break;
            }
    }
    if (!any) return;
    // Palette and other formats are turned into 24-bit RGB before the alpha plane is added.
    if (out.PixelFormat() != ie24RGB) ConvertPixelFormat(out, ie24RGB);
    TIEBitmap& alpha = out.AlphaPlane();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* m = data.data() + maskOffset + std::size_t(h - 1 - y) * std::size_t(maskRow);
        std::uint8_t* a = alpha.Scanline(y);
        for (int x = 0; x < w; ++x) a[x] = (m[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    }
    alpha.SetAllOpaque(false);
}

void DecodeDibEntry(const TIconEntry& e, TIEBitmap& out, TCodecReadContext& ctx) {
    codec::TDibHeader h = codec::ReadDibHeader(e.data, 0, e.data.size());
    // Only uncompressed and bit-field DIBs are accepted.
    if (h.compression != codec::kBiRgb && h.compression != codec::kBiBitfields) Fail("ICO: compressed entry");
    h.height /= 2;  // the stored height counts the colour rows and the mask rows
    // Icon colour rows are read bottom up, whatever the header said.
    h.topDown = false;
    codec::TProgress progress(ctx.Progress);
    codec::DecodeDibPixels(h, e.data, h.end, out, true, progress);
    // The mask starts after the header and the colour rows: DibRowBytes at the entry's depth,
    // times the halved height.
    const std::size_t maskOffset = h.end + std::size_t(codec::DibRowBytes(h.width, h.bitCount) * h.height);
    if (TIEBitmap* alpha = out.AlphaPlaneIfAny()) {
        // Old 32-bit icons leave the fourth byte 0 and rely on the mask alone.
        bool allZero = true;
        for (int y = 0; y < alpha->Height() && allZero; ++y)
            for (int x = 0; x < alpha->Width(); ++x)
                if (alpha->Scanline(y)[x]) {
                    allZero = false;
                    break;
                }
        // Real alpha wins over the mask. A plane that turns out fully opaque is dropped, so the
        // picture carries no alpha at all.
        if (!allZero) {
            if (alpha->AllOpaque()) out.SetAlphaPlane(nullptr);
            return;
        }
        // An all-zero plane would hide every pixel, so the plane is dropped and the mask decides
        // instead.
        out.SetAlphaPlane(nullptr);
    }
    ApplyAndMask(out, e.data, maskOffset);
}

void ReadIcon(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx, int type) {
    codec::TByteReader r(data);
    // The reserved word must be 0 and the type word must match: 1 for icons, 2 for cursors.
    if (r.U16LE() != 0 || r.U16LE() != type) Fail(type == 1 ? "Not an icon file" : "Not a cursor file");
    const int count = r.U16LE();
    if (count == 0) Fail("ICO: no entries");
    // Each directory entry is 16 bytes, following the 6-byte header.
    if (r.Remaining() < std::size_t(count) * 16) Fail("ICO: directory runs past the end of the file");

    std::vector<TIconEntry> entries;
    entries.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Only the size and offset at bytes 8 and 12 of each entry are read. The directory's own
        // width, height and depth fields are ignored in favour of the entry's header.
        r.Seek(6 + std::size_t(i) * 16 + 8);
        const std::uint32_t size = r.U32LE();
        const std::uint32_t offset = r.U32LE();
        // size is compared with the room left after offset, so offset + size is never computed and
        // cannot overflow. Empty entries fail too.
        if (offset > data.size() || size > data.size() - offset || size == 0) Fail("ICO: entry outside the file");
        entries.push_back(DescribeEntry(data.subspan(offset, size), i));
    }
    // Entries sort by pixel count, then by bits. stable_sort keeps directory order among full
    // ties. For example, 16x16x32, 48x48x8 and 48x48x32 come out as 48x48x32, 48x48x8, 16x16x32.
    std::stable_sort(entries.begin(), entries.end(), [](const TIconEntry& a, const TIconEntry& b) {
        if (a.width * a.height != b.width * b.height) return a.width * a.height > b.width * b.height;
        return a.bits > b.bits;
    });
    const int index = ctx.Params.FrameIndex;
    if (index < 0 || index >= count) Fail("ICO: no entry " + std::to_string(index));
    const TIconEntry& e = entries[std::size_t(index)];
    if (e.png) {
        // PNG entries are decoded by the PNG codec through ReadWithCodec, with this same context.
        codec::ReadWithCodec(ioPNG, e.data, out, ctx);
    } else {
        DecodeDibEntry(e, out, ctx);
    }
    // The count is the directory count, the same bound FrameIndex was checked against.
    ctx.Params.ImageCount = count;
}

void WriteIco(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out) {
    if (picture.IsEmpty()) Fail("Nothing to write");
    TIEBitmap holder;
    const TIEBitmap& rgb = codec::AsRGB24(picture, holder);
    const int w = rgb.Width(), h = rgb.Height();
    const TIEBitmap* alpha = picture.AlphaPlaneIfAny();
    // Only an alpha of exactly 0 counts as transparent, and any other value is written fully
    // opaque. That is the all-or-nothing rule.
    auto transparent = [&](int x, int y) { return alpha && alpha->GetPixel8(x, y) == 0; };

    std::vector<std::uint8_t> entry;
    // A picture over 256 on either side becomes a PNG entry; exactly 256 still fits a DIB entry.
    if (w > 256 || h > 256) {
        TIEBitmap withMask(rgb);
        TIEBitmap& plane = withMask.AlphaPlane();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) plane.Scanline(y)[x] = transparent(x, y) ? 0 : 255;
        plane.RecheckAllOpaque();
        const TCodec* png = CodecForIOType(ioPNG);
        if (!png || !png->Write) Fail("ICO: no PNG writer for large icons");
        png->Write(withMask, ctx, entry);
    } else {
        const std::uint32_t maskRow = std::uint32_t(codec::DibRowBytes(w, 1));
        // The image size is 4 bytes per pixel plus the mask rows. For a 32x32 picture that is 4096
        // plus 32 times maskRow.
        const std::uint32_t imageBytes = std::uint32_t(w) * 4 * std::uint32_t(h) + maskRow * std::uint32_t(h);
        // The 40-byte info header follows: size, width, doubled height (colour plus mask rows),
        // one plane, 32 bits, no compression, the image size, then four zero fields.
        codec::PutU32LE(entry, 40);
        codec::PutU32LE(entry, std::uint32_t(w));
        codec::PutU32LE(entry, std::uint32_t(h) * 2);
        codec::PutU16LE(entry, 1);
        codec::PutU16LE(entry, 32);
        codec::PutU32LE(entry, 0);
        codec::PutU32LE(entry, imageBytes);
        for (int i = 0; i < 4; ++i) codec::PutU32LE(entry, 0);
        // Rows are written bottom up. Each pixel's three scanline bytes are copied in stored order
        // with 255 as the fourth byte. Transparent pixels are written as four zero bytes, so their
        // alpha byte and mask bit agree.
        for (int y = h - 1; y >= 0; --y) {
            const std::uint8_t* c = rgb.Scanline(y);
            for (int x = 0; x < w; ++x, c += 3) {
                if (transparent(x, y)) {
                    entry.insert(entry.end(), 4, std::uint8_t(0));
                } else {
                    entry.insert(entry.end(), {c[0], c[1], c[2], std::uint8_t(255)});
                }
            }
        }
        // Mask rows are also bottom up, one bit per pixel with the most significant bit first.
        // Each row is zero-padded to maskRow bytes.
        for (int y = h - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(maskRow, 0);
            for (int x = 0; x < w; ++x)
                if (transparent(x, y)) row[std::size_t(x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
            entry.insert(entry.end(), row.begin(), row.end());
        }
    }
    // The file header has reserved 0, type 1 and a single entry.
    codec::PutU16LE(out, 0);
    codec::PutU16LE(out, 1);
    codec::PutU16LE(out, 1);
    // A dimension byte of 0 means 256. Larger pictures, which are the PNG entries, are written as
    // 0 as well.
    out.push_back(w >= 256 ? 0 : std::uint8_t(w));
    out.push_back(h >= 256 ? 0 : std::uint8_t(h));
    // Colour count 0 and a reserved 0 follow, then one plane and 32 bits per pixel.
    out.push_back(0);
    out.push_back(0);
    codec::PutU16LE(out, 1);
    codec::PutU16LE(out, 32);
    codec::PutU32LE(out, std::uint32_t(entry.size()));
    // The entry starts right after the 6-byte header and the single 16-byte directory entry, so at
    // byte 22.
    codec::PutU32LE(out, 22);
    out.insert(out.end(), entry.begin(), entry.end());
}

// A match needs 22 bytes (the header plus one directory entry), zero reserved bytes, the type in
// byte 2 with a zero high byte, and a non-zero entry count.
bool SniffIcon(std::span<const std::uint8_t> head, int type) {
    return head.size() >= 22 && head[0] == 0 && head[1] == 0 && head[2] == type && head[3] == 0 &&
           (head[4] | head[5]) != 0;
}

const bool registeredIco = RegisterCodec({
    .Name = "ICO",
    .IOType = ioICO,
    .ReadExtensions = {"ICO"},
    .WriteExtensions = {"ICO"},
    .Sniff = [](std::span<const std::uint8_t> head) { return SniffIcon(head, 1); },
    .Read = [](std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) { ReadIcon(data, out, ctx, 1); },
    .Write = WriteIco,
    .MultiFrame = true,
    .Lossless = true,
    .AlphaKind = 2,
});

// Cursors share the icon reader and differ only in the type word. They have no writer.
const bool registeredCur = RegisterCodec({
    .Name = "CUR",
    .IOType = ioCUR,
    .ReadExtensions = {"CUR"},
    .WriteExtensions = {},
    .Sniff = [](std::span<const std::uint8_t> head) { return SniffIcon(head, 2); },
    .Read = [](std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) { ReadIcon(data, out, ctx, 2); },
    .Write = {},
    .MultiFrame = true,
    .Lossless = true,
    .AlphaKind = 2,
});

}  // namespace
}  // namespace vellumor
