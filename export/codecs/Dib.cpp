/*
 * Parses the DIB header found in BMP files and icon entries, then decodes the pixels that follow
 * it. ReadDibHeader handles the 12-byte core header and the 16- to 124-byte info headers, reads
 * masks and palette, checks each bit-count and compression pair, and records in `end` where the
 * header data stops. DecodeDibPixels takes that header and a pixel offset, hands RLE4 and RLE8 to
 * DecodeRle, and unpacks other rows into ie1g, ie8p or ie24RGB. TMaskField turns a bit-field mask
 * into a shift and a 0..255 scale, and CheckIndex keeps palette indices in range.
 */
#include "export/codecs/Dib.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>

#include "imaging/PixelConvert.h"

namespace vellumor::codec {
namespace {

// Splits a bit-field mask into the position of its lowest bit and the largest value it can hold.
// For example, mask 0x03E0 gives shift 5 and max 31.
struct TMaskField {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit TMaskField(std::uint32_t m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
        // A contiguous field shifted down is 2^n-1, so max & (max+1) is 0. Mask 0x0500 gives max 5
        // (binary 101), and 5 & 6 = 4, so it is rejected.
        if ((max & (max + 1)) != 0) Fail("BMP: bit field mask is not contiguous");
    }
    std::uint8_t Scale(std::uint32_t v) const {
        if (!mask) return 0;
        // Rounds the field value to 0..255: 16 out of 31 gives (16*255 + 15) / 31 = 132. The
        // 64-bit product keeps a 32-bit field times 255 from overflowing. A zero mask always gives
        // 0.
        return std::uint8_t((std::uint64_t((v & mask) >> shift) * 255 + max / 2) / max);
    }
};

// A negative index would become a huge size_t here and fail as well.
void CheckIndex(int index, std::size_t paletteSize) {
    if (std::size_t(index) >= paletteSize) Fail("BMP: pixel refers to a colour outside the palette");
}

// Fills an index bitmap and a parallel "set" bitmap from the RLE stream. After the end-of-bitmap
// code it checks whether any pixel was skipped, because skipped pixels must end up transparent.
void DecodeRle(const TDibHeader& h, std::span<const std::uint8_t> data, std::size_t offset, TIEBitmap& out,
               TProgress& progress) {
    const int width = int(h.width), height = int(h.height);
    const bool four = h.compression == kBiRle4;
    // Indices by row from the top, and whether each pixel was set.
    TIEBitmap indices(width, height, ie8p);
    TIEBitmap set(width, height, ie8g);
    std::memset(indices.Bits(), 0, indices.BitsSize());
    std::memset(set.Bits(), 0, set.BitsSize());

    TByteReader r(data);
    r.Seek(offset);
    int x = 0, y = 0;  // y counts rows from the bottom, as stored
    // Writes one index at (x, y) and fails before writing if the cursor is past the right edge or
    // the last row. y counts from the bottom, so it is flipped to a top-down row.
    auto put = [&](int index) {
        if (x >= width || y >= height) Fail("BMP: RLE data runs outside the picture");
        CheckIndex(index, h.palette.size());
        const int row = height - 1 - y;
        indices.Scanline(row)[x] = std::uint8_t(index);
        set.Scanline(row)[x] = 255;
        ++x;
    };
    bool done = false;
    while (!done) {
        const int count = r.U8();
        const int value = r.U8();
        if (count > 0) {
            // In an encoded run, RLE4 alternates the high and low nibble. For example, count 5
            // with value 0x12 gives 1,2,1,2,1.
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++y;
                progress.Rows(y, height);
                break;
            case 1:  // end of bitmap
                done = true;
                break;
            case 2: {  // delta
                const int dx = r.U8(), dy = r.U8();
                x += dx;
                y += dy;
                // x may land exactly on width and y exactly on height with x 0. Both positions are
                // harmless, because the next put there fails anyway.
                if (x > width || y > height || (y == height && x > 0)) Fail("BMP: RLE delta leaves the picture");
                break;
            }
            default: {  // absolute run
                const int n = value;
                // An absolute run of n pixels takes n bytes in RLE8 and (n+1)/2 bytes in RLE4.
                // Runs are padded to an even byte count, so n = 5 in RLE4 reads 3 bytes and skips
                // 1.
                const int bytes = four ? (n + 1) / 2 : n;
                auto run = r.Bytes(std::size_t(bytes));
                for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
                if (bytes & 1) r.Skip(1);
                break;
            }
        }
    }

    // Stops at the first pixel that the stream never wrote.
    bool skipped = false;
    for (int row = 0; row < height && !skipped; ++row) {
        const std::uint8_t* s = set.Scanline(row);
        for (int i = 0; i < width; ++i)
            if (!s[i]) {
                skipped = true;
                break;
            }
    }
    // The palette is widened to 256 entries so that any stored index has an entry. The header's
    // colours fill the first slots and the rest are black.
    out = std::move(indices);
    out.Palette().assign(256, RGB{});
    std::copy(h.palette.begin(), h.palette.end(), out.Palette().begin());
    // The picture becomes 24-bit so it can carry an alpha plane. The set bitmap serves as that
    // plane: 255 where a pixel was written, 0 where it was skipped.
    if (skipped) {
        ConvertPixelFormat(out, ie24RGB);
        auto plane = std::make_unique<TIEBitmap>(std::move(set));
        plane->SetAllOpaque(false);
        out.SetAlphaPlane(std::move(plane));
    }
}

}  // namespace

// Header sizes 12, 16, 40, 52, 56, 64, 108 and 124 are accepted; anything else fails. Only the
// 12-byte form uses 16-bit dimensions and 3-byte palette entries.
TDibHeader ReadDibHeader(std::span<const std::uint8_t> data, std::size_t at, std::size_t paletteLimit) {
    TDibHeader h;
    TByteReader r(data);
    r.Seek(at);
    h.headerSize = r.U32LE();
    const std::uint32_t hs = h.headerSize;
    if (hs == 12) {
        h.width = r.U16LE();
        h.height = r.U16LE();
        if (r.U16LE() != 1) Fail("BMP: planes must be 1");
        h.bitCount = r.U16LE();
    } else if (hs == 16 || hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124) {
        // The whole declared header must lie in the buffer before its fields are read.
        if (data.size() - at < hs) Fail("BMP: truncated header");
        h.width = r.S32LE();
        const std::int32_t height = r.S32LE();
        if (r.U16LE() != 1) Fail("BMP: planes must be 1");
        h.bitCount = r.U16LE();
        // INT32_MIN is rejected. A negative height marks top-down rows, and the height itself is
        // always stored positive.
        if (height == INT32_MIN) Fail("BMP: invalid height");
        h.topDown = height < 0;
        h.height = height < 0 ? -std::int64_t(height) : height;
        std::uint32_t colorsUsed = 0;
        // Headers shorter than 40 bytes end after the bit count, so compression stays kBiRgb and
        // the colour count stays 0.
        if (hs >= 40) {
            h.compression = r.U32LE();
            h.sizeImage = r.U32LE();
            h.ppmX = r.S32LE();
            h.ppmY = r.S32LE();
            colorsUsed = r.U32LE();
            r.Skip(4);  // important colours
        }
        // In the 64-byte header, compression values from 3 up name schemes this decoder does not
        // handle.
        if (hs == 64 && h.compression >= 3) Fail("BMP: OS/2 Huffman and RLE24 are not supported");
        if (h.ppmX < 0 || h.ppmY < 0 || h.ppmX > 1'000'000 || h.ppmY > 1'000'000)
            Fail("BMP: resolution out of range");
        // From 52 bytes on, the colour masks are part of the header; from 56 bytes on, so is the
        // alpha mask.
        if (hs >= 52) {
            for (int i = 0; i < 3; ++i) h.masks[i] = r.U32LE();
            if (hs >= 56) {
                h.masks[3] = r.U32LE();
                h.alphaMask = true;
            }
        }
        // The next read starts right after the declared header, however many of its fields were
        // read.
        r.Seek(at + hs);
        // A 40-byte header keeps its bit-field masks between the header and the palette.
        if (hs == 40 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)) {
            for (int i = 0; i < 3; ++i) h.masks[i] = r.U32LE();
            if (h.compression == kBiAlphaBitfields) {
                h.masks[3] = r.U32LE();
                h.alphaMask = true;
            }
        }
        h.palette.resize(colorsUsed > 256 ? 0 : colorsUsed);
        // A claimed palette larger than the room for it is a lie; one that fits is read, and
        // only its first 2^bits entries are ever used.
        const std::uint64_t paletteBytes = std::uint64_t(colorsUsed) * 4;
        // The room is what lies between the current position and paletteLimit, or 0 once the
        // position is past it. For example, a limit of 1078 and a position of 54 leave 1024 bytes,
        // room for 256 entries.
        if (paletteBytes > paletteLimit - std::min<std::size_t>(r.Pos(), paletteLimit))
            Fail("BMP: palette does not fit in the file");
        if (h.bitCount <= 8) {
            // A colour count of 0 means the full 2^bits entries, and a larger count is capped
            // there. For example, 4 bits with count 0 reads 16 entries.
            const std::uint32_t count = colorsUsed ? std::min<std::uint32_t>(colorsUsed, 1u << h.bitCount)
                                                   : (1u << h.bitCount);
            h.palette.resize(count);
            const std::size_t start = r.Pos();
            for (auto& c : h.palette) {
                auto e = r.Bytes(4);
                // Each entry takes four bytes, and the fourth is dropped. The first three keep
                // their stored blue, green, red order, the same order the GIF reader uses when it
                // builds RGB values.
                c = RGB{e[0], e[1], e[2]};
            }
            // Skips past the whole claimed palette even when fewer entries were kept, so that
            // `end` falls after it.
            r.Seek(start + std::size_t(paletteBytes ? paletteBytes : std::uint64_t(count) * 4));
        } else {
            h.palette.clear();
            r.Skip(std::size_t(paletteBytes));
        }
        h.end = r.Pos();
    } else {
        Fail("BMP: unknown header size");
    }

