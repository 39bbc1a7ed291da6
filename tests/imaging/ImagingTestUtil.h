#pragma once
// Small helpers for building and reading pictures in the imaging tests.
#include <cstdint>
#include <vector>

#include "imaging/TIEBitmap.h"

namespace vellumor::test {

inline RGB PixelAt(const TIEBitmap& b, int x, int y) {
    const std::uint8_t* p = b.Scanline(y) + 3 * x;
    return RGB{p[0], p[1], p[2]};
}

inline void SetPixel(TIEBitmap& b, int x, int y, RGB c) {
    std::uint8_t* p = b.Scanline(y) + 3 * x;
    p[0] = c.b; p[1] = c.g; p[2] = c.r;
}

inline bool BitAt(const TIEBitmap& b, int x, int y) { return (b.Scanline(y)[x >> 3] >> (7 - (x & 7))) & 1; }

// A 24-bit picture whose every pixel is distinct: blue = x, green = y, red = x + y (mod 256).
inline TIEBitmap Gradient(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(b, x, y, RGB{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y)});
    return b;
}

// Row bytes of a picture without padding (and, for 1-bit rows, without the unused low bits of the
// last byte), top row first, for comparisons.
inline std::vector<std::uint8_t> Rows(const TIEBitmap& b) {
    std::vector<std::uint8_t> out;
    const int bits = b.Width() * BitsPerPixel(b.PixelFormat());
    const int bytes = (bits + 7) / 8;
    const std::uint8_t lastMask = bits % 8 ? std::uint8_t(0xFF << (8 - bits % 8)) : 0xFF;
    for (int y = 0; y < b.Height(); ++y) {
        out.insert(out.end(), b.Scanline(y), b.Scanline(y) + bytes);
        if (bytes) out.back() &= lastMask;
    }
    return out;
}

}  // namespace vellumor::test
