// Windows bitmaps: BMP files, and packed DIBs without a file header (.dib). Reads 1, 2, 4, 8, 16,
// 24 and 32 bits, RLE4 and RLE8, bit fields with or without alpha, bottom-up and top-down rows.
// Writes 24-bit uncompressed.
#include <algorithm>
#include <cstring>

#include "export/codecs/CodecUtil.h"
#include "export/codecs/Dib.h"

namespace vellumor {
namespace {

using codec::Fail;

// Handles two layouts: a file with the 14-byte "BM" header, whose offset field locates the pixels,
// and a packed DIB, whose pixels start where ReadDibHeader says its header ends.
void ReadBmp(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    codec::TByteReader r(data);
    codec::TDibHeader header;
    std::size_t pixelOffset = 0;
    if (codec::StartsWith(data, "BM")) {
        r.Skip(2);
        // File header: total size, four reserved bytes, then the offset of the pixel bits.
        const std::uint32_t fileSize = r.U32LE();
        r.Skip(4);
        const std::uint32_t bitsOffset = r.U32LE();
        // A few writers round the size up; a claim far beyond the file means it is cut short or lying.
        if (fileSize > data.size() + 4) Fail("BMP: file is shorter than its header says");
        // 14 + 12 is the file header plus the smallest DIB header (the 12-byte one the sniffer
        // accepts).
        if (bitsOffset < 14 + 12 || bitsOffset > data.size()) Fail("BMP: pixel offset outside the file");
        header = codec::ReadDibHeader(data, 14, bitsOffset);
        pixelOffset = bitsOffset;
    } else {
        header = codec::ReadDibHeader(data, 0, data.size());
        pixelOffset = header.end;
    }
    // std::min keeps the subtraction from wrapping when pixelOffset lies past the end of the
    // buffer.
    if (header.sizeImage > data.size() - std::min(pixelOffset, data.size()))
        Fail("BMP: pixel data size beyond the end of the file");

    codec::TProgress progress(ctx.Progress);
    codec::DecodeDibPixels(header, data, pixelOffset, out, false, progress);
    // Pixels per metre to dots per inch: 2835 ppm * 0.0254 gives about 72 dpi; zero or negative
    // values leave the metadata untouched.
    if (header.ppmX > 0 && header.ppmY > 0) {
        out.Metadata().dpiX = header.ppmX * 0.0254;
        out.Metadata().dpiY = header.ppmY * 0.0254;
    }
    ctx.Params.ImageCount = 1;
}

void WriteBmp(const TIEBitmap& picture, TCodecWriteContext&, std::vector<std::uint8_t>& out) {
    if (picture.IsEmpty()) Fail("Nothing to write");
    TIEBitmap holder;
    const TIEBitmap& rgb = codec::AsRGB24(picture, holder);
    const int width = rgb.Width(), height = rgb.Height();
    const std::uint64_t rowBytes = std::uint64_t(codec::DibRowBytes(width, 24));
    const std::uint64_t imageBytes = rowBytes * std::uint64_t(height);
    // 54 is the 14-byte file header plus the 40-byte info header; the file size field holds only
    // 32 bits.
    if (54 + imageBytes > 0xFFFFFFFFull) Fail("Picture too large for BMP");

    // Rounds to the nearest whole ppm: 300 dpi gives 11811.02, written as 11811; without a
    // resolution 2835 (about 72 dpi) is written.
    const auto ppm = [](double dpi) { return dpi > 0 ? std::uint32_t(dpi / 0.0254 + 0.5) : 2835u; };
    out.reserve(out.size() + 54 + std::size_t(imageBytes));
    out.push_back('B');
    out.push_back('M');
    codec::PutU32LE(out, std::uint32_t(54 + imageBytes));
    codec::PutU32LE(out, 0);
    codec::PutU32LE(out, 54);
    // Info header: its size 40, width, height, one plane, 24 bits, compression 0 (uncompressed),
    // image size, resolution, then 0 colours used and 0 important.
    codec::PutU32LE(out, 40);
    codec::PutU32LE(out, std::uint32_t(width));
    codec::PutU32LE(out, std::uint32_t(height));  // positive: bottom-up rows
    codec::PutU16LE(out, 1);
    codec::PutU16LE(out, 24);
    codec::PutU32LE(out, 0);
    codec::PutU32LE(out, std::uint32_t(imageBytes));
    codec::PutU32LE(out, ppm(rgb.Metadata().dpiX));
    codec::PutU32LE(out, ppm(rgb.Metadata().dpiY));
    codec::PutU32LE(out, 0);
    codec::PutU32LE(out, 0);
    const std::size_t pixelBytes = std::size_t(width) * 3;
    // Bottom row first, matching the positive height; each row is padded with zeros from width * 3
    // bytes up to rowBytes.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = rgb.Scanline(y);
        out.insert(out.end(), row, row + pixelBytes);
        out.insert(out.end(), std::size_t(rowBytes) - pixelBytes, std::uint8_t(0));
    }
}

// Runs during static initialisation, so the codec is registered before any lookup by extension,
// type or content.
const bool registered = RegisterCodec({
    .Name = "BMP",
    .IOType = ioBMP,
    .ReadExtensions = {"BMP", "DIB", "RLE"},
    .WriteExtensions = {"BMP", "DIB", "RLE"},
    .Sniff = [](std::span<const std::uint8_t> head) {
        // 18 bytes are needed to reach the DIB header size stored at offset 14.
        if (head.size() < 18 || head[0] != 'B' || head[1] != 'M') return false;
        const std::uint32_t hs = head[14] | (head[15] << 8) | (head[16] << 16) | (std::uint32_t(head[17]) << 24);
        // Only the DIB header sizes listed here are accepted, so "BM" followed by any other size
        // field is not taken as BMP.
        return hs == 12 || hs == 16 || hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124;
    },
    .Read = ReadBmp,
    .Write = WriteBmp,
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
