#pragma once
// Row-level helpers shared by the bitmap and the operations: they move whole pixels of any
// format, including the bit-packed ie1g rows.
#include <cstdint>

#include "imaging/Color.h"
#include "imaging/PixelFormat.h"

namespace vellumor {

// One pixel in a format's own byte layout (up to 6 bytes).
struct PixelValue {
    std::uint8_t bytes[6] = {};
};

// The pixel a fill value stands for: a platform colour split by SplitColor for the colour formats;
// the value's low byte itself for the 8-bit formats; for ie1g, white when the low byte is not 0.
PixelValue EncodePixel(TIEPixelFormat format, TColor value);

// Writes `count` copies of `pixel` starting at column x.
void FillPixels(std::uint8_t* row, TIEPixelFormat format, int x, int count, const PixelValue& pixel);

// Copies `count` pixels from column sx of src to column dx of dst (rows may be the same only when
// the ranges do not overlap).
void CopyPixels(const std::uint8_t* src, int sx, std::uint8_t* dst, int dx, int count, TIEPixelFormat format);

// dst column x receives src column width - 1 - x.
void ReversePixels(const std::uint8_t* src, std::uint8_t* dst, int width, TIEPixelFormat format);

// Gray level from colour with the weights red 21, green 71, blue 8 (hundredths), truncated.
constexpr std::uint8_t GrayOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((21 * r + 71 * g + 8 * b) / 100);
}

}  // namespace vellumor
