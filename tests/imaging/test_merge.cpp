/*
 * Tests MergeLayers, which combines a lower and an upper layer, optionally limited by a mask
 * layer, into a 24-bit target whose alpha plane is kept only when some sample is below 255.
 * Table-driven suites check the result's size and placement under positive, negative and
 * fractional offsets and the crop flags, the blend where both layers cover a column, and the alpha
 * scaling where only one does. Further tests check reuse of the target, the target being the lower
 * bitmap itself, and equal output across row thread counts. ReferenceMerge restates the rule pixel
 * by pixel in doubles so MergeMatchesRule can compare whole results on random layers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ImagingTestUtil.h"
#include "imaging/MergeLayers.h"
#include "imaging/ParallelRows.h"

namespace vellumor {
namespace {

// Derives from TIELayer and adds nothing, so the merge is handed a layer that is not an image
// layer; ALayerWithoutBitmapIsFullyTransparent expects such a layer to count as alpha 0 over its
// area.
class NoBitmapLayer : public TIELayer {};

// Each channel differs and differs from kU, so a swapped channel or a wrong source layer shows up
// in the probes.
constexpr RGB kL{30, 20, 10};    // lower colour (blue, green, red)
constexpr RGB kU{50, 100, 200};  // upper colour
constexpr RGB kBlack{0, 0, 0};

// A layer of one colour; alpha < 0 means no alpha plane.
void Solid(TIEImageLayer& layer, int w, int h, RGB c, int alpha = -1, double x = 0, double y = 0) {
    TIEBitmap& b = layer.Image();
    b.Allocate(w, h, ie24RGB);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) test::SetPixel(b, xx, yy, c);
    // Only a non-negative alpha creates a plane; with the default -1 the bitmap stays planeless
    // and the merge treats it as opaque.
    if (alpha >= 0) b.AlphaPlane().Fill(TColor(alpha));
    layer.PosX = x;
    layer.PosY = y;
}

// Reads 255 where the bitmap has no plane, which is how the merge treats a planeless result, so
// probes can state alpha the same way whether or not a plane was kept.
int AlphaAt(const TIEBitmap& b, int x, int y) {
    return b.HasAlphaPlane() ? b.AlphaPlaneIfAny()->GetPixel8(x, y) : 255;
}

// Resets the row-thread setting to 0 on scope exit, even when an ASSERT returns early, so a thread
// count set in one test does not carry into later ones.
struct RowThreadsGuard {
    ~RowThreadsGuard() { SetRowThreads(0); }
};

// --- geometry and the four column cases ---

struct LayerSpec {
    int w, h;
    // Layer positions; the merge truncates fractional values toward zero, as the two fractional
    // cases show.
    double x, y;
    RGB colour;
    int alpha;  // -1: no plane
};

// One expected sample of the result: its colour and the alpha that AlphaAt reads there.
struct Probe {
    int x, y;
    RGB colour;
    int alpha;
};

// One row of the geometry table: two layers, the crop flags, the empty colour, and the expected
// size, plane presence and probes.
struct GeometryCase {
    const char* name;
    LayerSpec lower, upper;
    // upperCropped sets the upper layer's Cropped flag, while noCrop and cropToLower go to
    // MergeLayers. Per the table, noCrop overrides Cropped and cropToLower overrides noCrop.
    bool upperCropped, noCrop, cropToLower;
    TColor emptyColor;
    int width, height;
    // Whether the result keeps an alpha plane, expected only when some sample is below 255.
    bool hasPlane;
    std::vector<Probe> probes;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class MergeGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(MergeGeometry, SizePlaneAndPixels) {
    const GeometryCase& c = GetParam();
    TIEImageLayer lower, upper;
    Solid(lower, c.lower.w, c.lower.h, c.lower.colour, c.lower.alpha, c.lower.x, c.lower.y);
    Solid(upper, c.upper.w, c.upper.h, c.upper.colour, c.upper.alpha, c.upper.x, c.upper.y);
    upper.Cropped = c.upperCropped;
    TIEBitmap target;
    // nullptr means no mask; the last two arguments are noCrop and then cropToLower.
    MergeLayers(lower, upper, nullptr, target, rfNone, c.emptyColor, c.noCrop, c.cropToLower);
    ASSERT_EQ(target.Width(), c.width);
    ASSERT_EQ(target.Height(), c.height);
    EXPECT_EQ(target.PixelFormat(), ie24RGB);
    EXPECT_EQ(target.HasAlphaPlane(), c.hasPlane);
    // A kept plane must not carry the all-opaque flag, since it exists only because some sample is
    // below 255.
    if (target.HasAlphaPlane()) {
        EXPECT_FALSE(target.AlphaPlaneIfAny()->AllOpaque());
    }
    for (const Probe& p : c.probes) {
        EXPECT_EQ(test::PixelAt(target, p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
        EXPECT_EQ(AlphaAt(target, p.x, p.y), p.alpha) << "at " << p.x << ", " << p.y;
    }
}

// RGB stores blue first, so the colour built as MakeColor(1, 2, 3) reads back in this order.
const RGB kEmpty{3, 2, 1};  // MakeColor(1, 2, 3) split

// Example, NegativeOffsetLeavesAGapOfEmptyColour: without crop the upper x of -10 shifts
// everything 10 right, so the upper covers columns 0..4, the lower 10..21, and the width is 22.
// Columns 5..9 lie in neither layer, so they get the empty colour with alpha 0, which forces a
// plane. In NegativeLowerPosition the lower at (-3, -2) moves both layers by (3, 2): the lower
// fills 0..2 x 0..2, the upper 3..4 x 2..3, giving 5 x 4 with gaps such as (3, 0).
INSTANTIATE_TEST_SUITE_P(
    Table, MergeGeometry,
    testing::Values(
        GeometryCase{"OpaqueUpperOverLower", {6, 4, 0, 0, kL, 100}, {2, 2, 1, 1, kU, -1}, false, false, false,
                     clBlack, 6, 4, true,
                     {{0, 0, kL, 100}, {1, 1, kU, 255}, {2, 2, kU, 255}, {3, 1, kL, 100}, {5, 3, kL, 100}}},
        // U at (-10, 0) and no crop: everything moves 10 to the right.
        GeometryCase{"NegativeOffsetWidensTheResult", {16, 3, 0, 0, kL, -1}, {14, 3, -10, 0, kU, -1}, false, false,
                     false, clBlack, 26, 3, false,
                     {{0, 0, kU, 255}, {10, 1, kU, 255}, {13, 2, kU, 255}, {14, 0, kL, 255}, {25, 2, kL, 255}}},
        GeometryCase{"NegativeOffsetLeavesAGapOfEmptyColour", {12, 3, 0, 0, kL, -1}, {5, 3, -10, 0, kU, -1}, false,
                     false, false, clBlack, 22, 3, true,
                     {{0, 0, kU, 255}, {4, 2, kU, 255}, {5, 0, kBlack, 0}, {9, 2, kBlack, 0}, {10, 0, kL, 255},
                      {21, 2, kL, 255}}},
        // Crop mode keeps the lower layer's rectangle and drops U's 10 leftmost columns.
        GeometryCase{"CropToLowerDropsWhatLiesOutside", {16, 3, 0, 0, kL, -1}, {14, 3, -10, 0, kU, -1}, false, false,
                     true, clBlack, 16, 3, false,
                     {{0, 0, kU, 255}, {3, 2, kU, 255}, {4, 0, kL, 255}, {15, 2, kL, 255}}},
        GeometryCase{"CroppedUpperIsClipped", {16, 3, 0, 0, kL, -1}, {14, 3, -10, 0, kU, -1}, true, false, false,
                     clBlack, 16, 3, false, {{3, 1, kU, 255}, {4, 1, kL, 255}}},
        GeometryCase{"NoCropIgnoresTheCroppedFlag", {16, 3, 0, 0, kL, -1}, {14, 3, -10, 0, kU, -1}, true, true, false,
                     clBlack, 26, 3, false, {{0, 0, kU, 255}, {25, 2, kL, 255}}},
        GeometryCase{"CropToLowerWinsOverNoCrop", {16, 3, 0, 0, kL, -1}, {14, 3, -10, 0, kU, -1}, false, true, true,
                     clBlack, 16, 3, false, {{0, 0, kU, 255}}},
        // Past the right and bottom edges: the uncovered parts take EmptyColor with alpha 0,
        // including a lower-layer column whose row lies below the lower layer.
        GeometryCase{"UpperPastRightAndBottomGrows", {4, 4, 0, 0, kL, -1}, {3, 3, 3, 2, kU, -1}, false, false, false,
                     MakeColor(1, 2, 3), 6, 5, true,
                     {{4, 0, kEmpty, 0}, {5, 1, kEmpty, 0}, {0, 4, kEmpty, 0}, {2, 4, kEmpty, 0}, {3, 2, kU, 255},
                      {5, 4, kU, 255}, {2, 3, kL, 255}, {3, 1, kL, 255}}},
        GeometryCase{"UpperPastTheEdgesCropped", {4, 4, 0, 0, kL, -1}, {3, 3, 3, 2, kU, -1}, false, false, true,
                     MakeColor(1, 2, 3), 4, 4, false, {{3, 2, kU, 255}, {3, 3, kU, 255}, {2, 3, kL, 255}}},
        GeometryCase{"SystemEmptyColourIsResolved", {2, 1, 0, 0, kL, -1}, {1, 1, 3, 0, kU, -1}, false, false, false,
                     clBtnFace, 4, 1, true, {{2, 0, RGB{240, 240, 240}, 0}, {3, 0, kU, 255}}},
        // A lower layer at a negative position moves everything by the same amount.
        GeometryCase{"NegativeLowerPosition", {3, 3, -3, -2, kL, -1}, {2, 2, 0, 0, kU, -1}, false, false, false,
                     clBlack, 5, 4, true,
                     {{0, 0, kL, 255}, {2, 2, kL, 255}, {3, 2, kU, 255}, {4, 3, kU, 255}, {3, 0, kBlack, 0},
                      {0, 3, kBlack, 0}}},
        // Positions are truncated toward zero: -0.7 is 0, 1.9 is 1.
        GeometryCase{"FractionalPositionsTruncateTowardZero", {4, 1, 0, 0, kL, -1}, {1, 1, -0.7, 0.9, kU, -1}, false,
                     false, false, clBlack, 4, 1, false, {{0, 0, kU, 255}, {1, 0, kL, 255}}},
        GeometryCase{"FractionalPositionsTruncateDown", {4, 1, 0, 0, kL, -1}, {1, 1, 1.9, 0, kU, -1}, false, false,
                     false, clBlack, 4, 1, false, {{0, 0, kL, 255}, {1, 0, kU, 255}, {2, 0, kL, 255}}},
        GeometryCase{"FullyOpaqueResultHasNoPlane", {5, 5, 0, 0, kL, 255}, {2, 3, 1, 1, kU, 255}, false, false, false,
                     clBlack, 5, 5, false, {{0, 0, kL, 255}, {1, 1, kU, 255}}}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// --- the blend where both layers lie ---

struct BlendCase {
    const char* name;
    std::uint8_t u, l;  // gray colours (all three channels)
    int aU, aL;         // -1: no plane
    // Transparency caps the layer's alpha before opacity scales it; 255 leaves the alpha as it is.
    int tU = 255, tL = 255;
    double oU = 1, oL = 1;
    bool uVisible = true, lVisible = true;
    // Expected gray value and alpha of the single result pixel.
    std::uint8_t colour = 0;
    int alpha = 0;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class MergeBlend : public testing::TestWithParam<BlendCase> {};

TEST_P(MergeBlend, ColourAndAlphaRoundHalfToEven) {
    const BlendCase& c = GetParam();
    TIEImageLayer lower, upper;
    Solid(lower, 1, 1, RGB{c.l, c.l, c.l}, c.aL);
    Solid(upper, 1, 1, RGB{c.u, c.u, c.u}, c.aU);
    upper.Transparency = c.tU;
    upper.Opacity = c.oU;
    upper.Visible = c.uVisible;
    lower.Transparency = c.tL;
    lower.Opacity = c.oL;
    lower.Visible = c.lVisible;
    TIEBitmap target;
    // Both layers are 1 x 1 at the origin, so the only pixel takes the two-layer blend. The mask,
    // empty colour and crop flags keep their defaults.
    MergeLayers(lower, upper, nullptr, target);
    ASSERT_EQ(target.Width(), 1);
    EXPECT_EQ(test::PixelAt(target, 0, 0), (RGB{c.colour, c.colour, c.colour}));
    EXPECT_EQ(AlphaAt(target, 0, 0), c.alpha);
    // A plane is expected exactly when the blended alpha is below 255.
    EXPECT_EQ(target.HasAlphaPlane(), c.alpha != 255);
}

// Upper alpha 128 over a planeless, so opaque, lower: A_U = 128/255, lower weight 127/255, A = 1.
// The colour is (128 U + 127 L)/255; for 200 over 100 that is 38300/255 = 150.2, which rounds to
// 150.
BlendCase Half(const char* name, std::uint8_t u, std::uint8_t l, std::uint8_t expected) {
    BlendCase c{name, u, l, 128, -1};
    c.colour = expected;
    c.alpha = 255;
    return c;
}

// Both alphas 255 and upper opacity oU: A_U = oU, lower weight 1 - oU, A = 1. The colour is oU U +
// (1 - oU) L; with 0.5 and 5 over 0 that is 2.5, which goes to the even neighbour 2.
BlendCase WithOpacity(const char* name, std::uint8_t u, std::uint8_t l, double oU, std::uint8_t expected) {
    BlendCase c{name, u, l, 255, 255};
    c.oU = oU;
    c.colour = expected;
    c.alpha = 255;
    return c;
}

// Explicit alphas (-1 for no plane), with transparency, opacity and visibility left at their
// defaults.
BlendCase Make(const char* name, std::uint8_t u, std::uint8_t l, int aU, int aL, std::uint8_t colour, int alpha) {
    BlendCase c{name, u, l, aU, aL};
    c.colour = colour;
    c.alpha = alpha;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MergeBlend,
    testing::Values(
        // Alpha 128 over an opaque lower layer: (128 U + 127 L) / 255 rounded, alpha 255.
        Half("Half200Over100", 200, 100, 150), Half("Half0Over255", 0, 255, 127), Half("Half255Over0", 255, 0, 128),
        Half("Half10Over20", 10, 20, 15), Half("Half77Over200", 77, 200, 138), Half("Half254Over1", 254, 1, 128),
        Half("Half1Over254", 1, 254, 127), Half("Half128Over127", 128, 127, 128),
        // Opacity 0.5 gives exact halves, which go to the even neighbour.
        WithOpacity("HalfToEven0", 1, 0, 0.5, 0), WithOpacity("HalfToEven2", 3, 0, 0.5, 2),
        WithOpacity("HalfToEven2b", 5, 0, 0.5, 2), WithOpacity("HalfToEven126", 253, 0, 0.5, 126),
        WithOpacity("HalfToEven128", 255, 0, 0.5, 128), WithOpacity("HalfToEven128b", 254, 1, 0.5, 128),
        Make("BothTransparentTakesUpperColour", 200, 100, 0, 0, 200, 0),
        Make("TransparentUpperKeepsLower", 200, 100, 0, 77, 100, 77),
        Make("UpperOverTransparentLower", 200, 100, 77, 0, 200, 77),
        Make("BothHalfTransparent", 200, 50, 100, 100, 143, 161),
        Make("OpaqueUpperHidesLower", 200, 50, 255, 13, 200, 255),
        [] {
            // tU 128 caps the upper's 255 to 128, giving the same arithmetic as Half200Over100, so
            // the result is 150.
            BlendCase c = Make("TransparencyCapsUpper", 200, 100, 255, -1, 150, 255);
            c.tU = 128;
            return c;
        }(),
        [] {
            // A_U = 0.6, A_L = 40/255 = 0.157, lower weight 0.4 × 0.157 = 0.063, A = 0.663, alpha
            // 169.0. Colour (54 + 15.7) / 0.663 = 105.2, which rounds to 105.
            BlendCase c = Make("OpacityOnUpperOverPartialLower", 90, 250, -1, 40, 105, 169);
            c.oU = 0.6;
            return c;
        }(),
        [] {
            // A_L = 102/255 × 0.5 = 0.2 and A_U = 0, so the lower colour 100 is kept and the alpha
            // is 0.2 × 255 = 51.
            BlendCase c = Make("TransparencyAndOpacityOnLower", 200, 100, 0, 255, 100, 51);
            c.tL = 102;
            c.oL = 0.5;
            return c;
        }(),
        [] {
            // An invisible lower has alpha 0, so A equals A_U = 128/255 and the colour is the
            // upper's.
            BlendCase c = Make("InvisibleLowerLetsUpperDecide", 200, 100, 128, 255, 200, 128);
            c.lVisible = false;
            return c;
        }(),
        [] {
            // An invisible upper has alpha 0, so the opaque lower passes through unchanged.
            BlendCase c = Make("InvisibleUpperChangesNothing", 200, 100, 255, 255, 100, 255);
            c.uVisible = false;
            return c;
        }()),
    [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// --- where only one layer lies ---

struct SingleCase {
    const char* name;
    int aL, tL;
    double oL;
    bool lVisible;
    int aU, tU;
    double oU;
    bool uVisible;
    // Expected alpha of the lower-only column 0 and the upper-only column 1.
    int expectL, expectU;
};

void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

class MergeSingleLayerColumns : public testing::TestWithParam<SingleCase> {};

// The upper sits at x = 1, so each of the two result columns lies in exactly one layer. The colour
// is copied and the alpha becomes trunc(min(alpha, transparency) × opacity).
TEST_P(MergeSingleLayerColumns, CopyColourAndScaleAlphaDroppingTheFraction) {
    const SingleCase& c = GetParam();
    TIEImageLayer lower, upper;
    Solid(lower, 1, 1, kL, c.aL);
    Solid(upper, 1, 1, kU, c.aU, 1, 0);
    lower.Transparency = c.tL;
    lower.Opacity = c.oL;
    lower.Visible = c.lVisible;
    upper.Transparency = c.tU;
    upper.Opacity = c.oU;
    upper.Visible = c.uVisible;
    TIEBitmap target;
    MergeLayers(lower, upper, nullptr, target);
    ASSERT_EQ(target.Width(), 2);
    EXPECT_EQ(test::PixelAt(target, 0, 0), kL);
    EXPECT_EQ(test::PixelAt(target, 1, 0), kU);
    EXPECT_EQ(AlphaAt(target, 0, 0), c.expectL);
    EXPECT_EQ(AlphaAt(target, 1, 0), c.expectU);
}

// OpacityTruncates: min(77, 255) × 0.3 = 23.1 gives 23, and min(200, 100) × 0.75 gives 75.
// NoPlaneIsOpaque: 255 × 0.5 = 127.5 gives 127, truncated here where the blend would round.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeSingleLayerColumns,
    testing::Values(SingleCase{"DefaultsCopyAlpha", 200, 255, 1.0, true, 17, 255, 1.0, true, 200, 17},
                    SingleCase{"TransparencyCaps", 200, 100, 1.0, true, 255, 60, 1.0, true, 100, 60},
                    SingleCase{"OpacityTruncates", 77, 255, 0.3, true, 200, 100, 0.75, true, 23, 75},
                    SingleCase{"NoPlaneIsOpaque", -1, 255, 0.5, true, -1, 255, 1.0, true, 127, 255},
                    SingleCase{"InvisibleIsTransparent", 200, 255, 1.0, false, -1, 255, 1.0, false, 0, 0}),
    [](const testing::TestParamInfo<SingleCase>& info) { return std::string(info.param.name); });

// --- invariants ---

TEST(MergeLayers, FullyTransparentUpperChangesNothingVisible) {
    // Every alpha value once, under an upper layer that is transparent through its plane or by
    // being invisible.
    for (int mode = 0; mode < 3; ++mode) {
        TIEImageLayer lower, upper;
        lower.Image() = test::Gradient(16, 16);
        TIEBitmap& plane = lower.Image().AlphaPlane();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) plane.SetPixel8(x, y, std::uint8_t(16 * y + x));
        // 10 × 7 at (3, 5) ends at (13, 12), inside the lower layer, so the result keeps the
        // lower's 16 × 16 size.
        upper.Image() = test::Gradient(10, 7);
        upper.PosX = 3;
        upper.PosY = 5;
        // Opacity 0 is a third way to make the upper contribute nothing, besides an all-zero plane
        // and Visible false.
        if (mode == 0) upper.Image().AlphaPlane().Fill(0);
        if (mode == 1) upper.Visible = false;
        if (mode == 2) upper.Opacity = 0;
        // Copied before merging so the test can also confirm that the lower layer is left
        // unmodified.
        const TIEBitmap before = lower.Image();
        TIEBitmap target;
        MergeLayers(lower, upper, nullptr, target);
        ASSERT_EQ(target.Width(), 16);
        ASSERT_EQ(target.Height(), 16);
        ASSERT_TRUE(target.HasAlphaPlane());
        EXPECT_EQ(test::Rows(*target.AlphaPlaneIfAny()), test::Rows(*before.AlphaPlaneIfAny())) << mode;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (before.AlphaPlaneIfAny()->GetPixel8(x, y) > 0) {
                    ASSERT_EQ(test::PixelAt(target, x, y), test::PixelAt(before, x, y)) << mode << ": " << x << ", " << y;
                }
        // The layers themselves are left as they were.
        EXPECT_EQ(test::Rows(lower.Image()), test::Rows(before));
    }
}

// The upper's plane is all 0 and the lower has no plane, so every result alpha is 255, no plane is
// created, and the bytes equal the lower bitmap.
TEST(MergeLayers, OpaqueLowerWithoutPlaneStaysExactlyTheSameUnderATransparentUpper) {
    TIEImageLayer lower, upper;
    lower.Image() = test::Gradient(9, 6);
    Solid(upper, 9, 6, kU, 0);
    TIEBitmap target;
    MergeLayers(lower, upper, nullptr, target);
    EXPECT_FALSE(target.HasAlphaPlane());
    EXPECT_EQ(test::Rows(target), test::Rows(lower.Image()));
}

TEST(MergeLayers, ReusedTargetIsOverwrittenAndAWrongOneIsRecreated) {
    TIEImageLayer lower, upper;
    lower.Image() = test::Gradient(8, 5);
    // A single sample of 9 gives the result a plane, so plane contents are compared as well.
    lower.Image().AlphaPlane().SetPixel8(2, 2, 9);
    Solid(upper, 3, 2, kU, 128, 4, 1);
    TIEBitmap fresh;
    MergeLayers(lower, upper, nullptr, fresh);

    // Right size and format, full of other bytes and an opaque-flagged plane.
    TIEBitmap reused(8, 5, ie24RGB);
    // Unrelated colour and alpha, so any stale byte the merge failed to overwrite would show in
    // the comparison.
    reused.Fill(MakeColor(7, 7, 7));
    reused.AlphaPlane().Fill(33);
    // Compared after the merge: the same pointer means the storage was reused, not reallocated.
    const std::uint8_t* rows = reused.Bits();
    MergeLayers(lower, upper, nullptr, reused);
    EXPECT_EQ(reused.Bits(), rows) << "same-size ie24RGB target keeps its storage";
    EXPECT_EQ(test::Rows(reused), test::Rows(fresh));
    ASSERT_TRUE(reused.HasAlphaPlane());
    EXPECT_EQ(test::Rows(*reused.AlphaPlaneIfAny()), test::Rows(*fresh.AlphaPlaneIfAny()));

    // An 8-bit gray target and a target one column too wide must both come back as 24-bit bitmaps
    // equal to the fresh result.
    for (TIEBitmap wrong : {TIEBitmap(8, 5, ie8g), TIEBitmap(9, 5, ie24RGB)}) {
        MergeLayers(lower, upper, nullptr, wrong);
        EXPECT_EQ(wrong.PixelFormat(), ie24RGB);
        EXPECT_EQ(test::Rows(wrong), test::Rows(fresh));
        EXPECT_EQ(test::Rows(*wrong.AlphaPlaneIfAny()), test::Rows(*fresh.AlphaPlaneIfAny()));
    }

    // A reused target whose result is fully opaque loses its plane.
    lower.Image().AlphaPlane().Fill(255);
    // With the lower plane all 255 and the upper planeless, every result sample is 255, so the
    // plane left by the earlier merge must go.
    upper.Image().DropAlphaPlane();
    MergeLayers(lower, upper, nullptr, reused);
    EXPECT_FALSE(reused.HasAlphaPlane());
}

// The upper at (6, 3) makes the result 10 × 7, larger than the 8 × 5 lower it is written into. The
// merge into a separate bitmap runs first, while the lower bitmap is still intact.
TEST(MergeLayers, TargetMayBeTheLowerLayersOwnBitmap) {
    TIEImageLayer lower, upper;
    lower.Image() = test::Gradient(8, 5);
    lower.Image().AlphaPlane().SetPixel8(1, 1, 40);
    Solid(upper, 4, 4, kU, 100, 6, 3);
    TIEBitmap separate;
    MergeLayers(lower, upper, nullptr, separate);
    MergeLayers(lower, upper, nullptr, lower.Image());
    EXPECT_EQ(test::Rows(lower.Image()), test::Rows(separate));
    EXPECT_EQ(test::Rows(*lower.Image().AlphaPlaneIfAny()), test::Rows(*separate.AlphaPlaneIfAny()));
}

TEST(MergeLayers, ThreadSplitGivesTheSingleThreadedResult) {
    RowThreadsGuard guard;
    TIEImageLayer lower, upper;
    lower.Image() = test::Gradient(200, 300);
    TIEBitmap& lp = lower.Image().AlphaPlane();
    upper.Image() = test::Gradient(150, 260);
    TIEBitmap& up = upper.Image().AlphaPlane();
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) lp.SetPixel8(x, y, std::uint8_t(x + 3 * y));
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 150; ++x) up.SetPixel8(x, y, std::uint8_t(5 * x + y));
    // PosY -20 shifts the lower layer down by 20, giving a 240 × 320 result in which rows differ
    // in which layers cover them.
    upper.PosX = 90;
    upper.PosY = -20;
    upper.Opacity = 0.8;
    std::vector<std::uint8_t> rows[2], planes[2];
    for (int i = 0; i < 2; ++i) {
        // One thread and then three; 320 rows do not divide evenly by 3.
        SetRowThreads(i == 0 ? 1 : 3);
        TIEBitmap target;
        MergeLayers(lower, upper, nullptr, target);
        rows[i] = test::Rows(target);
        planes[i] = test::Rows(*target.AlphaPlaneIfAny());
    }
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(planes[0], planes[1]);
}

// --- the whole result against the rule, pixel by pixel ---

// Pseudo-random bytes with long runs of 0 and 255 so whole-row shortcuts and mixed rows both occur.
struct Bytes {
    std::uint32_t state;
    // Linear congruential step with 32-bit wraparound; the top byte is returned because the low
    // bits of such a generator repeat with short periods.
    std::uint8_t Next() {
        state = state * 1664525u + 1013904223u;
        return std::uint8_t(state >> 24);
    }
};

void FillRandom(TIEImageLayer& layer, int w, int h, std::uint32_t seed, bool withPlane) {
    Bytes rnd{seed};
    TIEBitmap& b = layer.Image();
    b.Allocate(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x) b.Scanline(y)[x] = rnd.Next();
    if (!withPlane) return;
    TIEBitmap& plane = b.AlphaPlane();
    for (int y = 0; y < h; ++y) {
        const int mode = y % 4;  // all 0, all 255, mixed with runs, random
        for (int x = 0; x < w; ++x) {
            const std::uint8_t r = rnd.Next();
            // In mode 2, values below 80 become 0 and values above 170 become 255, giving runs
            // broken by partial alphas.
            const std::uint8_t v = mode == 0 ? 0 : mode == 1 ? 255 : mode == 2 ? (r < 80 ? 0 : r > 170 ? 255 : r) : r;
            plane.SetPixel8(x, y, v);
        }
    }
}

// A layer reduced to what the rule needs. Alpha yields 0 for an invisible layer and 255 where the
// bitmap has no plane.
struct ReferenceLayer {
    const TIEBitmap* b;
    std::int64_t x, y;
    int t;
    double o;
    bool visible;
    int Alpha(int col, int row) const {
        if (!visible) return 0;
        return b->HasAlphaPlane() ? b->AlphaPlaneIfAny()->GetPixel8(col, row) : 255;
    }
};

std::uint8_t RoundClamp(double v) { return std::uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

// Geometry, the four column cases and the blend exactly as stated, without any shortcut.
TIEBitmap ReferenceMerge(const TIELayer& lower, const TIELayer& upper, const TIEImageLayer* mask, bool crop,
                         TColor emptyColor) {
    // Positions truncated toward zero, so -6.5 becomes -6 and 1.9 becomes 1.
    ReferenceLayer L{lower.Bitmap(), std::int64_t(std::trunc(lower.PosX)), std::int64_t(std::trunc(lower.PosY)),
                     lower.Transparency, lower.Opacity, lower.Visible};
    ReferenceLayer U{upper.Bitmap(), std::int64_t(std::trunc(upper.PosX)), std::int64_t(std::trunc(upper.PosY)),
                     upper.Transparency, upper.Opacity, upper.Visible};
    std::int64_t mx = mask ? std::int64_t(std::trunc(mask->PosX)) : 0, my = mask ? std::int64_t(std::trunc(mask->PosY)) : 0;
    // A negative lower position moves the origin: the upper and the mask shift by the same amount
    // and the lower lands at 0.
    if (L.x < 0) { U.x -= L.x; mx -= L.x; L.x = 0; }
    if (L.y < 0) { U.y -= L.y; my -= L.y; L.y = 0; }
    // Without crop, a negative upper position also shifts everything and the result grows left.
    // With crop the upper keeps its negative offset and its left part falls outside.
    if (!crop) {
        if (U.x < 0) { L.x -= U.x; mx -= U.x; U.x = 0; }
        if (U.y < 0) { L.y -= U.y; my -= U.y; U.y = 0; }
    }
    const int lw = L.b->Width(), lh = L.b->Height(), uw = U.b->Width(), uh = U.b->Height();
    // Crop keeps the lower layer's rectangle; otherwise the bounds are the union of both layers.
    const std::int64_t left = crop ? L.x : std::min(L.x, U.x), top = crop ? L.y : std::min(L.y, U.y);
    const std::int64_t right = crop ? L.x + lw : std::max(L.x + lw, U.x + uw);
    const std::int64_t bottom = crop ? L.y + lh : std::max(L.y + lh, U.y + uh);
    // A plane is always built here; the test derives plane presence from its contents.
    TIEBitmap out(int(right - left), int(bottom - top), ie24RGB);
    TIEBitmap& plane = out.AlphaPlane();
    // SplitColor resolves system colours such as clBtnFace to concrete channels.
    const RGB empty = SplitColor(emptyColor);
    for (int Y = 0; Y < out.Height(); ++Y)
        for (int X = 0; X < out.Width(); ++X) {
            const std::int64_t cx = left + X, cy = top + Y;
            // inL and inU test only the column, rowL and rowU the row. A column inside a layer
            // whose row is outside still takes that layer's branch, with the empty colour and
            // alpha 0.
            const std::int64_t lc = cx - L.x, lr = cy - L.y, uc = cx - U.x, ur = cy - U.y;
            const bool inL = lc >= 0 && lc < lw, inU = uc >= 0 && uc < uw;
            const bool rowL = lr >= 0 && lr < lh, rowU = ur >= 0 && ur < uh;
            const RGB cL = inL && rowL ? test::PixelAt(*L.b, int(lc), int(lr)) : empty;
            const RGB cU = inU && rowU ? test::PixelAt(*U.b, int(uc), int(ur)) : empty;
            const int aL = inL && rowL ? L.Alpha(int(lc), int(lr)) : 0;
            int aU = inU && rowU ? U.Alpha(int(uc), int(ur)) : 0;
            if (mask) {
                const std::int64_t mc = cx - mx, mr = cy - my;
                const TIEBitmap& m = mask->Image();
                const bool inMask = mc >= 0 && mc < m.Width() && mr >= 0 && mr < m.Height();
                // The mask caps the upper alpha by its gray value, and anywhere outside the mask
                // the upper alpha becomes 0.
                aU = std::min(aU, inMask ? int(m.GetPixel8(int(mc), int(mr))) : 0);
            }
            RGB c;
            int a;
            if (inL && inU) {
                // An alpha above the transparency is replaced by it, then opacity scales: alpha
                // 200 with t 140 and o 1 gives 140/255.
                const double AL = aL < L.t ? aL / 255.0 * L.o : L.t / 255.0 * L.o;
                const double AU = aU < U.t ? aU / 255.0 * U.o : U.t / 255.0 * U.o;
                // Lower weight: the lower alpha times what the upper lets through.
                const double w = (1 - AU) * AL;
                const double A = AU + w;
                // Both transparent: the colour is taken from the upper sample, or the empty colour
                // where the upper row lies outside.
                if (A == 0) {
                    c = cU;
                } else {
                    c = RGB{RoundClamp((cU.b * AU + cL.b * w) / A), RoundClamp((cU.g * AU + cL.g * w) / A),
                            RoundClamp((cU.r * AU + cL.r * w) / A)};
                }
                a = RoundClamp(A * 255);
            } else if (inL) {
                c = cL;
                // Single-layer columns truncate rather than round.
                a = int(std::trunc(std::min(aL, L.t) * L.o));
            } else if (inU) {
                c = cU;
                a = int(std::trunc(std::min(aU, U.t) * U.o));
            } else {
                c = empty;
                a = 0;
            }
            test::SetPixel(out, X, Y, c);
            plane.SetPixel8(X, Y, std::uint8_t(a));
        }
    return out;
}

struct RuleCase {
    const char* name;
    double ux, uy;
    int tU, tL;
    double oU, oL;
    bool uVisible, lVisible, upperPlane, lowerPlane, withMask, crop;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class MergeMatchesRule : public testing::TestWithParam<RuleCase> {};

TEST_P(MergeMatchesRule, EveryPixelAndAlphaSample) {
    const RuleCase& c = GetParam();
    TIEImageLayer lower, upper, mask;
    // The upper is taller than the lower (41 against 29), so it always reaches past the lower
    // vertically, whatever its offset.
    FillRandom(lower, 37, 29, 11, c.lowerPlane);
    FillRandom(upper, 23, 41, 29, c.upperPlane);
    upper.PosX = c.ux;
    upper.PosY = c.uy;
    upper.Transparency = c.tU;
    upper.Opacity = c.oU;
    upper.Visible = c.uVisible;
    lower.Transparency = c.tL;
    lower.Opacity = c.oL;
    lower.Visible = c.lVisible;
    if (c.withMask) {
        Bytes rnd{77};
        mask.Image().Allocate(19, 33, ie8g);
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 19; ++x) mask.Image().Scanline(y)[x] = y % 3 ? rnd.Next() : 255;
        // The mask sits 2 right of and 3 above the upper, so its edges cut across the upper layer.
        mask.PosX = c.ux + 2;
        mask.PosY = c.uy - 3;
    }
    // The same empty colour goes to both merges, so gap pixels compare equal.
    const TIEBitmap expected = ReferenceMerge(lower, upper, c.withMask ? &mask : nullptr, c.crop, MakeColor(9, 8, 7));
    TIEBitmap target;
    MergeLayers(lower, upper, c.withMask ? &mask : nullptr, target, rfNone, MakeColor(9, 8, 7), false, c.crop);
    ASSERT_EQ(target.Width(), expected.Width());
    ASSERT_EQ(target.Height(), expected.Height());
    EXPECT_EQ(test::Rows(target), test::Rows(expected));
    const std::vector<std::uint8_t> expectedAlpha = test::Rows(*expected.AlphaPlaneIfAny());
    // A plane is expected only when some reference sample is below 255.
    const bool expectPlane = !std::all_of(expectedAlpha.begin(), expectedAlpha.end(), [](std::uint8_t v) { return v == 255; });
    ASSERT_EQ(target.HasAlphaPlane(), expectPlane);
    if (expectPlane) {
        EXPECT_EQ(test::Rows(*target.AlphaPlaneIfAny()), expectedAlpha);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MergeMatchesRule,
    testing::Values(RuleCase{"Defaults", 5, -4, 255, 255, 1, 1, true, true, true, true, false, false},
                    RuleCase{"DefaultsCropped", 5, -4, 255, 255, 1, 1, true, true, true, true, false, true},
                    RuleCase{"UpperInside", 7, 3, 255, 255, 1, 1, true, true, true, true, false, false},
                    RuleCase{"NegativeBoth", -6.5, -9.9, 255, 255, 1, 1, true, true, true, true, false, false},
                    RuleCase{"Capped", 20, 10, 140, 90, 1, 1, true, true, true, true, false, false},
                    RuleCase{"Opacities", 3, 2, 255, 255, 0.35, 0.8, true, true, true, true, false, false},
                    RuleCase{"Everything", -2, 1, 200, 220, 0.7, 0.9, true, true, true, true, true, false},
                    RuleCase{"MaskCropped", 4, 4, 255, 255, 1, 1, true, true, true, true, true, true},
                    RuleCase{"OpaqueUpper", 8, -2, 255, 255, 1, 1, true, true, false, true, false, false},
                    RuleCase{"OpaqueLower", 8, 5, 255, 255, 1, 1, true, true, true, false, false, false},
                    RuleCase{"InvisibleLower", 8, 5, 255, 255, 1, 1, true, false, true, true, false, false},
                    RuleCase{"InvisibleUpper", 8, 5, 255, 255, 1, 1, false, true, true, true, true, false}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// --- preparation ---

TEST(MergeLayers, LayersInOtherFormatsAreReadAsColour) {
    struct Case {
        TIEPixelFormat format;
        RGB expected;  // of a bitmap filled with the value below
        TColor fill;
        // Whether the upper layer's own bitmap ends up as ie24RGB; only ie32RGB is expected to
        // change, and other formats are left as they were.
        bool convertedInPlace;
    };
    // ie1g value 1 reads as white, ie16g keeps its high byte (0x1234 gives 0x12), and ie8p goes
    // through palette entry 5.
    const Case cases[] = {
        {ie8g, RGB{77, 77, 77}, 77, false},
        {ie1g, RGB{255, 255, 255}, 1, false},
        {ie16g, RGB{0x12, 0x12, 0x12}, 0x1234, false},
        {ie8p, RGB{9, 8, 7}, 5, false},
        {ie32RGB, RGB{3, 2, 1}, MakeColor(1, 2, 3), true},
    };
    for (const Case& c : cases) {
        TIEImageLayer lower, upper;
        Solid(lower, 3, 1, kL);
        upper.Image().Allocate(1, 1, c.format);
        if (c.format == ie8p) upper.Image().Palette()[5] = RGB{9, 8, 7};
        upper.Image().Fill(c.fill);
        upper.PosX = 1;
        TIEBitmap target;
        MergeLayers(lower, upper, nullptr, target);
        EXPECT_EQ(test::PixelAt(target, 1, 0), c.expected) << int(c.format);
        EXPECT_EQ(test::PixelAt(target, 0, 0), kL);
        EXPECT_EQ(upper.Image().PixelFormat(), c.convertedInPlace ? ie24RGB : c.format) << int(c.format);
    }
}

TEST(MergeLayers, ALayerWithoutBitmapIsFullyTransparent) {
    TIEImageLayer lower;
    lower.Image() = test::Gradient(5, 4);
    // A 2 × 2 shape at (4, 3) over the 5 × 4 lower grows the result to 6 × 5. Inside the lower the
    // lower's colour and alpha remain, and (5, 4), covered only by the shape, gets alpha 0.
    NoBitmapLayer shape;
    shape.SetWidth(2);
    shape.SetHeight(2);
    shape.PosX = 4;
    shape.PosY = 3;
    TIEBitmap target;
    MergeLayers(lower, shape, nullptr, target);
    ASSERT_EQ(target.Width(), 6);
    ASSERT_EQ(target.Height(), 5);
    EXPECT_EQ(test::PixelAt(target, 2, 1), test::PixelAt(lower.Image(), 2, 1));
    EXPECT_EQ(AlphaAt(target, 2, 1), 255);
    EXPECT_EQ(AlphaAt(target, 5, 4), 0);
}

TEST(MergeLayers, BitmapOfAnotherSizeThanItsLayerIsSampledNearest) {
    TIEImageLayer lower, upper;
    Solid(lower, 6, 1, kL);
    upper.Image().Allocate(3, 1, ie24RGB);
    const RGB c[3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    for (int x = 0; x < 3; ++x) test::SetPixel(upper.Image(), x, 0, c[x]);
    // The layer is 6 wide but its bitmap 3, so each source column covers two result columns; the
    // expected values are nearest samples c[x / 2].
    upper.SetWidth(6);
    TIEBitmap target;
    MergeLayers(lower, upper, nullptr, target, rfBilinear);
    ASSERT_EQ(target.Width(), 6);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(test::PixelAt(target, x, 0), c[x / 2]) << x;
    EXPECT_EQ(upper.Image().Width(), 3) << "the layer's own bitmap keeps its size";
}

TEST(MergeLayers, MaskLimitsTheUpperAlpha) {
    // Lower: 4 opaque black pixels. Upper: 6 white pixels with alpha 200, the last two beyond
    // the lower layer. Mask: gray 0, 128, 255, 100 over columns 1..4.
    TIEImageLayer lower, upper, mask;
    Solid(lower, 4, 1, kBlack);
    Solid(upper, 6, 1, RGB{255, 255, 255}, 200);
    mask.Image().Allocate(4, 1, ie8g);
    const std::uint8_t gray[4] = {0, 128, 255, 100};
    for (int x = 0; x < 4; ++x) mask.Image().Scanline(0)[x] = gray[x];
    // At x = 1 the mask covers result columns 1..4, leaving columns 0 and 5 outside it.
    mask.PosX = 1;
    TIEBitmap target;
    MergeLayers(lower, upper, &mask, target);
    ASSERT_EQ(target.Width(), 6);
    // Column 0: outside the mask, so U counts for nothing.
    EXPECT_EQ(test::PixelAt(target, 0, 0), kBlack);
    // The upper's alpha is 0 there, so the opaque lower keeps alpha 255.
    EXPECT_EQ(AlphaAt(target, 0, 0), 255);
    // Column 1: mask 0.
    EXPECT_EQ(test::PixelAt(target, 1, 0), kBlack);
    // Column 2: min(200, 128) = 128: A_U = 128 / 255, colour 128 * 255 / 255 = 128.
    EXPECT_EQ(test::PixelAt(target, 2, 0), (RGB{128, 128, 128}));
    EXPECT_EQ(AlphaAt(target, 2, 0), 255);
    // Column 3: min(200, 255) = 200: colour 200.
    EXPECT_EQ(test::PixelAt(target, 3, 0), (RGB{200, 200, 200}));
    // Column 4, only U: min(200, 100) = 100. Column 5: outside the mask, 0.
    EXPECT_EQ(test::PixelAt(target, 4, 0), (RGB{255, 255, 255}));
    // Upper-only column: trunc(min(200, 100) × 1) = 100.
    EXPECT_EQ(AlphaAt(target, 4, 0), 100);
    EXPECT_EQ(AlphaAt(target, 5, 0), 0);
}

}  // namespace
}  // namespace vellumor
