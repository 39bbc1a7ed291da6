/*
 * Resolves a layer's display size, falling back to its bitmap's size when none is stored, and
 * rounds size and position to whole pixels.
 */
#include "imaging/TIELayer.h"

#include <algorithm>
#include <cmath>

namespace vellumor {

double TIELayer::WidthD() const {
    if (width_ != 0) return width_;
    const TIEBitmap* b = Bitmap();
    return b ? b->Width() : 0;
}

double TIELayer::HeightD() const {
    if (height_ != 0) return height_;
    const TIEBitmap* b = Bitmap();
    return b ? b->Height() : 0;
}

int TIELayer::Width() const { return std::max(1, int(std::nearbyint(WidthD()))); }
int TIELayer::Height() const { return std::max(1, int(std::nearbyint(HeightD()))); }
int TIELayer::PosXInt() const { return int(std::nearbyint(PosX)); }
int TIELayer::PosYInt() const { return int(std::nearbyint(PosY)); }

}  // namespace vellumor
