#include <cstring>

#include "imaging/ParallelRows.h"
#include "imaging/PixelRows.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {
namespace {

void FlipPixels(TIEBitmap& bitmap, TFlipDirection direction) {
    const int w = bitmap.Width(), h = bitmap.Height();
    const TIEPixelFormat format = bitmap.PixelFormat();
    TIEBitmap out(w, h, format);
    const std::size_t rowBytes = (std::size_t(w) * BitsPerPixel(format) + 7) / 8;
    if (direction == fdHorizontal) {
        ParallelRows(h, [&](int y) { ReversePixels(bitmap.Scanline(y), out.Scanline(y), w, format); });
    } else {
        ParallelRows(h, [&](int y) { std::memcpy(out.Scanline(y), bitmap.Scanline(h - 1 - y), rowBytes); });
    }
    bitmap.SwapPixels(out);
}

}  // namespace

void TImageEnProc::Flip(TFlipDirection direction) {
    TIEBitmap* bitmap = BeginOperation({}, [&] {
        return direction == fdHorizontal ? std::string("Flip Horizontal") : std::string("Flip Vertical");
    });
    if (!bitmap) return;
    FlipPixels(*bitmap, direction);
    if (TIEBitmap* plane = bitmap->AlphaPlaneIfAny()) {
        FlipPixels(*plane, direction);
        plane->SetAllOpaque(false);
    }
    EndOperation();
}

}  // namespace vellumor
