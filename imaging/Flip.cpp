#include <cstring>
#include <vector>

#include "imaging/ParallelRows.h"
#include "imaging/PixelRows.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {
namespace {

// In place, one row of scratch per band: the result is the same as building a mirrored copy, without
// allocating a second picture.
void FlipPixels(TIEBitmap& bitmap, TFlipDirection direction) {
    const int w = bitmap.Width(), h = bitmap.Height();
    const TIEPixelFormat format = bitmap.PixelFormat();
    const std::size_t rowBytes = (std::size_t(w) * BitsPerPixel(format) + 7) / 8;
    if (direction == fdHorizontal) {
        ParallelRowBands(h, [&](int begin, int end) {
            std::vector<std::uint8_t> scratch(rowBytes);
            for (int y = begin; y < end; ++y) {
                std::memcpy(scratch.data(), bitmap.Scanline(y), rowBytes);
                ReversePixels(scratch.data(), bitmap.Scanline(y), w, format);
            }
        });
    } else {
        // Pairs (y, h - 1 - y) for y in the top half; the middle row of an odd height stays.
        ParallelRowBands(h / 2, [&](int begin, int end) {
            std::vector<std::uint8_t> scratch(rowBytes);
            for (int y = begin; y < end; ++y) {
                std::uint8_t* top = bitmap.Scanline(y);
                std::uint8_t* bottom = bitmap.Scanline(h - 1 - y);
                std::memcpy(scratch.data(), top, rowBytes);
                std::memcpy(top, bottom, rowBytes);
                std::memcpy(bottom, scratch.data(), rowBytes);
            }
        });
    }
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
