// Targa pictures: read colour-mapped, true-colour (15/16/24/32 bits) and gray, raw or RLE, from
// any of the four origins; write 24-bit colour.
#include <algorithm>
#include <array>
#include <cstring>

#include "export/CodecRegistry.h"
#include "export/codecs/CodecBytes.h"
#include "export/codecs/CodecUtil.h"

namespace vellumor {
namespace {

using namespace codec;

[[noreturn]] void Bad(const std::string& why) { Fail("Targa: " + why); }
// The fixed header always takes 18 bytes, before the identification field and colour map.
constexpr std::size_t kHeaderSize = 18;

struct TTgaHeader {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int mapStart = 0;
    int mapLength = 0;
    int mapDepth = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int descriptor = 0;

    // The low 3 bits give the base kind: 1 colour-mapped, 2 true colour, 3 gray. Bit 3 marks RLE,
    // which is why types 9 to 11 mirror 1 to 3.
    int Base() const { return imageType & 7; }
    bool Rle() const { return (imageType & 8) != 0; }
    int AlphaBits() const { return descriptor & 0x0F; }
    // Descriptor bit 5 puts the first stored row at the top, and bit 4 puts the first pixel of a
    // row on the right.
    bool TopDown() const { return (descriptor & 0x20) != 0; }
    bool RightToLeft() const { return (descriptor & 0x10) != 0; }
    // A depth of 15 rounds up to 2 bytes.
    int BytesPerPixel() const { return (depth + 7) / 8; }
    int MapEntryBytes() const { return (mapDepth + 7) / 8; }
};

bool ValidMapDepth(int d) { return d == 15 || d == 16 || d == 24 || d == 32; }

// Reads the header fields in file order and rejects any combination ReadTga cannot decode, so the
// reader and LooksLikeTga can rely on what passes.
TTgaHeader ParseHeader(std::span<const std::uint8_t> data) {
    TByteReader in(data);
    TTgaHeader h;
    h.idLength = in.U8();
    h.colorMapType = in.U8();
    h.imageType = in.U8();
    h.mapStart = in.U16LE();
    h.mapLength = in.U16LE();
    h.mapDepth = in.U8();
    in.Skip(4);  // origin on the screen
    h.width = in.U16LE();
    h.height = in.U16LE();
    h.depth = in.U8();
    h.descriptor = in.U8();

    if (h.colorMapType > 1) Bad("unknown colour map type");
    switch (h.imageType) {
        case 1: case 2: case 3: case 9: case 10: case 11: break;
        default: Bad("unsupported image type " + std::to_string(h.imageType));
    }
    if (h.colorMapType == 1 && (!ValidMapDepth(h.mapDepth) || h.mapLength == 0)) Bad("invalid colour map");
    // Types are restricted above, so the default case covers only base 3, gray.
    switch (h.Base()) {
        case 1:
            if (h.colorMapType != 1) Bad("colour-mapped picture without a colour map");
            if (h.depth != 8 && h.depth != 16) Bad("invalid index depth");
            break;
        case 2:
            if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) Bad("invalid pixel depth");
            break;
        default:
            if (h.depth != 8 && h.depth != 16) Bad("invalid gray depth");
            break;
    }
    // Descriptor bits 6 and 7 select interleaving, which the reader does not undo.
    if (h.descriptor & 0xC0) Bad("interleaved rows are not supported");
    if (h.AlphaBits() > 8) Bad("invalid alpha depth");
    CheckPictureSize(h.width, h.height);
    return h;
}

// Bits run xRRRRRGGGGGBBBBB; each 5-bit value has its top bits copied into the low bits, so 31
// becomes 255 and 16 becomes 132.
void Expand555(std::uint16_t v, std::uint8_t* bgr) {
    const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    bgr[0] = std::uint8_t((b << 3) | (b >> 2));
    bgr[1] = std::uint8_t((g << 3) | (g >> 2));
    bgr[2] = std::uint8_t((r << 3) | (r >> 2));
}

// A colour-map entry or true-colour pixel in file layout -> blue, green, red, alpha.
struct TBgra {
    // Entries start fully opaque, so depths without alpha need not set a.
    std::uint8_t b = 0, g = 0, r = 0, a = 255;
};

// Reads 2-byte values little-endian; Expand555 fills b, g and r in turn starting from &c.b. Depth
// 15 and depths without useAlpha leave a at 255.
TBgra DecodeColour(const std::uint8_t* p, int depth, bool useAlpha) {
    TBgra c;
    switch (depth) {
        case 15: case 16: {
            const std::uint16_t v = std::uint16_t(p[0] | (p[1] << 8));
            Expand555(v, &c.b);
            // Only the top bit serves as alpha, so a 16-bit pixel is either fully opaque or fully
            // clear.
            if (depth == 16 && useAlpha) c.a = (v & 0x8000) ? 255 : 0;
            break;
        }
        case 24: c.b = p[0]; c.g = p[1]; c.r = p[2]; break;
        case 32:
            c.b = p[0]; c.g = p[1]; c.r = p[2];
            if (useAlpha) c.a = p[3];
            break;
        default: break;
    }
    return c;
}

// Expands the packets of an RLE picture pixel by pixel. Packets may run on into the next row (older
// writers do that), so the state lives across rows.
class TTgaRleReader {
public:
    // Keeps the position, the count left in the current packet and any repeated value between
    // calls, so NextRow must be called once per row in file order.
    TTgaRleReader(std::span<const std::uint8_t> data, int bytesPerPixel) : data_(data), bpp_(bytesPerPixel) {}

