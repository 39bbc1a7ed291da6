/*
 * Dithers a 24-bit picture to 1 bit with an ordered 8 x 8 Bayer matrix, writing rows into a
 * separate ie1g bitmap. That bitmap then swaps pixels with the original, whose palette is cleared.
 * Rows run in order when progress is reported, else in parallel.
 */
#include <cmath>
#include <cstring>

#include "imaging/ParallelRows.h"
#include "imaging/PixelRows.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {
namespace {

// 8 x 8 Bayer thresholds, looked up as kBayer[x mod 8][y mod 8].
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

void TImageEnProc::MakeMonochrome() {
    TIEBitmap* bitmap = BeginOperation({ie24RGB}, [] { return std::string("Monochrome"); });
    if (!bitmap) return;
    const int w = bitmap->Width(), h = bitmap->Height();
    TIEBitmap out(w, h, ie1g);
    auto monoRow = [&](int y) {
        const std::uint8_t* p = bitmap->Scanline(y);
        std::uint8_t* d = out.Scanline(y);
        std::memset(d, 0, out.RowLen());
        const int ty = y & 7;
        for (int x = 0; x < w; ++x, p += 3) {
            // Gray is shifted to 0..63, and a level of 0 never beats the smallest threshold 0.
            // Near-white pixels get 64, above every threshold, so they stay fully white. Gray 200
            // gives 50: its bit is set where the threshold is 48 and clear where it is 60.
            const int level = (p[0] > 250 && p[1] > 250 && p[2] > 250) ? 64 : (GrayOf(p[2], p[1], p[0]) >> 2);
            if (level > kBayer[x & 7][ty]) d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
    };
    if (HasProgressHandler()) {
        for (int y = 0; y < h; ++y) {
            monoRow(y);
            ReportProgress(int(std::trunc((y + 1) * 100 / (h + 0.5))));
        }
    } else {
        ParallelRows(h, monoRow);
    }
    bitmap->SwapPixels(out);
    bitmap->Palette().clear();
    EndOperation();
}

}  // namespace vellumor
