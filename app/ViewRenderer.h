#pragma once
// Draws what a layered document shows in a rectangle of the screen: the chessboard background
// over the whole area, then every visible layer in index order, resampled bilinearly at the zoom
// and blended through its alpha plane while the document's alpha drawing is on. Only the pixels
// of the target image are computed, so the cost follows the screen area, not the picture size.
#include <QImage>
#include <QPointF>

#include "imaging/TImageEnView.h"

namespace vellumor {

// The smallest rectangle (document pixels) holding every layer's rectangle.
struct TDocExtent {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    friend bool operator==(const TDocExtent&, const TDocExtent&) = default;
};

TDocExtent LayersExtent(const TImageEnView& document);

// The two chessboard colours: the background itself and its bitwise complement, which fills the
// top-left square. Squares are 16 screen pixels wide.
struct TChessboardColors {
    RGB Background;
    RGB Complement;
};
TChessboardColors ChessboardColors(TColor background);

// Renders into `target` (Format_RGB32, its size is the area drawn). `origin` is where the
// extent's top-left corner lands in target pixels (negative when scrolled past it). On a screen
// with several device pixels per point the caller scales zoom and origin and passes the square
// size in device pixels.
void RenderView(const TImageEnView& document, const TDocExtent& extent, double zoomPercent, QPointF origin,
                QImage& target, int squareSize = 16);

}  // namespace vellumor
