#include <algorithm>
#include <cstring>

#include "imaging/ParallelRows.h"
#include "imaging/PixelRows.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {
namespace {

// Where old column/row 0 lands on the new canvas for one axis.
int AnchorOffset(int oldSize, int newSize, int anchor) {
    switch (anchor) {
        case 1: return newSize >= oldSize ? (newSize - oldSize) / 2 : -((oldSize - newSize) / 2);
        case 2: return newSize - oldSize;
        default: return 0;
    }
}

// Builds the new canvas in one pass: every pixel is either an old pixel moved by the anchor offset
// or the fill value. This is what moving blocks, resizing and filling the gained strips produces,
// without the intermediate copies.
void Recanvas(TIEBitmap& bitmap, int newW, int newH, int offX, int offY, const PixelValue& fill) {
    const TIEPixelFormat format = bitmap.PixelFormat();
    const int oldW = bitmap.Width(), oldH = bitmap.Height();
    TIEBitmap out(newW, newH, format);
    // Old columns that survive, in new coordinates.
    const int x0 = std::max(0, offX), x1 = std::min(newW, offX + oldW);
    ParallelRows(newH, [&](int y) {
        std::uint8_t* dst = out.Scanline(y);
        const int sy = y - offY;
        if (sy < 0 || sy >= oldH || x0 >= x1) {
            FillPixels(dst, format, 0, newW, fill);
            return;
        }
        if (x0 > 0) FillPixels(dst, format, 0, x0, fill);
        CopyPixels(bitmap.Scanline(sy), x0 - offX, dst, x0, x1 - x0, format);
        if (x1 < newW) FillPixels(dst, format, x1, newW - x1, fill);
    });
    bitmap.SwapPixels(out);
}

}  // namespace

void TImageEnProc::ResizeCanvas(int newWidth, int newHeight, int horizontalAnchor, int verticalAnchor,
                                int fillAlpha) {
    TIEBitmap& current = CheckedBitmap();
    if (newWidth <= 0 || newHeight <= 0) return;
    if (newWidth == current.Width() && newHeight == current.Height()) return;
    TIEBitmap& bitmap = *BeginOperation({}, [&] {
        return "Resize Canvas to " + std::to_string(newWidth) + "x" + std::to_string(newHeight);
    });
    const int oldW = bitmap.Width(), oldH = bitmap.Height();
    const TColor background = Background();
    if (oldW < 2 && oldH < 2) bitmap.Fill(background);
    fillAlpha = std::clamp(fillAlpha, 0, 255);
    if (fillAlpha < 255) bitmap.AlphaPlane();

    // Gray pictures get the background's gray level rather than the low byte of the colour value.
    TColor fillValue = background;
    const TIEPixelFormat format = bitmap.PixelFormat();
    if (format == ie8g || format == ie16g || format == ie32f) {
        const RGB c = SplitColor(background);
        const std::uint8_t g = GrayOf(c.r, c.g, c.b);
        fillValue = format == ie16g ? TColor(g) * 257 : g;
    }
    const int offX = AnchorOffset(oldW, newWidth, horizontalAnchor);
    const int offY = AnchorOffset(oldH, newHeight, verticalAnchor);
    Recanvas(bitmap, newWidth, newHeight, offX, offY, EncodePixel(format, fillValue));

    if (TIEBitmap* plane = bitmap.AlphaPlaneIfAny()) {
        PixelValue alpha;
        alpha.bytes[0] = std::uint8_t(fillAlpha);
        Recanvas(*plane, newWidth, newHeight, offX, offY, alpha);
        // Growth fills part of the plane, which recomputes the flag from the content; a pure
        // shrink only resizes, which clears it.
        if (newWidth > oldW || newHeight > oldH) {
            plane->RecheckAllOpaque();
        } else {
            plane->SetAllOpaque(false);
        }
    }
    EndOperation();
}

}  // namespace vellumor
