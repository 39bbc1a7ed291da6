// Fade and cut-off of the reflection's alpha plane.
//
// The level of each row or column depends only on its index, through a running value that is
// decremented in walk order. So the levels are worked out first, in exactly that order (the
// repeated subtraction decides where halves fall), and then applied to the plane row by row,
// which is also the cache-friendly direction for the column-walking sides. A cut-off row or column
// takes level 0: max(0, old + 0 - 255) is 0 for every sample, which is what cutting off means.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/ParallelRows.h"
#include "reflection/Reflection.h"
#include "reflection/Rounding.h"

namespace vellumor {
namespace {

std::vector<std::uint8_t> FadeLevels(int length, int beginAlpha, int endAlpha, int side, int sizePercent) {
    const long long visible = 1LL * length * sizePercent;
    const double step = (length == 0 || sizePercent == 0) ? 0.0 : (beginAlpha - endAlpha) / (double(visible) / 100.0);
    const bool fromEnd = side == rsLeft || side == rsTop;
    const double limit = fromEnd ? RoundHalfEven(double(1LL * length * (100 - sizePercent)) / 100.0)
                                 : RoundHalfEven(double(visible) / 100.0);

    std::vector<std::uint8_t> levels(std::size_t(std::max(length, 0)));
    double level = beginAlpha + step;
    for (int k = 0; k < length; ++k) {
        const int i = fromEnd ? length - 1 - k : k;
        const bool cut = fromEnd ? i < limit : i > limit;
        if (cut) {
            levels[i] = 0;
            continue;
        }
        level -= step;
        levels[i] = std::uint8_t(std::clamp(RoundHalfEven(level), 0.0, 255.0));
    }
    return levels;
}

// old + level - 255, at least 0: a fully opaque sample takes the level, a partly transparent one
// loses 255 - level of its own alpha.
inline std::uint8_t Lower(std::uint8_t old, std::uint8_t level) {
    const int v = int(old) + int(level) - 255;
    return std::uint8_t(v > 0 ? v : 0);
}

}  // namespace

void FadeReflection(TImageEnView& view, int beginAlpha, int endAlpha, int side, int sizePercent) {
    if (side < rsLeft || side > rsBottom) {
        view.Update();
        return;
    }
    TIEBitmap& bitmap = view.CurrentBitmap();
    const int w = bitmap.Width(), h = bitmap.Height();
    const bool columns = side == rsLeft || side == rsRight;
    const std::vector<std::uint8_t> levels = FadeLevels(columns ? w : h, beginAlpha, endAlpha, side, sizePercent);

    // A picture without transparency gets a plane of 255s first; writing the levels straight into
    // a fresh plane gives the same bytes without filling it twice.
    const bool fresh = !bitmap.HasAlphaPlane();
    std::unique_ptr<TIEBitmap> newPlane;
    TIEBitmap* plane = nullptr;
    if (fresh) {
        newPlane = std::make_unique<TIEBitmap>(w, h, ie8g);
        plane = newPlane.get();
    } else {
        plane = &bitmap.AlphaPlane();
    }

    std::atomic<bool> lowered{false};
    ParallelRowBands(h, [&](int begin, int end) {
        bool anyLow = false;
        for (int y = begin; y < end; ++y) {
            std::uint8_t* row = plane->Scanline(y);
            if (columns) {
                if (fresh) {
                    std::memcpy(row, levels.data(), std::size_t(w));
                } else {
                    for (int x = 0; x < w; ++x) row[x] = Lower(row[x], levels[x]);
                }
                if (!anyLow) anyLow = std::any_of(row, row + w, [](std::uint8_t v) { return v < 255; });
            } else {
                const std::uint8_t level = levels[y];
                if (fresh) {
                    std::memset(row, level, std::size_t(w));
                } else if (level == 0) {
                    std::memset(row, 0, std::size_t(w));
                } else if (level != 255) {
                    for (int x = 0; x < w; ++x) row[x] = Lower(row[x], level);
                }
                if (!anyLow && w > 0) {
                    anyLow = level != 255 || std::any_of(row, row + w, [](std::uint8_t v) { return v < 255; });
                }
            }
        }
        if (anyLow) lowered.store(true, std::memory_order_relaxed);
    });

    if (fresh) {
        bitmap.SetAlphaPlane(std::move(newPlane));
        plane = bitmap.AlphaPlaneIfAny();
        plane->SetAllOpaque(true);  // what a new plane starts with; the writes below decide
    }
    // Left, Top and Right write sample by sample, which clears the mark at the first value below
    // 255 and otherwise keeps it; Bottom writes whole rows and clears it in any case.
    if (side == rsBottom || lowered.load()) plane->SetAllOpaque(false);
    view.Update();
    view.Notify(TViewChange::ImageChanged);
}

}  // namespace vellumor
