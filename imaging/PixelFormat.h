#pragma once
#include <cstdint>

namespace vellumor {

// Layout of one pixel. The codes are stored in files and compared by the processing frame's
// preference lists, so they must not change.
enum TIEPixelFormat : std::uint8_t {
    ienull = 0,
    ie1g = 1,       // black and white, 8 pixels a byte, leftmost pixel in the MSB, 1 = white
    ie8p = 2,       // palette index
    ie8g = 3,       // 8-bit gray (alpha planes use it)
    ie16g = 4,      // 16-bit gray
    ie24RGB = 5,    // blue, green, red
    ie32f = 6,      // 32-bit float gray, 0..1
    ieCMYK = 7,     // C, M, Y, K bytes (0 = no ink)
    ieRGB48 = 8,    // blue, green, red, 16 bits each
    ieCIELab = 9,   // L, a, b bytes (L 0..255 for 0..100, a and b offset by 128)
    ie32RGB = 10,   // blue, green, red and a fourth byte
};

constexpr int BitsPerPixel(TIEPixelFormat f) {
    switch (f) {
        case ie1g: return 1;
        case ie8p: case ie8g: return 8;
        case ie16g: return 16;
        case ie24RGB: case ieCIELab: return 24;
        case ie32f: case ieCMYK: case ie32RGB: return 32;
        case ieRGB48: return 48;
        default: return 0;
    }
}

constexpr bool IsValidPixelFormat(int f) { return f >= 1 && f <= 10; }

}  // namespace vellumor
