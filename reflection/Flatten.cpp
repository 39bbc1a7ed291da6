// Stages 8 and 9: blending the layers onto the background colour when the alpha is removed.
#include <algorithm>

#include "imaging/PixelConvert.h"
#include "reflection/Reflection.h"

namespace vellumor {

void FlattenOntoColor(TIEBitmap& bitmap, TColor color) {
    if (!bitmap.HasAlphaPlane()) return;
    // Black and white and gray reflections are blended in colour, as the save will see them after
    // the merge turns every layer into 24-bit rows; left as they are, the window would show them
    // unblended while the saved file is blended.
    if (bitmap.PixelFormat() != ie24RGB) ConvertPixelFormat(bitmap, ie24RGB);
    // The same arithmetic as dropping an alpha plane with flattening: the two must give identical bytes.
    BlendOntoColor(bitmap, color);
}

namespace {

void FlattenLayer(TImageEnView& view, int index, TColor color) {
    TIELayer& layer = view.LayerAt(index);
    if (!layer.IsImageLayer()) return;
    view.SetCurrentLayerIndex(index);
    FlattenOntoColor(*layer.Bitmap(), color);
    view.Notify(TViewChange::ImageChanged);
}

}  // namespace

void FlattenBaseLayers(TImageEnView& view, TColor backgroundColor, int reflectionLayer, bool keepAlpha) {
    view.SetEnableAlphaChannel(keepAlpha);
    if (keepAlpha) return;
    const int last = std::min(reflectionLayer, view.LayerCount());
    for (int i = 0; i < last; ++i) FlattenLayer(view, i, backgroundColor);
    if (last > 0) view.Update();
}

void FlattenReflectionLayer(TImageEnView& view, TColor backgroundColor, int reflectionLayer, bool keepAlpha) {
    view.SetEnableAlphaChannel(keepAlpha);
    if (keepAlpha || reflectionLayer < 0) return;
    FlattenLayer(view, reflectionLayer, backgroundColor);
    view.Update();
}

}  // namespace vellumor
