#pragma once
// Photos are stored as the camera held them; the Exif orientation says how to turn them upright.
#include <cstdint>
#include <span>

#include "imaging/TIEBitmap.h"

namespace vellumor::codec {

// The orientation tag (1..8) of IFD0 in an Exif block that starts at its TIFF header ("II*\0" or
// "MM\0*"); 1 when the block has none or cannot be read.
int ExifOrientation(std::span<const std::uint8_t> tiffHeader);

// Turns the picture (and its alpha plane) so that it stands upright for the given orientation:
// 2 mirror, 3 half turn, 4 flip, 5 transpose, 6 quarter turn clockwise, 7 transverse, 8 quarter
// turn anticlockwise. 1 and unknown values change nothing.
void ApplyOrientation(TIEBitmap& picture, int orientation);

}  // namespace vellumor::codec
