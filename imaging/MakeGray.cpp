/*
 * Turns a 24-bit picture gray in place, writing one gray value into all three bytes of each pixel.
 * With a progress handler the rows run in order on this thread; otherwise ParallelRows spreads
 * them across threads.
 */
#include <atomic>
#include <cmath>

#include "imaging/ParallelRows.h"
#include "imaging/PixelRows.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {

void TImageEnProc::MakeGray() {
    TIEBitmap* bitmap = BeginOperation({ie24RGB}, [] { return std::string("Convert to Gray"); });
    // A null bitmap ends the call without EndOperation.
    if (!bitmap) return;
    const int w = bitmap->Width(), h = bitmap->Height();
    auto grayRow = [&](int y) {
        std::uint8_t* p = bitmap->Scanline(y);
        for (int x = 0; x < w; ++x, p += 3) p[0] = p[1] = p[2] = GrayOf(p[2], p[1], p[0]);
    };
    if (HasProgressHandler()) {
        // Rows in order, so the percentages rise as the picture is worked through.
        for (int y = 0; y < h; ++y) {
            grayRow(y);
            ReportProgress(int(std::trunc((y + 1) * 100 / (h - 0.5))));
        }
    } else {
        ParallelRows(h, grayRow);
    }
    EndOperation();
}

}  // namespace vellumor
