// The full build and the stage subsets that the window's controls re-run.
#include "reflection/Reflection.h"

namespace vellumor {

// Every stage reads its sizes from the source picture again, so the order matters only for pixels.
// The reflection is mirrored, recoloured and waved before its alpha is faded, and the two flattens
// come last because, without KeepAlpha, they blend the alpha into the background colour.
void BuildReflection(TImageEnView& view, TImageEnView& source, const ReflectionParams& p) {
    // A negative layer index means there is no reflection layer, so not even the base copy is
    // rebuilt.
    if (p.ReflectionLayer < 0) return;
    CopyPictureToBaseLayer(view, source);
    ExtendCanvas(view, source, p.Side, p.Space);
    PlaceReflectionLayer(view, source, p.Side, p.Space, p.ReflectionLayer);
    MirrorIntoReflectionLayer(view, source, p.Side, p.ReflectionLayer);
    ApplyColorMode(view, p.ColorMode, p.ReflectionLayer);
    ApplyReflectionWave(view, p.Amplitude, p.WaveLength, p.Phase, p.ReflectionLayer, p.WaveEnabled);
    FadeReflectionLayer(view, p.BeginAlpha, p.EndAlpha, p.Side, p.SizePercent, p.ReflectionLayer);
    FlattenBaseLayers(view, p.BackgroundColor, p.ReflectionLayer, p.KeepAlpha);
    FlattenReflectionLayer(view, p.BackgroundColor, p.ReflectionLayer, p.KeepAlpha);
}

// The base layer and canvas stay as they are; mirroring restarts from a fresh source copy, so the
// wave and fade are never applied twice.
void RebuildReflectionLayer(TImageEnView& view, TImageEnView& source, const ReflectionParams& p) {
    MirrorIntoReflectionLayer(view, source, p.Side, p.ReflectionLayer);
    ApplyColorMode(view, p.ColorMode, p.ReflectionLayer);
    ApplyReflectionWave(view, p.Amplitude, p.WaveLength, p.Phase, p.ReflectionLayer, p.WaveEnabled);
    FadeReflectionLayer(view, p.BeginAlpha, p.EndAlpha, p.Side, p.SizePercent, p.ReflectionLayer);
    FlattenReflectionLayer(view, p.BackgroundColor, p.ReflectionLayer, p.KeepAlpha);
}

// A new gap only resizes the canvas and moves the reflection layer, so the reflection's pixels are
// kept.
void RebuildBaseLayer(TImageEnView& view, TImageEnView& source, const ReflectionParams& p) {
    CopyPictureToBaseLayer(view, source);
    ExtendCanvas(view, source, p.Side, p.Space);
    PlaceReflectionLayer(view, source, p.Side, p.Space, p.ReflectionLayer);
    FlattenBaseLayers(view, p.BackgroundColor, p.ReflectionLayer, p.KeepAlpha);
}

// Both layers restart from the source because an earlier flatten may already have blended their
// alpha into the old background.
void RebuildForAlphaChange(TImageEnView& view, TImageEnView& source, const ReflectionParams& p) {
    CopyPictureToBaseLayer(view, source);
    ExtendCanvas(view, source, p.Side, p.Space);
    MirrorIntoReflectionLayer(view, source, p.Side, p.ReflectionLayer);
    ApplyColorMode(view, p.ColorMode, p.ReflectionLayer);
    ApplyReflectionWave(view, p.Amplitude, p.WaveLength, p.Phase, p.ReflectionLayer, p.WaveEnabled);
    FadeReflectionLayer(view, p.BeginAlpha, p.EndAlpha, p.Side, p.SizePercent, p.ReflectionLayer);
    FlattenBaseLayers(view, p.BackgroundColor, p.ReflectionLayer, p.KeepAlpha);
    FlattenReflectionLayer(view, p.BackgroundColor, p.ReflectionLayer, p.KeepAlpha);
}

}  // namespace vellumor
