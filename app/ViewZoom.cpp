/*
 * Sets a view's zoom from its layers' extent and its viewport size: actual size when the whole
 * document fits, otherwise the zoom that fits it.
 */
#include "app/ViewZoom.h"

#include <algorithm>

namespace vellumor {

void FitOrActualSize(TImageEnViewWidget& view) {
    const TDocExtent extent = view.LayersExtent();
    const QSize size = view.ViewSize();
    if (extent.Width <= size.width() && extent.Height <= size.height()) {
        view.SetZoom(100.0);
    } else {
        Fit(view, true);
    }
}

void Fit(TImageEnViewWidget& view, bool allowEnlarge) {
    const TDocExtent extent = view.LayersExtent();
    if (extent.Width <= 1 || extent.Height <= 1) return;
    view.ScrollToTopLeft();
    const QSize size = view.ViewSize();
    // The smaller ratio wins; for example, a 2000x1000 extent in an 800x600 view gives min(40, 60)
    // = 40 %.
    double zoom = std::min(100.0 * size.width() / extent.Width, 100.0 * size.height() / extent.Height);
    if (!allowEnlarge && zoom > 100.0) zoom = 100.0;
    view.SetZoom(zoom);
}

}  // namespace vellumor
