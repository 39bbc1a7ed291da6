#pragma once
// Where the enlarged canvas, the picture and the reflection lie for each side.
#include "imaging/TImageEnProc.h"

namespace vellumor {

struct ReflectionGeometry {
    bool extendCanvas = false;  // false: the canvas keeps its size (no side chosen)
    int canvasWidth = 0;        // may be 0 or negative for large negative gaps; ResizeCanvas ignores those
    int canvasHeight = 0;
    int anchor = 0;             // both anchors: 2 keeps the picture at the right or bottom, 0 at the left or top
    int posX = 0;               // reflection layer's place on the canvas
    int posY = 0;
    TFlipDirection flip = FlipVertical;
};

// w, h: the picture's size; space: the gap (negative overlaps the picture).
ReflectionGeometry GeometryFor(int side, int w, int h, int space);

}  // namespace vellumor
