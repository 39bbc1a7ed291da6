#pragma once
// Small pictures for the reflection tests: every pixel's colour encodes its position, so a test
// can tell where a pixel came from after mirroring and moving.
#include <cstdint>

#include "imaging/TIEBitmap.h"
#include "imaging/TImageEnView.h"

namespace vellumor::testing {

inline RGB PatternPixel(int x, int y) {
    return RGB{std::uint8_t(x * 7 + 3), std::uint8_t(y * 11 + 5), std::uint8_t((x + y) % 251)};
}

// A w x h ie24RGB picture of PatternPixel colours, without an alpha plane.
inline void MakePatternPicture(TIEBitmap& b, int w, int h) {
    b.Allocate(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) reinterpret_cast<RGB*>(b.Scanline(y))[x] = PatternPixel(x, y);
}

inline RGB PixelAt(const TIEBitmap& b, int x, int y) { return reinterpret_cast<const RGB*>(b.Scanline(y))[x]; }

// A display document as opening a picture leaves it: a blank layer 0 and a reflection layer 1.
inline void PrepareDisplay(TImageEnView& display) {
    display.BlankImage();
    display.AddLayer();
    display.LayerAt(1).Locked = true;
}

}  // namespace vellumor::testing
