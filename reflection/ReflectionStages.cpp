// Stages 1 to 7 of the reflection build. Each stage that produces a layer starts from a fresh copy
// of the source picture, so re-running a subset never works on its own earlier output.
#include "imaging/TImageEnProc.h"
#include "reflection/Reflection.h"
#include "reflection/ReflectionGeometry.h"

namespace vellumor {
namespace {

// Makes the reflection layer current. An index past the list raises the list error instead of
// silently leaving another layer current, which would let the later steps overwrite the picture.
void MakeCurrent(TImageEnView& view, int layer) {
    view.ImageLayerAt(layer);
    view.SetCurrentLayerIndex(layer);
}

}  // namespace

void CopyPictureToBaseLayer(TImageEnView& view, TImageEnView& source) {
    view.SetCurrentLayerIndex(0);
    view.CurrentBitmap().Assign(source.CurrentBitmap());
    view.Notify(TViewChange::ImageChanged);
}

void ExtendCanvas(TImageEnView& view, TImageEnView& source, int side, int space) {
    const TIEBitmap& picture = source.CurrentBitmap();
    const ReflectionGeometry g = GeometryFor(side, picture.Width(), picture.Height(), space);
    if (!g.extendCanvas) return;
    view.Processor().ResizeCanvas(g.canvasWidth, g.canvasHeight, g.anchor, g.anchor, 0);
}

void PlaceReflectionLayer(TImageEnView& view, TImageEnView& source, int side, int space, int reflectionLayer) {
    if (reflectionLayer < 0) return;
    const TIEBitmap& picture = source.CurrentBitmap();
    const ReflectionGeometry g = GeometryFor(side, picture.Width(), picture.Height(), space);
    TIELayer& layer = view.LayerAt(reflectionLayer);
    layer.PosX = g.posX;
    layer.PosY = g.posY;
    layer.SetWidth(picture.Width());
    layer.SetHeight(picture.Height());
    view.Update();
}

void MirrorIntoReflectionLayer(TImageEnView& view, TImageEnView& source, int side, int reflectionLayer) {
    if (reflectionLayer < 0) return;
    MakeCurrent(view, reflectionLayer);
    const TIEBitmap& picture = source.CurrentBitmap();
    view.CurrentBitmap().Assign(picture);
    view.Processor().Flip(GeometryFor(side, picture.Width(), picture.Height(), 0).flip);
}

void ApplyColorMode(TImageEnView& view, int colorMode, int reflectionLayer) {
    if (reflectionLayer < 0) return;
    MakeCurrent(view, reflectionLayer);
    if (colorMode == cmGray) {
        view.Processor().MakeGray();
    } else if (colorMode == cmBlackWhite) {
        view.Processor().MakeMonochrome();
    }
}

void ApplyReflectionWave(TImageEnView& view, int amplitude, int waveLength, int phase, int reflectionLayer,
                         bool waveEnabled) {
    if (reflectionLayer < 0) return;
    MakeCurrent(view, reflectionLayer);
    if (waveEnabled) view.Processor().Wave(amplitude, waveLength, phase, false);
}

void FadeReflectionLayer(TImageEnView& view, int beginAlpha, int endAlpha, int side, int sizePercent,
                         int reflectionLayer) {
    if (reflectionLayer < 0) return;
    MakeCurrent(view, reflectionLayer);
    FadeReflection(view, beginAlpha, endAlpha, side, sizePercent);
}

}  // namespace vellumor
