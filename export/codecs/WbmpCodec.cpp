// Wireless bitmaps (WBMP type 0): uncompressed black and white, 1 = white, rows padded to bytes.
#include <cstring>

#include "export/CodecRegistry.h"
#include "export/codecs/CodecBytes.h"
#include "export/codecs/CodecUtil.h"
#include "imaging/PixelConvert.h"

namespace vellumor {
namespace {

using namespace codec;

[[noreturn]] void Bad(const std::string& why) { Fail("WBMP: " + why); }

// Multi-byte integer: 7 bits a byte, most significant first, the top bit set on all but the last.
// Four bytes (28 bits) cover every size we accept.
std::uint32_t ReadMultiByte(TByteReader& in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t b = in.U8();
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return v;
    }
    Bad("integer field too long");
}

void PutMultiByte(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t tmp[5];
    int n = 0;
    do {
        tmp[n++] = std::uint8_t(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n > 1) out.push_back(std::uint8_t(tmp[--n] | 0x80));
    out.push_back(tmp[0]);
}

struct TWbmpHeader {
    int width = 0, height = 0;
    std::size_t dataOffset = 0;
};

TWbmpHeader ParseHeader(TByteReader& in) {
    if (ReadMultiByte(in) != 0) Bad("only type 0 is supported");
    if (in.U8() != 0) Bad("unsupported header field");
    const std::uint32_t w = ReadMultiByte(in), h = ReadMultiByte(in);
    CheckPictureSize(w, h);
    return {int(w), int(h), in.Pos()};
}

void ReadWbmp(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    TByteReader in(data);
    const TWbmpHeader h = ParseHeader(in);
    const std::size_t rowBytes = (std::size_t(h.width) + 7) / 8;
    if (in.Remaining() / rowBytes < std::size_t(h.height)) Bad("pixel data ends early");
    out.Allocate(h.width, h.height, ie1g);
    for (int y = 0; y < h.height; ++y) {
        std::uint8_t* row = out.Scanline(y);
        std::memcpy(row, in.Bytes(rowBytes).data(), rowBytes);
        if (h.width % 8) row[rowBytes - 1] &= std::uint8_t(0xFF00 >> (h.width % 8));
    }
    ctx.Params.ImageCount = 1;
}

// Pictures that are not black and white are thresholded by their gray level.
void WriteWbmp(const TIEBitmap& picture, TCodecWriteContext&, std::vector<std::uint8_t>& out) {
    if (picture.IsEmpty()) Bad("empty picture");
    TIEBitmap scratch;
    const TIEBitmap* src = &picture;
    if (picture.PixelFormat() != ie1g) {
        scratch.Allocate(picture.Width(), picture.Height(), picture.PixelFormat());
        scratch.Palette() = picture.Palette();
        std::memcpy(scratch.Bits(), picture.Bits(), picture.BitsSize());
        ConvertPixelFormat(scratch, ie1g);
        src = &scratch;
    }
    PutMultiByte(out, 0);
    PutU8(out, 0);
    PutMultiByte(out, std::uint32_t(picture.Width()));
    PutMultiByte(out, std::uint32_t(picture.Height()));
    const std::size_t rowBytes = (std::size_t(picture.Width()) + 7) / 8;
    for (int y = 0; y < picture.Height(); ++y) {
        const std::size_t at = out.size();
        PutBytes(out, src->Scanline(y), rowBytes);
        if (picture.Width() % 8) out[at + rowBytes - 1] &= std::uint8_t(0xFF00 >> (picture.Width() % 8));
    }
}

// The format has no signature: accept a valid header whose pixel data fits the buffer exactly,
// or, when only the start of a larger file is at hand, a valid header alone.
bool LooksLikeWbmp(std::span<const std::uint8_t> head) {
    if (head.size() < 4 || head[0] != 0 || head[1] != 0) return false;
    try {
        TByteReader in(head);
        const TWbmpHeader h = ParseHeader(in);
        const std::uint64_t expected = h.dataOffset + ((std::uint64_t(h.width) + 7) / 8) * std::uint64_t(h.height);
        return head.size() == expected || (head.size() < expected && head.size() >= 512);
    } catch (const EVellumorError&) {
        return false;
    }
}

const bool registered = RegisterCodec({
    .Name = "WBMP",
    .IOType = ioWBMP,
    .ReadExtensions = {"WBMP"},
    .WriteExtensions = {"WBMP"},
    .Sniff = LooksLikeWbmp,
    .Read = ReadWbmp,
    .Write = WriteWbmp,
    .MultiFrame = false,
    // Colour pictures are reduced to black and white.
    .Lossless = false,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
