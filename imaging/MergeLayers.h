#pragma once
#include "imaging/Color.h"
#include "imaging/TIEBitmap.h"
#include "imaging/TIELayer.h"

namespace vellumor {

enum TResampleFilter : std::uint8_t {
    rfNone = 0,
    rfFastLinear = 1,
    rfBilinear = 2,
};

// Draws `upper` over `lower` into `target`: ie24RGB of the result rectangle, with an alpha plane
// unless every result sample is 255. `lower` and `upper` keep their content (a bitmap in a format
// that cannot be read as 24-bit rows is converted in place). `target` may be reused between calls.
void MergeLayers(TIELayer& lower, TIELayer& upper, TIELayer* mask, TIEBitmap& target,
                 TResampleFilter resampleFilter = rfNone, TColor emptyColor = clBlack, bool noCrop = false,
                 bool cropToLower = false);

}  // namespace vellumor
