#include "export/SavePipeline.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {

void CropToVisibleReflection(TImageEnView& view, int pictureWidth, int pictureHeight, int side, int space,
                             int sizePercent) {
    int anchor = 0;
    switch (side) {
        case rsLeft:
        case rsTop: anchor = 2; break;
        case rsRight:
        case rsBottom: anchor = 0; break;
        default: return;
    }
    // The part of the reflection that the fade cut off is dropped; the visible part is counted in
    // whole rows or columns from the gap (integer division).
    const auto visible = [&](int length) { return int(1LL * length * sizePercent / 100); };
    if (side == rsLeft || side == rsRight) {
        view.Processor().ResizeCanvas(space + pictureWidth + visible(pictureWidth), pictureHeight, anchor, anchor, 0);
    } else {
        view.Processor().ResizeCanvas(pictureWidth, space + pictureHeight + visible(pictureHeight), anchor, anchor, 0);
    }
}

}  // namespace vellumor
