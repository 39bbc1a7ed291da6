#pragma once
#include <cstdint>
#include <initializer_list>

#include "imaging/TIEBitmap.h"

namespace vellumor {

// The format the processing frame's gate converts `present` to, given the formats an operation
// accepts: the first accepted entry of present's preference list, else the accepted format with
// the highest code. Returns `present` when it is accepted (or `accepted` is empty).
TIEPixelFormat GateTarget(TIEPixelFormat present, std::initializer_list<TIEPixelFormat> accepted);

// Converts the pixels in place to `target`, keeping the size; the alpha plane is untouched.
// ie1g -> ie8g: set bit 255, clear 0; ie1g -> ie24RGB: white/black; ie8g -> ie24RGB: gray in
// all three; ie8p -> ie24RGB: palette colours. Other pairs go through 24-bit colour (or 16-bit
// gray between the gray formats).
void ConvertPixelFormat(TIEBitmap& bitmap, TIEPixelFormat target);

// Writes row y of a bitmap of any format as 24-bit colour (blue, green, red) into out, which
// holds 3 * Width bytes; the same colours ConvertPixelFormat(..., ie24RGB) gives.
void RowToRGB24(const TIEBitmap& bitmap, int y, std::uint8_t* out);

}  // namespace vellumor