    // The core header gives no colour count, so the number of entries comes from the room divided
    // by 3, capped at 2^bits. For example, 8 bits at position 26 with a limit of 794 gives 768 / 3
    // = 256 entries.
    if (hs == 12) {
        if (h.bitCount <= 8) {
            // Old headers give no colour count: the palette fills the room up to the pixels.
            const std::size_t room = paletteLimit > r.Pos() ? (paletteLimit - r.Pos()) / 3 : 0;
            h.palette.resize(std::min<std::size_t>(room, std::size_t(1) << h.bitCount));
            if (h.palette.empty()) Fail("BMP: missing palette");
            for (auto& c : h.palette) {
                auto e = r.Bytes(3);
                c = RGB{e[0], e[1], e[2]};
            }
        }
        h.end = r.Pos();
    }

    switch (h.bitCount) {
        case 1: case 2: case 4: case 8:
            if (h.compression == kBiRle8 && h.bitCount != 8) Fail("BMP: RLE8 needs 8 bits");
            if (h.compression == kBiRle4 && h.bitCount != 4) Fail("BMP: RLE4 needs 4 bits");
            // Palette pictures accept only the uncompressed and RLE modes.
            if (h.compression != kBiRgb && h.compression != kBiRle8 && h.compression != kBiRle4)
                Fail("BMP: unsupported compression");
            if (h.palette.empty()) Fail("BMP: missing palette");
            break;
        case 16: case 24: case 32:
            // Uncompressed 16-bit pixels are treated as 5-5-5, and 24- and 32-bit pixels as 8-8-8
            // with no alpha. Any masks read from the header are replaced.
            if (h.compression == kBiRgb) {
                if (h.bitCount == 16) {
                    h.masks[0] = 0x7C00; h.masks[1] = 0x03E0; h.masks[2] = 0x001F;
                } else {
                    h.masks[0] = 0xFF0000; h.masks[1] = 0x00FF00; h.masks[2] = 0x0000FF;
                }
                h.masks[3] = 0;
                h.alphaMask = false;
            } else if ((h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) && h.bitCount != 24) {
                const std::uint32_t all = h.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
                std::uint32_t seen = 0;
                for (int i = 0; i < 4; ++i) {
                    if ((h.masks[i] & ~all) || (h.masks[i] & seen)) Fail("BMP: bit field masks overlap");
                    seen |= h.masks[i];
                }
                if (!h.masks[0] || !h.masks[1] || !h.masks[2]) Fail("BMP: a colour has no bits");
            } else {
                Fail("BMP: unsupported compression");
            }
            break;
        default:
            Fail("BMP: unsupported bit count");
    }
    // RLE streams are always stored bottom-up.
    if (h.topDown && h.compression != kBiRgb && h.compression != kBiBitfields && h.compression != kBiAlphaBitfields)
        Fail("BMP: compressed pictures cannot be top-down");
    CheckPictureSize(h.width, h.height);
    return h;
}

