/*
 * Tests FadeReflection, which lowers the alpha plane of a view's current bitmap along the axis
 * leading away from the picture. Each test puts the pattern picture in a fresh view and fades it
 * with a begin level a, an end level b, a side and a size percent s, then reads the alpha plane
 * back. Worked examples pin single values, and a randomized test compares every sample against
 * ReferenceFade, a slow per-sample walk. Further tests cover rounding at the cut-off limit, mixing
 * with existing transparency, the plane's all-opaque mark, and side values outside the four sides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "reflection/Reflection.h"
#include "ReflectionTestSupport.h"

namespace vellumor {
namespace {

using testing::MakePatternPicture;

// The fade as the walk describes it, one row or column at a time with per-sample access: an
// independent oracle for the row-wise implementation.
void ReferenceFade(TIEBitmap& bitmap, int a, int b, int side, int s) {
    TIEBitmap& plane = bitmap.AlphaPlane();
    // Left and Right fade column by column, and Top and Bottom row by row; across is the count of
    // samples in each column or row.
    const bool columns = side == rsLeft || side == rsRight;
    const int length = columns ? bitmap.Width() : bitmap.Height();
    const int across = columns ? bitmap.Height() : bitmap.Width();
    // The step is (a - b) spread over length * s / 100 lines, and it is 0 when either factor is 0.
    // For example, length 102, s 50 and a 255 to b 0 gives 255 / 51 = 5.
    const double e = (length == 0 || s == 0) ? 0.0 : (a - b) / (double(length * s) / 100.0);
    // Starting one step above a makes the first subtraction yield exactly a.
    double g = a + e;
    // Left and Top are walked from index length - 1 down to 0, so the line next to the picture
    // comes first.
    const bool fromEnd = side == rsLeft || side == rsTop;
    // nearbyint under the default rounding mode sends halves to the even neighbour: 101 * 50 / 100
    // = 50.5 gives 50. Left and Top measure the limit as 100 - s.
    const double limit = std::nearbyint(double(length * (fromEnd ? 100 - s : s)) / 100.0);
    for (int k = 0; k < length; ++k) {
        const int i = fromEnd ? length - 1 - k : k;
        // Lines beyond the limit are set to 0. For Right with length 102 and s 50, the limit is
        // 51, so columns 52 and up are cut.
        const bool cut = fromEnd ? i < limit : i > limit;
        int h = 0;
        if (!cut) {
            // Repeated subtraction, not a multiple of the step, so floating-point drift matches
            // the walk the implementation is held to.
            g -= e;
            h = int(std::nearbyint(g));
            h = h < 0 ? 0 : (h > 255 ? 255 : h);
        }
        for (int j = 0; j < across; ++j) {
            const int x = columns ? i : j, y = columns ? j : i;
            const int old = plane.GetPixel8(x, y);
            // The level mixes with what the plane holds: old + h - 255, floored at 0. A fully
            // opaque sample takes h, and 200 at level 205 gives 150.
            plane.SetPixel8(x, y, std::uint8_t(cut ? 0 : std::max(0, old + h - 255)));
        }
    }
}

// A view and its current bitmap; alpha() reads a sample through AlphaPlane().
struct Faded {
    TImageEnView view;
    TIEBitmap& bitmap() { return view.CurrentBitmap(); }
    int alpha(int x, int y) { return bitmap().AlphaPlane().GetPixel8(x, y); }
};

// A w x h picture without alpha in layer 0 of a fresh view, faded.
void FadeFresh(Faded& f, int w, int h, int a, int b, int side, int s) {
    MakePatternPicture(f.bitmap(), w, h);
    FadeReflection(f.view, a, b, side, s);
}

TEST(FadeReflection, RightWorkedExample) {
    Faded f;
    FadeFresh(f, 102, 3, 255, 0, rsRight, 50);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x <= 51; ++x) EXPECT_EQ(f.alpha(x, y), 255 - 5 * x) << "column " << x;
        for (int x = 52; x < 102; ++x) EXPECT_EQ(f.alpha(x, y), 0) << "column " << x;
    }
    // Colours are not touched.
    EXPECT_EQ(testing::PixelAt(f.bitmap(), 10, 1), testing::PatternPixel(10, 1));
}

TEST(FadeReflection, PartlyTransparentSamplesLoseTheDifference) {
    Faded f;
    // Samples are written through AlphaPlane() before the fade, so the picture already has a plane
    // with some transparency.
    MakePatternPicture(f.bitmap(), 102, 2);
    TIEBitmap& plane = f.bitmap().AlphaPlane();
    plane.SetPixel8(10, 0, 200);
    plane.SetPixel8(60, 0, 30);
    plane.SetPixel8(1, 1, 3);
    FadeReflection(f.view, 255, 0, rsRight, 50);
    EXPECT_EQ(f.alpha(10, 0), 150);  // level 205: 200 + 205 - 255
    EXPECT_EQ(f.alpha(60, 0), 0);    // cut off
    EXPECT_EQ(f.alpha(1, 1), 0);     // level 250: 3 + 250 - 255 < 0
    // Column 1 is at level 255 - 5 = 250 and is untouched otherwise, so it takes the level as it
    // is.
    EXPECT_EQ(f.alpha(1, 0), 250);
}

TEST(FadeReflection, LeftWorkedExample) {
    Faded f;
    FadeFresh(f, 102, 2, 255, 0, rsLeft, 50);
    // Left starts at column 101: column 101 - k gets 255 - 5k. The limit is nearbyint(102 * 50 /
    // 100) = 51, so columns below 51 are cut.
    for (int k = 0; k <= 50; ++k) EXPECT_EQ(f.alpha(101 - k, 1), 255 - 5 * k) << "column " << 101 - k;
    for (int x = 0; x <= 50; ++x) EXPECT_EQ(f.alpha(x, 1), 0) << "column " << x;
}

TEST(FadeReflection, SizeZeroKeepsOnlyTheRowNextToThePictureOnRightAndBottom) {
    const struct {
        int side;
        int keptIndex;  // -1: everything cut off
    } cases[] = {{rsLeft, -1}, {rsTop, -1}, {rsRight, 0}, {rsBottom, 0}};
    for (const auto& c : cases) {
        Faded f;
        // With size 0 the step is 0. Right and Bottom get limit 0 and keep only index 0, at level
        // 191. Left and Top get limit 6 and cut every index below it, so all six lines are cut.
        FadeFresh(f, 6, 6, 191, 0, c.side, 0);
        const bool columns = c.side == rsLeft || c.side == rsRight;
        for (int i = 0; i < 6; ++i) {
            const int expected = i == c.keptIndex ? 191 : 0;
            EXPECT_EQ(columns ? f.alpha(i, 3) : f.alpha(3, i), expected) << "side " << c.side << " index " << i;
        }
    }
}

TEST(FadeReflection, SizeHundredEndsOneStepShortOfTheEndLevel) {
    Faded f;
    FadeFresh(f, 2, 100, 255, 0, rsBottom, 100);
    // Step 2.55 by repeated subtraction: 252.45, 249.9, ..., 5.1, 2.55.
    const struct {
        int row, level;
    } cases[] = {{0, 255}, {1, 252}, {2, 250}, {3, 247}, {97, 8}, {98, 5}, {99, 3}};
    for (const auto& c : cases) EXPECT_EQ(f.alpha(1, c.row), c.level) << "row " << c.row;
    // The limit is 100, so no row past index 99 exists to cut.
    for (int y = 0; y < 100; ++y) EXPECT_GT(f.alpha(0, y), 0) << "row " << y << " is not cut off";
}

TEST(FadeReflection, LimitHalvesGoToTheEvenNeighbour) {
    // L = 101, s = 50 -> limit 50; L = 103 -> limit 52. Right and Bottom fade 0..limit,
    // Left and Top fade L - 1 down to limit.
    const struct {
        int length, side, firstFaded, lastFaded;
    } cases[] = {
        {101, rsRight, 0, 50},   {101, rsBottom, 0, 50},  {101, rsLeft, 50, 100},  {101, rsTop, 50, 100},
        {103, rsRight, 0, 52},   {103, rsBottom, 0, 52},  {103, rsLeft, 52, 102},  {103, rsTop, 52, 102},
    };
    for (const auto& c : cases) {
        Faded f;
        const bool columns = c.side == rsLeft || c.side == rsRight;
        // Begin and end are both 255, so every faded line stays at 255 and only the cut lines drop
        // to 0.
        FadeFresh(f, columns ? c.length : 2, columns ? 2 : c.length, 255, 255, c.side, 50);
        for (int i = 0; i < c.length; ++i) {
            const int expected = (i >= c.firstFaded && i <= c.lastFaded) ? 255 : 0;
            ASSERT_EQ(columns ? f.alpha(i, 1) : f.alpha(1, i), expected)
                << "length " << c.length << " side " << c.side << " index " << i;
        }
    }
}

TEST(FadeReflection, BeginBelowEndRisesAwayFromThePicture) {
    Faded f;
    // Begin 0 and end 255 give a step of -2.55, so the level rises: row 1 is 2.55, which rounds to
    // 3.
    FadeFresh(f, 100, 1, 0, 255, rsRight, 100);
    EXPECT_EQ(f.alpha(0, 0), 0);
    EXPECT_EQ(f.alpha(1, 0), 3);
    EXPECT_EQ(f.alpha(50, 0), 127);  // 51 subtractions of -2.55 give 127.4999..., not the exact half 127.5
    // After 99 steps the level is 252.45, which rounds to 252.
    EXPECT_EQ(f.alpha(99, 0), 252);
}

TEST(FadeReflection, MatchesTheWalkOnEverySide) {
    // A fixed seed keeps each trial's sizes, levels and size percent the same from run to run.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> byte(0, 255), pct(0, 100), len(1, 37);
    for (int trial = 0; trial < 200; ++trial) {
        const int w = len(rng), h = len(rng), a = byte(rng), b = byte(rng), s = pct(rng);
        // Side takes the values 1 to 4 in turn.
        const int side = 1 + trial % 4;
        Faded f;
        MakePatternPicture(f.bitmap(), w, h);
        TIEBitmap expected;
        expected.Allocate(w, h, ie24RGB);
        if (trial % 2) {
            // Half the trials start from a plane with transparency of its own.
            TIEBitmap& plane = f.bitmap().AlphaPlane();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) plane.SetPixel8(x, y, std::uint8_t(byte(rng)));
        }
        // The copy is taken after any random plane is written, so both bitmaps start from the same
        // samples.
        expected.Assign(f.bitmap());
        ReferenceFade(expected, a, b, side, s);
        FadeReflection(f.view, a, b, side, s);
        const TIEBitmap& got = *f.bitmap().AlphaPlaneIfAny();
        const TIEBitmap& want = *expected.AlphaPlaneIfAny();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(got.GetPixel8(x, y), want.GetPixel8(x, y))
                    << "trial " << trial << " side " << side << " at " << x << "," << y;
            }
        }
        // The all-opaque mark is compared on every side except Bottom, which AllOpaqueMarkPerSide
        // shows clears the mark even when nothing is lowered.
        if (side != rsBottom) {
            EXPECT_EQ(got.AllOpaque(), want.AllOpaque()) << "trial " << trial;
        }
    }
}

TEST(FadeReflection, AllOpaqueMarkPerSide) {
    // Nothing lowered (begin = end = 255, size 100): the fresh plane keeps its mark on Left, Top and
    // Right; Bottom writes whole rows and clears it regardless.
    for (int side : {rsLeft, rsTop, rsRight, rsBottom}) {
        Faded f;
        FadeFresh(f, 5, 4, 255, 255, side, 100);
        const TIEBitmap& plane = *f.bitmap().AlphaPlaneIfAny();
        EXPECT_EQ(plane.AllOpaque(), side != rsBottom) << "side " << side;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(plane.GetPixel8(x, y), 255);
    }
    // Any value below 255 clears it on every side.
    for (int side : {rsLeft, rsTop, rsRight, rsBottom}) {
        Faded f;
        FadeFresh(f, 5, 4, 255, 0, side, 100);
        EXPECT_FALSE(f.bitmap().AlphaPlaneIfAny()->AllOpaque()) << "side " << side;
    }
}

TEST(FadeReflection, OtherSideValuesLeaveThePlaneAloneButUpdateTheView) {
    // None, 5 and -1 are outside the four sides. No alpha plane is created, yet the view still
    // gets exactly one Updated notification.
    for (int side : {int(rsNone), 5, -1}) {
        Faded f;
        MakePatternPicture(f.bitmap(), 4, 4);
        int updates = 0;
        f.view.Subscribe([&](TViewChange c) { updates += c == TViewChange::Updated; });
        FadeReflection(f.view, 0, 0, side, 50);
        EXPECT_FALSE(f.bitmap().HasAlphaPlane()) << "side " << side;
        EXPECT_EQ(updates, 1);
    }
}

}  // namespace
}  // namespace vellumor
