/*
 * Turns a fill colour into one pixel in a format's own byte layout and moves whole pixels within
 * and between rows. EncodePixel produces the PixelValue that FillPixels repeats across a run,
 * while CopyPixels and ReversePixels move pixels that are already there. Bit-packed ie1g rows are
 * handled one bit at a time through GetBit and SetBit; the byte formats are handled with
 * whole-pixel memory copies. Nothing is shared between calls: each one reads and writes only the
 * rows passed to it.
 */
#include "imaging/PixelRows.h"

#include <algorithm>
#include <cstring>

namespace vellumor {

PixelValue EncodePixel(TIEPixelFormat format, TColor value) {
    PixelValue p;
    const std::uint8_t low = value & 0xFF;
    switch (format) {
        // For ie1g, any nonzero low byte gives 1, which is white.
        case ie1g: p.bytes[0] = low != 0; break;
        case ie8p: case ie8g: p.bytes[0] = low; break;
        // The low byte is stored first, so the value 0x1234 is stored as 0x34 then 0x12.
        case ie16g: p.bytes[0] = low; p.bytes[1] = (value >> 8) & 0xFF; break;
        case ie32f: {
            // The low byte is scaled to 0..1: 255 gives 1.0f and 0 gives 0.0f.
            const float f = low / 255.0f;
            std::memcpy(p.bytes, &f, 4);
            break;
        }
        case ie24RGB: case ie32RGB: {
            const RGB c = SplitColor(value);
            p.bytes[0] = c.b; p.bytes[1] = c.g; p.bytes[2] = c.r;
            // Only ie32RGB uses the fourth byte, because FillPixels copies just 3 bytes for
            // ie24RGB.
            p.bytes[3] = 255;
            break;
        }
        case ieRGB48: {
            const RGB c = SplitColor(value);
            const std::uint8_t v[3] = {c.b, c.g, c.r};
            // Each 8-bit channel fills both bytes of its 16-bit sample, so 0xAB becomes 0xABAB and
            // 255 becomes 65535.
            for (int i = 0; i < 3; ++i) p.bytes[2 * i] = p.bytes[2 * i + 1] = v[i];
            break;
        }
        case ieCMYK: {
            const RGB c = SplitColor(value);
            // K comes from the brightest channel. For r=200, g=100, b=50, K=55, giving C=0, M=100,
            // Y=150. Each 255 - channel - K equals max - channel, so it never goes below 0.
            const std::uint8_t k = 255 - std::max({c.r, c.g, c.b});
            p.bytes[0] = 255 - c.r - k; p.bytes[1] = 255 - c.g - k; p.bytes[2] = 255 - c.b - k; p.bytes[3] = k;
            break;
        }
        case ieCIELab: {
            const RGB c = SplitColor(value);
            // L is the gray level, and a and b sit at their 128 offset, which means no colour.
            p.bytes[0] = GrayOf(c.r, c.g, c.b); p.bytes[1] = 128; p.bytes[2] = 128;
            break;
        }
        default: break;
    }
    return p;
}

// Column x lives in byte x>>3 at bit 7-(x&7), so column 0 is the MSB. For example, x=10 is byte 1,
// bit 5.
static inline bool GetBit(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
static inline void SetBit(std::uint8_t* row, int x, bool v) {
    const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
    if (v) row[x >> 3] |= mask; else row[x >> 3] &= std::uint8_t(~mask);
}

void FillPixels(std::uint8_t* row, TIEPixelFormat format, int x, int count, const PixelValue& pixel) {
    if (count <= 0) return;
    if (format == ie1g) {
        for (int i = 0; i < count; ++i) SetBit(row, x + i, pixel.bytes[0]);
        return;
    }
    const int bpp = BitsPerPixel(format) / 8;
    std::uint8_t* p = row + std::size_t(x) * bpp;
    if (bpp == 1) {
        std::memset(p, pixel.bytes[0], count);
        return;
    }
    // The first copy of the pixel is written here; the loop below doubles it. For bpp=3 and
    // count=5 (15 bytes), the copies are 3, 6 and 3 bytes. Since n never exceeds done, source and
    // target never overlap.
    std::memcpy(p, pixel.bytes, bpp);
    // Doubling copy: fill the run by copying what is already written.
    std::size_t done = bpp, total = std::size_t(count) * bpp;
    while (done < total) {
        const std::size_t n = std::min(done, total - done);
        std::memcpy(p + done, p, n);
        done += n;
    }
}

void CopyPixels(const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count, TIEPixelFormat format) {
    if (count <= 0) return;
    if (format == ie1g) {
        // Fast path: when both start columns and the count are multiples of 8, whole bytes are
        // moved. Otherwise the pixels are copied bit by bit.
        if ((sx & 7) == 0 && (dx & 7) == 0 && (count & 7) == 0) {
            std::memmove(dst + (dx >> 3), src + (sx >> 3), count >> 3);
            return;
        }
        for (int i = 0; i < count; ++i) SetBit(dst, dx + i, GetBit(src, sx + i));
        return;
    }
    const int bpp = BitsPerPixel(format) / 8;
    // Byte formats move count * bpp bytes with memmove.
    std::memmove(dst + std::size_t(dx) * bpp, src + std::size_t(sx) * bpp, std::size_t(count) * bpp);
}

void ReversePixels(const std::uint8_t* src, std::uint8_t* dst, int width, TIEPixelFormat format) {
    switch (format) {
        case ie1g:
            // Clear first so the unused bits of the last byte are 0, not left over.
            std::memset(dst, 0, std::size_t(width + 7) / 8);
            for (int x = 0; x < width; ++x)
                if (GetBit(src, width - 1 - x)) SetBit(dst, x, true);
            return;
        case ie24RGB: case ieCIELab: {
            // s starts at the last source pixel and walks backwards while dst walks forwards.
            const std::uint8_t* s = src + std::size_t(width - 1) * 3;
            for (int x = 0; x < width; ++x, s -= 3, dst += 3) {
                dst[0] = s[0]; dst[1] = s[1]; dst[2] = s[2];
            }
            return;
        }
        default: {
            const int bpp = BitsPerPixel(format) / 8;
            if (bpp == 1) {
                std::reverse_copy(src, src + width, dst);
                return;
            }
            // Formats wider than one byte copy bpp bytes per pixel. For example, ie32RGB column x
            // takes 4 bytes from column width-1-x.
            for (int x = 0; x < width; ++x)
                std::memcpy(dst + std::size_t(x) * bpp, src + std::size_t(width - 1 - x) * bpp, bpp);
        }
    }
}

}  // namespace vellumor
