#include <cstdint>

#include "imaging/ParallelRows.h"
#include "imaging/TIEBitmap.h"

namespace vellumor {

void BlendOntoColor(TIEBitmap& bitmap, TColor color) {
    const TIEBitmap* plane = bitmap.AlphaPlaneIfAny();
    if (!plane || bitmap.PixelFormat() != ie24RGB) return;
    const RGB k = SplitColor(color);
    const int kb = k.b, kg = k.g, kr = k.r;
    const int w = bitmap.Width();
    ParallelRows(bitmap.Height(), [&](int y) {
        std::uint8_t* p = bitmap.Scanline(y);
        const std::uint8_t* a = plane->Scanline(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // k + floor((c - k) * a / 256), as the arithmetic shift of (c - k) * a * 1024 by 18.
            const int m = a[x] * 1024;
            p[0] = std::uint8_t(kb + (((p[0] - kb) * m) >> 18));
            p[1] = std::uint8_t(kg + (((p[1] - kg) * m) >> 18));
            p[2] = std::uint8_t(kr + (((p[2] - kr) * m) >> 18));
        }
    });
}

}  // namespace vellumor