void DecodeDibPixels(const TDibHeader& h, std::span<const std::uint8_t> data, std::size_t offset, TIEBitmap& out,
                     bool alphaIn32BitRows, TProgress& progress) {
    // Checked again here because the row arithmetic below and DecodeRle cast width and height to
    // int.
    CheckPictureSize(h.width, h.height);
    if (offset > data.size()) Fail("BMP: pixel offset outside the file");
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        DecodeRle(h, data, offset, out, progress);
        return;
    }
    const int width = int(h.width), height = int(h.height);
    // Example: width 10 at 24 bits gives rowBytes ((240+31)/32)*4 = 32. With height 3, the bytes
    // needed are 32*2 + 30 = 94.
    const std::int64_t rowBytes = DibRowBytes(h.width, h.bitCount);
    // The last row may lack its padding.
    const std::int64_t needed = rowBytes * (h.height - 1) + (h.width * h.bitCount + 7) / 8;
    // offset is already known to be at most data.size(), so this subtraction cannot wrap.
    if (std::int64_t(data.size() - offset) < needed) Fail("BMP: file too short for its pixels");
    // Maps a top-down row number to its stored row. Bottom-up files keep the top row last.
    auto storedRow = [&](int y) {  // y from the top
        const int stored = h.topDown ? y : height - 1 - y;
        return data.data() + offset + std::size_t(stored) * std::size_t(rowBytes);
    };

    if (h.bitCount <= 8) {
        const RGB black{0, 0, 0}, white{255, 255, 255};
        // A 1-bit picture whose two entries are exactly black and white, in either order, becomes
        // ie1g. Whole bytes are copied, and they are inverted when entry 0 is white so the bits
        // mean the same as in the black-first case.
        const bool bilevel = h.bitCount == 1 && h.palette.size() == 2 &&
                             ((h.palette[0] == black && h.palette[1] == white) ||
                              (h.palette[0] == white && h.palette[1] == black));
        if (bilevel) {
            const bool invert = h.palette[0] == white;
            out.Allocate(width, height, ie1g);
            const std::size_t bytes = std::size_t((width + 7) / 8);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* s = storedRow(y);
                std::uint8_t* d = out.Scanline(y);
                for (std::size_t i = 0; i < bytes; ++i) d[i] = invert ? std::uint8_t(~s[i]) : s[i];
                progress.Rows(y + 1, height);
            }
            return;
        }
        out.Allocate(width, height, ie8p);
        out.Palette().assign(256, RGB{});
        std::copy(h.palette.begin(), h.palette.end(), out.Palette().begin());
        // Indices are packed with the most significant bits first. For example, at 4 bits, pixel 3
        // is the low nibble of byte 1 (shift 8-4*2 = 0); at 2 bits, pixel 1 sits at shift 4.
        const int bits = h.bitCount, perByte = 8 / bits, valueMask = (1 << bits) - 1;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = storedRow(y);
            std::uint8_t* d = out.Scanline(y);
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - bits * (x % perByte + 1);
                const int index = (s[x / perByte] >> shift) & valueMask;
                // The palette may hold fewer than 2^bits entries, so each index is checked.
                CheckIndex(index, h.palette.size());
                d[x] = std::uint8_t(index);
            }
            progress.Rows(y + 1, height);
        }
        return;
    }

    out.Allocate(width, height, ie24RGB);
    // Stored 24-bit rows are already blue, green, red, the same byte order as ie24RGB, so they are
    // copied as they are.
    if (h.bitCount == 24) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(out.Scanline(y), storedRow(y), std::size_t(width) * 3);
            progress.Rows(y + 1, height);
        }
        return;
    }
    const bool withAlpha = h.alphaMask && h.masks[3] != 0;
    // In 32-bit uncompressed rows, the fourth byte is read as alpha only when the caller asks for
    // it.
    const bool fourthByteAlpha = alphaIn32BitRows && h.bitCount == 32 && h.compression == kBiRgb;
    const TMaskField red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    TIEBitmap* plane = nullptr;
    if (withAlpha || fourthByteAlpha) {
        plane = &out.AlphaPlane();
        plane->SetAllOpaque(false);
    }
    // With the standard 8-8-8 masks, bytes are copied without scaling. Alpha then comes either
    // from the fourth byte or from the alpha mask applied to the assembled little-endian value.
    const bool plain32 = h.bitCount == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = storedRow(y);
        std::uint8_t* d = out.Scanline(y);
        std::uint8_t* a = plane ? plane->Scanline(y) : nullptr;
        for (int x = 0; x < width; ++x, d += 3) {
            if (plain32) {
                const std::uint8_t* p = s + 4 * x;
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
                if (a) a[x] = fourthByteAlpha ? p[3] : alpha.Scale(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24));
                continue;
            }
            // Pixels are stored little-endian, in two or four bytes.
            const std::uint32_t v = h.bitCount == 16
                                        ? std::uint32_t(s[2 * x] | (s[2 * x + 1] << 8))
                                        : std::uint32_t(s[4 * x]) | (std::uint32_t(s[4 * x + 1]) << 8) |
                                              (std::uint32_t(s[4 * x + 2]) << 16) | (std::uint32_t(s[4 * x + 3]) << 24);
            // Each destination pixel is blue, green, red in that order.
            d[0] = blue.Scale(v);
            d[1] = green.Scale(v);
            d[2] = red.Scale(v);
            if (a) a[x] = alpha.Scale(v);
        }
        progress.Rows(y + 1, height);
    }
    // The plane was marked not all opaque before it was filled; it is rechecked now that every
    // value has been written.
    if (plane) plane->RecheckAllOpaque();
}

}  // namespace vellumor::codec
