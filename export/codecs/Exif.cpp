/*
 * Reads the Exif orientation and turns a decoded picture upright to match it. ExifOrientation
 * walks only the first IFD of a TIFF-structured block and falls back to 1 on any mismatch or short
 * data. ApplyOrientation builds a new bitmap through Reorient, which asks SourceOf which stored
 * pixel belongs at each upright position. It then carries the palette, the metadata and the alpha
 * plane across.
 */
#include "export/codecs/Exif.h"

#include <cstring>
#include <memory>
#include <utility>

namespace vellumor::codec {

// "II" means little-endian and "MM" means big-endian. The TIFF magic number 42 must follow.
int ExifOrientation(std::span<const std::uint8_t> t) {
    if (t.size() < 8) return 1;
    bool little = false;
    if (t[0] == 'I' && t[1] == 'I') little = true;
    else if (!(t[0] == 'M' && t[1] == 'M')) return 1;
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? t[at] | (t[at + 1] << 8) : (t[at] << 8) | t[at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
    };
    if (u16(2) != 42) return 1;
    const std::uint32_t ifd = u32(4);
    // The IFD offset must leave room for its two-byte entry count.
    if (ifd > t.size() || t.size() - ifd < 2) return 1;
    const std::uint32_t count = u16(ifd);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
        // Each entry is 12 bytes: tag, type, count and a 4-byte value field. A truncated table
        // ends the search with 1.
        if (entry + 12 > t.size()) return 1;
        if (u16(entry) != 0x0112) continue;
        // SHORT, one value, held in the entry itself.
        if (u16(entry + 2) != 3 || u32(entry + 4) < 1) return 1;
        const std::uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

namespace {

// Stored column and row of the upright picture's pixel (x, y).
std::pair<int, int> SourceOf(int orientation, int x, int y, int w, int h) {
    // Example: orientation 6 with a stored picture 4 wide and 3 high gives an upright picture 3
    // wide and 4 high. Its pixel (0,0) comes from stored (0,2), the bottom-left corner.
    switch (orientation) {
        case 2: return {w - 1 - x, y};
        case 3: return {w - 1 - x, h - 1 - y};
        case 4: return {x, h - 1 - y};
        case 5: return {y, x};
        case 6: return {y, h - 1 - x};
        case 7: return {w - 1 - y, h - 1 - x};
        case 8: return {w - 1 - y, x};
        default: return {x, y};
    }
}

void Reorient(const TIEBitmap& src, TIEBitmap& dst, int orientation) {
    const int w = src.Width(), h = src.Height();
    // Orientations 5 to 8 swap width and height.
    const bool swap = orientation >= 5;
    const int dw = swap ? h : w, dh = swap ? w : h;
    dst.Allocate(dw, dh, src.PixelFormat());
    const int bits = BitsPerPixel(src.PixelFormat());
    // 1-bit pixels are addressed with the most significant bit first. Each destination row is
    // cleared first because only set bits are ORed in.
    if (bits == 1) {
        for (int y = 0; y < dh; ++y) {
            std::uint8_t* d = dst.Scanline(y);
            std::memset(d, 0, std::size_t(dst.RowLen()));
            for (int x = 0; x < dw; ++x) {
                const auto [sx, sy] = SourceOf(orientation, x, y, w, h);
                if (src.Scanline(sy)[sx >> 3] & (0x80 >> (sx & 7))) d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
            }
        }
        return;
    }
    const int bytes = bits / 8;
    for (int y = 0; y < dh; ++y) {
        std::uint8_t* d = dst.Scanline(y);
        for (int x = 0; x < dw; ++x) {
            const auto [sx, sy] = SourceOf(orientation, x, y, w, h);
            std::memcpy(d + std::size_t(x) * bytes, src.Scanline(sy) + std::size_t(sx) * bytes, std::size_t(bytes));
        }
    }
}

}  // namespace

void ApplyOrientation(TIEBitmap& picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.IsEmpty()) return;
    TIEBitmap turned;
    Reorient(picture, turned, orientation);
    turned.Palette() = picture.Palette();
    turned.Metadata() = picture.Metadata();
    // When the axes swap, the horizontal and vertical resolutions swap with them.
    if (orientation >= 5) std::swap(turned.Metadata().dpiX, turned.Metadata().dpiY);
    if (const TIEBitmap* alpha = picture.AlphaPlaneIfAny()) {
        auto plane = std::make_unique<TIEBitmap>();
        Reorient(*alpha, *plane, orientation);
        // The turned plane keeps the source plane's all-opaque flag.
        plane->SetAllOpaque(alpha->AllOpaque());
        turned.SetAlphaPlane(std::move(plane));
    }
    picture = std::move(turned);
}

}  // namespace vellumor::codec
