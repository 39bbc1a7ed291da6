#pragma once
// Choosing the zoom of the picture area.
#include "app/ImageEnViewWidget.h"

namespace vellumor {

// 100 % when the whole document fits the view (its full size, without room for scroll bars),
// otherwise the zoom that fits it.
void FitOrActualSize(TImageEnViewWidget& view);

// The zoom that shows the whole extent; above 100 % only with allowEnlarge. Does nothing when the
// extent is 1 pixel or less in either direction.
void Fit(TImageEnViewWidget& view, bool allowEnlarge);

// The zoom buttons' factors, applied to the present zoom.
inline constexpr double kZoomInFactor = 1.2;
inline constexpr double kZoomOutFactor = 0.8;

}  // namespace vellumor