    void NextRow(std::uint8_t* row, int pixels) {
        int x = 0;
        while (x < pixels) {
            if (left_ == 0) {
                if (pos_ >= data_.size()) Bad("compressed data ends early");
                const std::uint8_t head = data_[pos_++];
                // The low 7 bits hold count - 1, so header 0x83 repeats the next pixel 4 times and
                // header 0x05 starts 6 literal pixels.
                left_ = (head & 0x7F) + 1;
                repeat_ = (head & 0x80) != 0;
                if (repeat_) {
                    if (data_.size() - pos_ < std::size_t(bpp_)) Bad("compressed data ends early");
                    std::memcpy(value_.data(), data_.data() + pos_, std::size_t(bpp_));
                    pos_ += std::size_t(bpp_);
                }
            }
            // A packet longer than the rest of the row is split; what remains goes to the next
            // row.
            const int n = std::min(left_, pixels - x);
            std::uint8_t* dst = row + std::size_t(x) * bpp_;
            if (repeat_) {
                for (int i = 0; i < n; ++i) std::memcpy(dst + std::size_t(i) * bpp_, value_.data(), std::size_t(bpp_));
            } else {
                const std::size_t bytes = std::size_t(n) * bpp_;
                if (data_.size() - pos_ < bytes) Bad("compressed data ends early");
                std::memcpy(dst, data_.data() + pos_, bytes);
                pos_ += bytes;
            }
            left_ -= n;
            x += n;
        }
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    int bpp_;
    int left_ = 0;
    bool repeat_ = false;
    // Four bytes suffice because ParseHeader allows at most 32 bits per pixel.
    std::array<std::uint8_t, 4> value_{};
};

bool AllZero(const TIEBitmap& plane) {
    for (int y = 0; y < plane.Height(); ++y) {
        const std::uint8_t* row = plane.Scanline(y);
        for (int x = 0; x < plane.Width(); ++x)
            if (row[x]) return false;
    }
    return true;
}

// Swaps whole N-byte pixels from both ends, so the colour order within each pixel is kept.
template <int N>
void ReverseRow(std::uint8_t* row, int width) {
    for (int a = 0, b = width - 1; a < b; ++a, --b)
        for (int k = 0; k < N; ++k) std::swap(row[a * N + k], row[b * N + k]);
}

void ReadTga(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    const TTgaHeader h = ParseHeader(data);
    TByteReader in(data);
    in.Seek(kHeaderSize);
    // The identification field is skipped; the colour map, if any, follows it.
    in.Skip(std::size_t(h.idLength));

    // Many writers leave the alpha-bits field 0 while storing real alpha in 32-bit pixels, so the
    // fourth byte counts as alpha unless the field is 0 and every such byte is 0 too. The attribute
    // bit of 16-bit pixels is too often left random to be trusted without the field.
    std::vector<TBgra> map;
    bool mapAlpha = false;
    if (h.colorMapType == 1) {
        auto raw = in.Bytes(std::size_t(h.mapLength) * h.MapEntryBytes());
        map.resize(std::size_t(h.mapLength));
        const bool useAlpha = h.mapDepth == 32 || (h.mapDepth == 16 && h.AlphaBits() > 0);
        for (int i = 0; i < h.mapLength; ++i)
            map[i] = DecodeColour(raw.data() + std::size_t(i) * h.MapEntryBytes(), h.mapDepth, useAlpha);
        const bool allZero = std::all_of(map.begin(), map.end(), [](const TBgra& c) { return c.a == 0; });
        // A 32-bit map whose alpha field is 0 and whose every fourth byte is 0 is read as fully
        // opaque.
        if (h.mapDepth == 32 && h.AlphaBits() == 0 && allZero)
            for (TBgra& c : map) c.a = 255;
        mapAlpha = std::any_of(map.begin(), map.end(), [](const TBgra& c) { return c.a != 255; });
    }

    // Pick the picture's format.
    enum class Kind { Indexed, IndexedToColour, Colour, Gray } kind;
    bool alpha = false;
    TIEPixelFormat format;
    if (h.Base() == 1) {
        // The palette is kept only for 8-bit indices into a map that fits 256 entries and has no
        // alpha. A map starting at 16 with 256 entries reaches 272 and is expanded to colour.
        if (h.depth == 8 && h.mapStart + h.mapLength <= 256 && !mapAlpha) {
            kind = Kind::Indexed;
            format = ie8p;
        } else {
            kind = Kind::IndexedToColour;
            format = ie24RGB;
            alpha = mapAlpha;
        }
    } else if (h.Base() == 2) {
        kind = Kind::Colour;
        format = ie24RGB;
        alpha = h.depth == 32 || (h.depth == 16 && h.AlphaBits() > 0);
    } else {
        kind = Kind::Gray;
        format = ie8g;
        alpha = h.depth == 16 && h.AlphaBits() > 0;
    }

    const int w = h.width, height = h.height, bpp = h.BytesPerPixel();
    const std::size_t rowBytes = std::size_t(w) * bpp;
    const std::size_t pixels = std::size_t(w) * height;
    // Dividing instead of multiplying keeps width x height x bytes from overflowing.
    if (!h.Rle() && in.Remaining() / rowBytes < std::size_t(height)) Bad("pixel data ends early");
    // The longest run a packet can describe is 128 pixels: refuse a file that cannot possibly hold
    // the picture before allocating it.
    if (h.Rle() && in.Remaining() / std::size_t(1 + bpp) < (pixels + 127) / 128) Bad("compressed data ends early");

    out.Allocate(w, height, format);
    if (kind == Kind::Indexed) {
        auto& pal = out.Palette();
        // Palette entries the map does not cover stay black.
        std::fill(pal.begin(), pal.end(), RGB{});
        // Map entry i lands at palette index mapStart + i, so stored indices can be copied
        // unchanged.
        for (int i = 0; i < h.mapLength; ++i) pal[h.mapStart + i] = RGB{map[i].b, map[i].g, map[i].r};
    }
    TIEBitmap* alphaPlane = alpha ? &out.AlphaPlane() : nullptr;

    // Lookup for indices beyond 8 bits or maps with alpha; indices outside the map are black.
    auto lookup = [&](int index) -> TBgra {
        const int i = index - h.mapStart;
        return i >= 0 && i < h.mapLength ? map[i] : TBgra{0, 0, 0, 255};
    };

    std::vector<std::uint8_t> fileRow(rowBytes);
    // Uncompressed rows are read straight from the input, whose length was checked above.
    const std::uint8_t* raw = data.data() + in.Pos();
    TTgaRleReader rle(in.Bytes(in.Remaining()), bpp);
    TProgress progress(ctx.Progress);
    for (int r = 0; r < height; ++r) {
        // By default the first stored row is the bottom one, so file row r lands on picture row
        // height - 1 - r.
        const int y = h.TopDown() ? r : height - 1 - r;
        const std::uint8_t* src;
        if (h.Rle()) {
            rle.NextRow(fileRow.data(), w);
            src = fileRow.data();
        } else {
            src = raw + std::size_t(r) * rowBytes;
        }
        std::uint8_t* dst = out.Scanline(y);
        std::uint8_t* a = alphaPlane ? alphaPlane->Scanline(y) : nullptr;
        switch (kind) {
            case Kind::Indexed:
                std::memcpy(dst, src, std::size_t(w));
                break;
            case Kind::IndexedToColour:
                for (int x = 0; x < w; ++x) {
                    // 16-bit indices are little-endian.
                    const int index = bpp == 1 ? src[x] : src[2 * x] | (src[2 * x + 1] << 8);
                    const TBgra c = lookup(index);
                    dst[3 * x] = c.b;
                    dst[3 * x + 1] = c.g;
                    dst[3 * x + 2] = c.r;
                    if (a) a[x] = c.a;
                }
                break;
            case Kind::Colour:
                if (h.depth == 24) {
                    // 24-bit file pixels are already blue, green, red, the order ie24RGB keeps.
                    std::memcpy(dst, src, rowBytes);
                } else if (h.depth == 32) {
                    for (int x = 0; x < w; ++x) {
                        std::memcpy(dst + 3 * x, src + 4 * x, 3);
                        if (a) a[x] = src[4 * x + 3];
                    }
                } else {
                    for (int x = 0; x < w; ++x) {
                        const TBgra c = DecodeColour(src + 2 * x, h.depth, alpha);
                        dst[3 * x] = c.b;
                        dst[3 * x + 1] = c.g;
                        dst[3 * x + 2] = c.r;
                        if (a) a[x] = c.a;
                    }
                }
                break;
            case Kind::Gray:
                if (bpp == 1) {
                    std::memcpy(dst, src, std::size_t(w));
                } else {
                    for (int x = 0; x < w; ++x) {
                        // 16-bit gray stores the gray byte first and the alpha byte second.
                        dst[x] = src[2 * x];
                        if (a) a[x] = src[2 * x + 1];
                    }
                }
                break;
        }
        // Rows are mirrored after decoding; the alpha row is mirrored with them so pixels and
        // alpha stay paired.
        if (h.RightToLeft()) {
            if (format == ie24RGB) ReverseRow<3>(dst, w);
            else ReverseRow<1>(dst, w);
            if (a) ReverseRow<1>(a, w);
        }
        progress.Rows(r + 1, height);
    }
    if (alphaPlane) {
        alphaPlane->RecheckAllOpaque();
        // Completes the rule above for 32-bit true colour: when the alpha field is 0 and every
        // alpha byte is 0, the plane is dropped and the picture counts as opaque.
        if (h.Base() == 2 && h.depth == 32 && h.AlphaBits() == 0 && AllZero(*alphaPlane)) out.SetAlphaPlane(nullptr);
    }
    ctx.Params.ImageCount = 1;
}

// Uncompressed 24-bit colour with the bottom row first, and the footer that marks a version 2 file.
void WriteTga(const TIEBitmap& picture, TCodecWriteContext&, std::vector<std::uint8_t>& out) {
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0) Bad("empty picture");
    // Width and height are 16-bit fields.
    if (w > 65535 || h > 65535) Bad("picture too large for the format");
    TIEBitmap scratch;
    const TIEBitmap& src = AsRGB24(picture, scratch);

