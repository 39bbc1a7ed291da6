#include "reflection/ReflectionGeometry.h"

#include "reflection/Reflection.h"

namespace vellumor {

ReflectionGeometry GeometryFor(int side, int w, int h, int space) {
    // No overflow: a picture side is at most kMaxPixels (2.5e8), so 2 * side + gap fits an int.
    switch (side) {
        case rsLeft: return {true, 2 * w + space, h, 2, 0, 0, FlipHorizontal};
        case rsTop: return {true, w, 2 * h + space, 2, 0, 0, FlipVertical};
        case rsRight: return {true, 2 * w + space, h, 0, w + space, 0, FlipHorizontal};
        case rsBottom: return {true, w, 2 * h + space, 0, 0, h + space, FlipVertical};
        default: return {false, w, h, 0, w + space, h + space, FlipVertical};
    }
}

}  // namespace vellumor
