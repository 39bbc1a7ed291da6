/*
 * Sets the alpha plane entry to `alpha` for every pixel whose channels all fall inside inclusive
 * per-channel ranges; all other entries keep their value. BeginOperation gates the picture to
 * ie1g, ie24RGB or ie32RGB, and EndOperation closes the operation. Each row is keyed on its own,
 * touching only its own row of the picture and the plane.
 */
#include <cmath>
#include <cstdint>

#include "imaging/ParallelRows.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {
namespace {

// v in lo..hi (inclusive) as one unsigned compare; an empty range (lo > hi) matches nothing.
inline bool InRange(std::uint8_t v, std::uint8_t lo, std::uint8_t hi) {
    // v - lo wraps as unsigned when v < lo. With lo=10, hi=20 and v=5, the result is huge and
    // fails the test against 10.
    return lo <= hi && unsigned(v - lo) <= unsigned(hi - lo);
}

}  // namespace

void TImageEnProc::SetAlphaForColorRange(std::uint8_t alpha, RGB low, RGB high) {
    TIEBitmap* bitmap = BeginOperation({ie1g, ie24RGB, ie32RGB}, [] { return std::string("Set Alpha"); });
    if (!bitmap) return;
    // If the picture has no plane, AlphaPlane creates one at 255, so pixels that do not match stay
    // opaque.
    TIEBitmap& plane = bitmap->AlphaPlane();
    const int w = bitmap->Width(), h = bitmap->Height();
    const TIEPixelFormat format = bitmap->PixelFormat();

    auto keyRow = [&](int y) {
        const std::uint8_t* p = bitmap->Scanline(y);
        std::uint8_t* a = plane.Scanline(y);
        switch (format) {
            case ie24RGB:
                for (int x = 0; x < w; ++x, p += 3)
                    if (InRange(p[0], low.b, high.b) && InRange(p[1], low.g, high.g) && InRange(p[2], low.r, high.r))
                        a[x] = alpha;
                break;
            case ie32RGB: {
                std::uint8_t* q = bitmap->Scanline(y);
                for (int x = 0; x < w; ++x, p += 4)
                    if (InRange(p[0], low.b, high.b) && InRange(p[1], low.g, high.g) && InRange(p[2], low.r, high.r))
                        a[x] = alpha;
                // The fourth byte mirrors the alpha plane afterwards, matched or not.
                for (int x = 0; x < w; ++x) q[4 * x + 3] = a[x];
                break;
            }
            default: {  // ie1g: white pixels when low's red is above 0, black ones otherwise
                const bool keyWhite = low.r > 0;
                for (int x = 0; x < w; ++x) {
                    const bool white = (p[x >> 3] >> (7 - (x & 7))) & 1;
                    if (white == keyWhite) a[x] = alpha;
                }
                break;
            }
        }
    };

    // With a progress handler, rows run in order on this thread; without one, they are spread over
    // ParallelRows.
    if (HasProgressHandler()) {
        for (int y = 0; y < h; ++y) {
            keyRow(y);
            ReportProgress(int(std::trunc((y + 1) * 100 / (h - 1 + 0.5))));
        }
    } else {
        ParallelRows(h, keyRow);
    }
    // The flag is recomputed because matched entries may now be below 255.
    plane.RecheckAllOpaque();
    EndOperation();
}

}  // namespace vellumor