    const std::size_t rowBytes = std::size_t(w) * 3;
    out.reserve(out.size() + kHeaderSize + rowBytes * h + 26);
    PutU8(out, 0);  // no identification field
    PutU8(out, 0);  // no colour map
    PutU8(out, 2);  // uncompressed true colour
    // Five zero bytes fill the colour-map fields, followed by a zero x and y origin.
    for (int i = 0; i < 5; ++i) PutU8(out, 0);
    PutU16LE(out, 0);
    PutU16LE(out, 0);
    PutU16LE(out, unsigned(w));
    PutU16LE(out, unsigned(h));
    PutU8(out, 24);
    PutU8(out, 0);  // bottom-left origin, no alpha bits
    // Rows go out bottom first, matching descriptor 0.
    for (int y = h - 1; y >= 0; --y) PutBytes(out, src.Scanline(y), rowBytes);
    // The 26-byte footer is two zero offsets and the 18-byte signature.
    PutU32LE(out, 0);  // no extension area
    PutU32LE(out, 0);  // no developer area
    PutBytes(out, "TRUEVISION-XFILE.", 18);  // with its terminating zero
}

// Targa has no leading signature, so any data that passes the header checks counts as a match.
bool LooksLikeTga(std::span<const std::uint8_t> head) {
    if (head.size() < kHeaderSize) return false;
    try {
        const TTgaHeader h = ParseHeader(head);
        // Without a colour map the map fields must be empty; this rules out most other data.
        if (h.colorMapType == 0 && (h.mapStart || h.mapLength || h.mapDepth)) return false;
        return true;
    } catch (const EVellumorError&) {
        return false;
    }
}

// WIN is accepted for writing only; reading does not list it.
const bool registered = RegisterCodec({
    .Name = "Targa",
    .IOType = ioTGA,
    .ReadExtensions = {"TGA", "TARGA", "VDA", "ICB", "VST", "PIX"},
    .WriteExtensions = {"TGA", "TARGA", "VDA", "ICB", "VST", "PIX", "WIN"},
    .Sniff = LooksLikeTga,
    .Read = ReadTga,
    .Write = WriteTga,
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
