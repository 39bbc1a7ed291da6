#pragma once
// The reflection build: turns the picture held in a source view and the control values into the
// two-layer reflection document of the display view. Plain C++, no Qt.
#include "imaging/Color.h"
#include "imaging/TImageEnView.h"

namespace vellumor {

// Which side of the picture the reflection lies on; the Tags of the four side buttons.
enum ReflectionSide : int { rsNone = 0, rsLeft = 1, rsTop = 2, rsRight = 3, rsBottom = 4 };

enum ColorMode : int { cmColorful = 0, cmGray = 1, cmBlackWhite = 2 };

struct ReflectionParams {
    int Side = rsBottom;
    int BeginAlpha = 255;
    int EndAlpha = 0;
    int SizePercent = 100;
    int Space = 0;
    int Amplitude = 10;
    int WaveLength = 30;
    int Phase = 0;
    int ColorMode = cmColorful;
    TColor BackgroundColor = clWhite;
    int ReflectionLayer = 1;
    bool WaveEnabled = false;
    bool KeepAlpha = true;
};

// round((100 - t) * 255 / 100), halves to even, clamped to 0..255.
int TransparencyToAlpha(int percent);

// Stages 1..9 in order; nothing when params.ReflectionLayer < 0.
void BuildReflection(TImageEnView& view, TImageEnView& source, const ReflectionParams& params);

// The stage subsets the window's handlers re-run.
// Transparency, size, colour mode and wave: stages 4, 5, 6, 7, 9.
void RebuildReflectionLayer(TImageEnView& view, TImageEnView& source, const ReflectionParams& params);
// Gap: stages 1, 2, 3, 8.
void RebuildBaseLayer(TImageEnView& view, TImageEnView& source, const ReflectionParams& params);
// Alpha removal and background colour: stages 1, 2, 4, 5, 6, 7, 8, 9.
void RebuildForAlphaChange(TImageEnView& view, TImageEnView& source, const ReflectionParams& params);

// The nine stages.
void CopyPictureToBaseLayer(TImageEnView& view, TImageEnView& source);
void ExtendCanvas(TImageEnView& view, TImageEnView& source, int side, int space);
void PlaceReflectionLayer(TImageEnView& view, TImageEnView& source, int side, int space, int reflectionLayer);
void MirrorIntoReflectionLayer(TImageEnView& view, TImageEnView& source, int side, int reflectionLayer);
void ApplyColorMode(TImageEnView& view, int colorMode, int reflectionLayer);
void ApplyReflectionWave(TImageEnView& view, int amplitude, int waveLength, int phase, int reflectionLayer,
                         bool waveEnabled);
void FadeReflectionLayer(TImageEnView& view, int beginAlpha, int endAlpha, int side, int sizePercent,
                         int reflectionLayer);
void FlattenBaseLayers(TImageEnView& view, TColor backgroundColor, int reflectionLayer, bool keepAlpha);
void FlattenReflectionLayer(TImageEnView& view, TColor backgroundColor, int reflectionLayer, bool keepAlpha);

// Fade and cut-off of the current layer's alpha plane.
void FadeReflection(TImageEnView& view, int beginAlpha, int endAlpha, int side, int sizePercent);
// Blends the bitmap onto the colour by its alpha (converting to ie24RGB first when needed).
void FlattenOntoColor(TIEBitmap& bitmap, TColor color);

}  // namespace vellumor
