/*
 * Checks TransparencyToAlpha, which maps p percent to 255 * (100 - p) / 100, sends halves to the
 * even neighbour (50 gives 127.5 and so 128), and clamps percents outside 0 to 100.
 */
#include <gtest/gtest.h>

#include "reflection/Reflection.h"

namespace vellumor {
namespace {

TEST(TransparencyToAlpha, RoundsHalvesToEvenAndClamps) {
    const struct {
        int percent;
        int alpha;
    } cases[] = {
        {0, 255}, {10, 230}, {25, 191}, {30, 178}, {50, 128}, {70, 76}, {75, 64}, {90, 26}, {100, 0},
        // 1 % -> 252.45; 99 % -> 2.55; out of range clamps.
        {1, 252}, {99, 3}, {-10, 255}, {150, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TransparencyToAlpha(c.percent), c.alpha) << c.percent << " %";
}

}  // namespace
}  // namespace vellumor
