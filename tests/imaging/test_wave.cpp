/*
 * Tests for the processor's Wave operation. Each output pixel shows a displaced source point,
 * bilinearly interpolated. ReferenceWave restates that rule pixel by pixel, and most tests compare
 * the operation's result with it byte for byte. Pattern and FillPlane fill pixels and alpha planes
 * with bytes that depend on position and channel, so a sample taken from the wrong place shows up.
 * Further cases cover zero amplitude or length, hand-computed source points, one-pixel axes, the
 * alpha plane and its AllOpaque flag, the format gate, the thread split, progress order and undo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <vector>

#include "ImagingTestUtil.h"
#include "imaging/Errors.h"
#include "imaging/ParallelRows.h"
#include "imaging/TImageEnProc.h"
#include "imaging/TImageEnView.h"

namespace vellumor {
namespace {

// A layer with no bitmap, used to make Wave throw on the active layer.
class NoBitmapLayer : public TIELayer {};

// Restores the default thread count however a test ends.
struct RowThreadsGuard {
    ~RowThreadsGuard() { SetRowThreads(0); }
};

// Integer division, so only whole-byte formats give a usable size; a 1-bit format would give 0.
int BytesPerPixel(TIEPixelFormat f) { return BitsPerPixel(f) / 8; }

// A picture of 1-, 3- or 4-byte pixels whose bytes vary with position and channel.
TIEBitmap Pattern(int w, int h, TIEPixelFormat format) {
    // The uint8_t cast wraps each sum mod 256. The x * y term keeps rows from being shifted copies
    // of each other, and c * 71 makes the channels of one pixel differ.
    TIEBitmap b(w, h, format);
    const int bpp = BytesPerPixel(format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c) b.Scanline(y)[bpp * x + c] = std::uint8_t(x * 37 + y * 11 + c * 71 + x * y);
    return b;
}

// The seed shifts the plane's values so different tests get different alpha content; the products
// wrap mod 256.
void FillPlane(TIEBitmap& b, int seed) {
    TIEBitmap& plane = b.AlphaPlane();
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) plane.SetPixel8(x, y, std::uint8_t((x * 53 + y * 29 + seed) * 7));
}

// The rule written out pixel by pixel, independently of the operation's row machinery.
TIEBitmap ReferenceWave(const TIEBitmap& src, int amplitude, int waveLength, int phase, bool radial) {
    const int w = src.Width(), h = src.Height(), bpp = BytesPerPixel(src.PixelFormat());
    TIEBitmap out(w, h, src.PixelFormat());
    // The centre may fall between pixels: width 5 gives cx = 2.0, width 4 gives 1.5.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    // The shorter axis is stretched by long / short so the rings scale with the longer side. For
    // example, 21 x 7 gives sy = 3, so a pixel 1 row from the centre counts as 3 away.
    double sx = 1, sy = 1;
    if (w < h) sx = double(h) / w;
    if (w > h) sy = double(w) / h;
    // Phase is given in degrees.
    const double phi = phase * std::numbers::pi / 180.0;
    auto value = [&](int x, int y, int c) -> double {
        // Points outside the picture read as 0. On a 1-pixel axis this makes the missing neighbour
        // weigh in as 0.
        if (x < 0 || x >= w || y < 0 || y >= h) return 0;
        return src.Scanline(y)[bpp * x + c];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - cx) * sx, dy = (y - cy) * sy;
            const double r = std::sqrt(dx * dx + dy * dy);
            // One full period spans 2 * waveLength of radius. With waveLength 30 and phase 0, r =
            // 15 gives sin = 1 and r = 45 gives sin = -1.
            const double angle = (r / (2.0 * waveLength)) * (2 * std::numbers::pi) + phi;
            double srcX, srcY;
            // The linear wave adds the same s to both coordinates, divided by that axis's stretch.
            // For a 21 x 7 picture with amplitude 3 and phase 90, the centre (10, 3) samples (13,
            // 3 + 3 / 3) = (13, 4).
            if (!radial) {
                const double s = amplitude * std::sin(angle);
                srcX = x + s / sx;
                srcY = y + s / sy;
            } else {
                // The radial wave scales the offset from the centre by |s|, so the sign of the
                // amplitude makes no difference here.
                const double s = amplitude * std::fabs(std::sin(angle));
                srcX = cx + s * (x - cx);
                srcY = cy + s * (y - cy);
            }
            // The upper clamp runs first, so for w = 1 the bound w - 2 = -1 is then lifted to 0.
            // The neighbour ix + 1 = 1 lies outside and reads as 0.
            int ix = int(std::trunc(srcX)), iy = int(std::trunc(srcY));
            if (ix > w - 2) ix = w - 2;
            if (ix < 0) ix = 0;
            if (iy > h - 2) iy = h - 2;
            if (iy < 0) iy = 0;
            // The fraction comes from the unclamped coordinate. A point at x = 5 on a 5-wide
            // picture clamps to ix = 3 with fx = 0, which gives pixel 3. A negative value such as
            // -0.3 has fraction -0.3, which becomes 0.7.
            double fx = srcX - std::trunc(srcX), fy = srcY - std::trunc(srcY);
            if (fx < 0) fx += 1;
            if (fy < 0) fy += 1;
            for (int c = 0; c < bpp; ++c) {
                const double top = (1 - fx) * value(ix, iy, c) + fx * value(ix + 1, iy, c);
                const double bottom = (1 - fx) * value(ix, iy + 1, c) + fx * value(ix + 1, iy + 1, c);
                // The result is truncated, not rounded.
                out.Scanline(y)[bpp * x + c] = std::uint8_t(std::trunc((1 - fy) * top + fy * bottom));
            }
        }
    return out;
}

void RunWave(TImageEnView& view, int amplitude, int waveLength, int phase, bool radial = false) {
    view.Processor().Wave(amplitude, waveLength, phase, radial);
}

// --- no-op ---

struct NoOpCase {
    int amplitude, waveLength;
    TIEPixelFormat format;
    bool staleFlag;  // plane all 255 but AllOpaque clear: a no-op must not recheck it
};

void PrintTo(const NoOpCase& c, std::ostream* os) {
    *os << "amplitude " << c.amplitude << ", length " << c.waveLength << ", format " << int(c.format);
}

class WaveNoOp : public testing::TestWithParam<NoOpCase> {};

// The plane and its AllOpaque flag must come through a no-op untouched, as well as the pixels.
TEST_P(WaveNoOp, LeavesPixelsPlaneAndFlagBitForBit) {
    const NoOpCase& c = GetParam();
    TImageEnView view;
    view.CurrentBitmap() = Pattern(9, 7, c.format);
    TIEBitmap& plane = view.CurrentBitmap().AlphaPlane();
    if (c.staleFlag) {
        // Writing 0 and then 255 restores the content but leaves the flag clear.
        plane.SetPixel8(4, 3, 0);
        plane.SetPixel8(4, 3, 255);
    } else {
        FillPlane(view.CurrentBitmap(), 3);
    }
    const TIEBitmap before = view.CurrentBitmap();
    RunWave(view, c.amplitude, c.waveLength, 45);
    const TIEBitmap& after = view.CurrentBitmap();
    EXPECT_EQ(after.PixelFormat(), c.format);
    EXPECT_EQ(test::Rows(after), test::Rows(before));
    ASSERT_TRUE(after.HasAlphaPlane());
    EXPECT_EQ(test::Rows(*after.AlphaPlaneIfAny()), test::Rows(*before.AlphaPlaneIfAny()));
    EXPECT_FALSE(after.AlphaPlaneIfAny()->AllOpaque());
}

// Each case has a zero amplitude or length, including a negative amplitude and each byte format.
INSTANTIATE_TEST_SUITE_P(ZeroAmplitudeOrLength, WaveNoOp,
                         testing::Values(NoOpCase{0, 30, ie24RGB, false}, NoOpCase{10, 0, ie24RGB, false},
                                         NoOpCase{0, 0, ie8g, false}, NoOpCase{-7, 0, ie32RGB, true},
                                         NoOpCase{0, 12, ieCMYK, true}));

// --- exact source points ---

struct PointCase {
    const char* name;
    int w, h, amplitude, waveLength, phase;
    int x, y;        // output pixel
    int srcX, srcY;  // the pixel it must show
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class WaveSourcePoint : public testing::TestWithParam<PointCase> {};

// The whole RGB value at the output point is compared with the source pixel the table names.
TEST_P(WaveSourcePoint, PixelShowsTheDisplacedPoint) {
    const PointCase& c = GetParam();
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(c.w, c.h);
    const TIEBitmap before = view.CurrentBitmap();
    RunWave(view, c.amplitude, c.waveLength, c.phase);
    EXPECT_EQ(test::PixelAt(view.CurrentBitmap(), c.x, c.y), test::PixelAt(before, c.srcX, c.srcY));
}

// Traces for the defaults on 101 x 101 (centre 50, 50). (59, 62) is offset (9, 12), so r = 15 and
// sin = 1, and the point samples (69, 72). (77, 86) is offset (27, 36), so r = 45 and sin = -1,
// and it samples (67, 76).
INSTANTIATE_TEST_SUITE_P(
    Table, WaveSourcePoint,
    testing::Values(
        // The centre (r = 0) moves by Amplitude * sin(Phase), divided by each axis's aspect factor.
        PointCase{"CentrePhase0Stays", 5, 5, 3, 30, 0, 2, 2, 2, 2},
        PointCase{"CentrePhase90Square", 5, 5, 1, 30, 90, 2, 2, 3, 3},
        PointCase{"CentrePhase270Square", 5, 5, 1, 30, 270, 2, 2, 1, 1},
        PointCase{"CentreNegativeAmplitude", 5, 5, -1, 30, 90, 2, 2, 1, 1},
        PointCase{"CentrePhase90Wide", 21, 7, 3, 30, 90, 10, 3, 13, 4},
        PointCase{"CentrePhase90Tall", 7, 21, 3, 30, 90, 3, 10, 4, 13},
        // Window defaults on an odd square: r = 15 peaks forwards, r = 45 backwards.
        PointCase{"DefaultsAtR15", 101, 101, 10, 30, 0, 59, 62, 69, 72},
        PointCase{"DefaultsAtR45", 101, 101, 10, 30, 0, 77, 86, 67, 76},
        // Wide: dy is stretched by W / H = 3, so 3 columns right and 1 row down are both r = 3.
        PointCase{"WideAlongX", 21, 7, 3, 6, 0, 13, 3, 16, 4},
        PointCase{"WideAlongY", 21, 7, 3, 6, 0, 10, 4, 13, 5},
        // Tall: dx is stretched by H / W = 3.
        PointCase{"TallAlongY", 7, 21, 3, 6, 0, 3, 13, 4, 16},
        PointCase{"TallAlongX", 7, 21, 3, 6, 0, 4, 10, 5, 13},
        // A point past the corner (5, 5) takes the two outermost columns and rows with the
        // weights of its own fraction (0), i.e. the pixel at (3, 3).
        PointCase{"PastTheEdgeClamps", 5, 5, 3, 30, 90, 2, 2, 3, 3}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// On a 1-pixel axis the missing neighbour contributes 0: the centre of a 5 x 1 picture with
// Amplitude 1 and Phase 90 samples (3, 0.2), i.e. trunc(0.8 * value(3, 0) + 0.2 * 0).
TEST(Wave, OnePixelAxisWeighsTheOutsideNeighbourAsZero) {
    struct Case {
        int w, h, x, y;
    };
    // The same five values are laid out once as a row and once as a column. With value(3) = 40 the
    // expected result is trunc(0.8 * 40) = 32.
    for (const Case c : {Case{5, 1, 2, 0}, Case{1, 5, 0, 2}}) {
        TImageEnView view;
        TIEBitmap& b = view.CurrentBitmap();
        b.Allocate(c.w, c.h, ie8g);
        const std::uint8_t values[5] = {10, 20, 30, 40, 50};
        for (int i = 0; i < 5; ++i) b.Scanline(c.h == 1 ? 0 : i)[c.h == 1 ? i : 0] = values[i];
        RunWave(view, 1, 30, 90);
        EXPECT_EQ(view.CurrentBitmap().GetPixel8(c.x, c.y), 32) << c.w << " x " << c.h;
    }
}

// --- the whole picture against the rule ---

struct ReferenceCase {
    int w, h;
    TIEPixelFormat format;
    int amplitude, waveLength, phase;
    bool radial;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << c.w << " x " << c.h << " format " << int(c.format) << " amplitude " << c.amplitude << " length "
        << c.waveLength << " phase " << c.phase << (c.radial ? " radial" : "");
}

class WaveMatchesRule : public testing::TestWithParam<ReferenceCase> {};

// The alpha plane goes through the same rule as an 8-bit picture with the same parameters.
TEST_P(WaveMatchesRule, EveryByteAndAlphaSample) {
    const ReferenceCase& c = GetParam();
    TImageEnView view;
    view.CurrentBitmap() = Pattern(c.w, c.h, c.format);
    FillPlane(view.CurrentBitmap(), 5);
    const TIEBitmap before = view.CurrentBitmap();
    RunWave(view, c.amplitude, c.waveLength, c.phase, c.radial);
    const TIEBitmap& after = view.CurrentBitmap();
    ASSERT_EQ(after.PixelFormat(), c.format);
    EXPECT_EQ(test::Rows(after), test::Rows(ReferenceWave(before, c.amplitude, c.waveLength, c.phase, c.radial)));
    EXPECT_EQ(test::Rows(*after.AlphaPlaneIfAny()),
              test::Rows(ReferenceWave(*before.AlphaPlaneIfAny(), c.amplitude, c.waveLength, c.phase, c.radial)));
}

// The shapes include 1 x 1, single rows and columns, 2 x 2, every byte format, negative
// amplitudes, phases past 180, radial cases, and amplitude 1000 with length 2, where source points
// fall far outside and are clamped.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WaveMatchesRule,
    testing::Values(ReferenceCase{1, 1, ie24RGB, 5, 10, 90, false}, ReferenceCase{1, 9, ie8g, 3, 4, 30, false},
                    ReferenceCase{9, 1, ie24RGB, -4, 3, 200, false}, ReferenceCase{2, 2, ie32RGB, 2, 1, 10, false},
                    ReferenceCase{8, 5, ieCMYK, 7, 5, 333, false}, ReferenceCase{5, 8, ie24RGB, 10, 30, 0, false},
                    ReferenceCase{33, 17, ie24RGB, 6, 7, 45, false}, ReferenceCase{17, 33, ie8g, -9, 11, 359, false},
                    ReferenceCase{24, 24, ie24RGB, 2, 5, 60, true}, ReferenceCase{15, 6, ie32RGB, -3, 4, 15, true},
                    ReferenceCase{40, 30, ie24RGB, 1000, 2, 0, false}));

// --- alpha plane ---

TEST(Wave, AlphaPlaneIsDisplacedWithTheSamePointsAsItsPixels) {
    // Every colour byte equals the pixel's alpha sample before; the same source points and
    // weights keep them equal afterwards.
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(37, 23, ie24RGB);
    // Each colour byte is set equal to the pixel's alpha sample.
    TIEBitmap& plane = b.AlphaPlane();
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const std::uint8_t v = std::uint8_t((x * x + 3 * y * y) % 251);
            std::uint8_t* p = b.Scanline(y) + 3 * x;
            p[0] = p[1] = p[2] = v;
            plane.SetPixel8(x, y, v);
        }
    RunWave(view, 7, 13, 40);
    const TIEBitmap& after = view.CurrentBitmap();
    int changed = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const RGB p = test::PixelAt(after, x, y);
            const std::uint8_t a = after.AlphaPlaneIfAny()->GetPixel8(x, y);
            ASSERT_EQ(p, (RGB{a, a, a})) << x << ", " << y;
            // The count covers samples that differ from their starting value. The next check
            // requires more than half of them to move, so an operation that did nothing cannot
            // pass.
            changed += a != std::uint8_t((x * x + 3 * y * y) % 251);
        }
    EXPECT_GT(changed, 37 * 23 / 2) << "the wave should move most samples";
}

// AllOpaque is recomputed from the plane's content after the wave, not carried over.
TEST(Wave, AllOpaqueFollowsThePlaneContentAfterwards) {
    {
        // All 255 with a stale clear flag: the recheck sets it (1 x 1, phase 0 keeps the value).
        TImageEnView view;
        // On a 1 x 1 picture with phase 0, r = 0 gives s = 0. The single sample is read back with
        // zero fractions, so 255 stays 255.
        view.CurrentBitmap().Allocate(1, 1, ie24RGB);
        TIEBitmap& plane = view.CurrentBitmap().AlphaPlane();
        plane.SetPixel8(0, 0, 0);
        plane.SetPixel8(0, 0, 255);
        ASSERT_FALSE(plane.AllOpaque());
        RunWave(view, 5, 10, 0);
        EXPECT_EQ(view.CurrentBitmap().AlphaPlaneIfAny()->GetPixel8(0, 0), 255);
        EXPECT_TRUE(view.CurrentBitmap().AlphaPlaneIfAny()->AllOpaque());
    }
    {
        // A transparent centre stays (r = 0, phase 0), so the flag ends clear.
        TImageEnView view;
        // The pixel (4, 4) is the exact centre of 9 x 9. With r = 0 and phase 0 there is no shift,
        // so the 0 alpha stays and the flag must end clear.
        view.CurrentBitmap() = test::Gradient(9, 9);
        view.CurrentBitmap().AlphaPlane().SetPixel8(4, 4, 0);
        RunWave(view, 4, 6, 0);
        const TIEBitmap& plane = *view.CurrentBitmap().AlphaPlaneIfAny();
        EXPECT_EQ(plane.GetPixel8(4, 4), 0);
        EXPECT_FALSE(plane.AllOpaque());
    }
}

// --- formats ---

TEST(Wave, OneBitPictureComesOutAsEightBitGrayWithInterpolatedEdges) {
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    // Packed 1-bit rows: pixel x is bit 0x80 >> (x & 7) of byte x >> 3. Set bits correspond to 255
    // in the ie8g reference.
    b.Allocate(16, 16, ie1g);
    TIEBitmap gray(16, 16, ie8g);
    for (int y = 0; y < 16; ++y) {
        // The whole row, padding included, is cleared before bits are OR'ed in.
        std::fill(b.Scanline(y), b.Scanline(y) + b.RowLen(), 0);
        for (int x = 0; x < 16; ++x) {
            const bool white = (x + y) % 5 < 2;
            if (white) b.Scanline(y)[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
            gray.Scanline(y)[x] = white ? 255 : 0;
        }
    }
    RunWave(view, 3, 8, 20);
    const TIEBitmap& after = view.CurrentBitmap();
    ASSERT_EQ(after.PixelFormat(), ie8g);
    EXPECT_EQ(test::Rows(after), test::Rows(ReferenceWave(gray, 3, 8, 20, false)));
    int between = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) between += after.GetPixel8(x, y) > 0 && after.GetPixel8(x, y) < 255;
    // Interpolation on the converted 8-bit data must produce some in-between greys, which a 1-bit
    // result could not hold.
    EXPECT_GT(between, 0);
}

TEST(Wave, ZeroAmplitudeStillPassesTheGateFirst) {
    // The format gate belongs to the frame and runs before the operation finds it has nothing to do.
    TImageEnView view;
    TIEBitmap& b = view.CurrentBitmap();
    b.Allocate(9, 1, ie1g);
    // The set bits are x = 0 and x = 2 in the first byte and x = 8 in the second, which gives the
    // expected 255, 0, 255, 0, 0, 0, 0, 0, 255.
    b.Scanline(0)[0] = 0b10100000;
    b.Scanline(0)[1] = 0b10000000;
    RunWave(view, 0, 30, 0);
    ASSERT_EQ(view.CurrentBitmap().PixelFormat(), ie8g);
    EXPECT_EQ(test::Rows(view.CurrentBitmap()), (std::vector<std::uint8_t>{255, 0, 255, 0, 0, 0, 0, 0, 255}));
}

TEST(Wave, PaletteAndSixteenBitPicturesPassTheGate) {
    struct Case {
        TIEPixelFormat in, out;
    };
    // Each case pairs the input format with the format the gate converts it to.
    for (const Case c : {Case{ie8p, ie24RGB}, Case{ie16g, ie8g}, Case{ieRGB48, ie24RGB}}) {
        TImageEnView view;
        view.CurrentBitmap().Allocate(6, 4, c.in);
        view.CurrentBitmap().Fill(0);
        RunWave(view, 2, 3, 0);
        EXPECT_EQ(view.CurrentBitmap().PixelFormat(), c.out) << int(c.in);
    }
}

// --- frame ---

TEST(Wave, ThreadSplitGivesTheSingleThreadedResult) {
    RowThreadsGuard guard;
    TIEBitmap source = Pattern(300, 260, ie24RGB);
    FillPlane(source, 9);
    std::vector<std::uint8_t> rows[3], planes[3];
    // Thread counts 1, 0 (the default) and 3 must all give identical pixels and planes.
    const int threads[3] = {1, 0, 3};
    for (int i = 0; i < 3; ++i) {
        SetRowThreads(threads[i]);
        TImageEnView view;
        view.CurrentBitmap() = source;
        RunWave(view, 10, 30, 77);
        rows[i] = test::Rows(view.CurrentBitmap());
        planes[i] = test::Rows(*view.CurrentBitmap().AlphaPlaneIfAny());
    }
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[0], rows[2]);
    EXPECT_EQ(planes[0], planes[1]);
    EXPECT_EQ(planes[0], planes[2]);
    // The result must also differ from the source, so the wave really ran.
    EXPECT_NE(rows[0], test::Rows(source));
}

// With OnProgress set, each pass reports row * 100 / 4 at the start of each of the 4 rows. The
// alpha pass comes first, then the colour pass, then the frame's 100.
TEST(Wave, ProgressRisesThroughTheAlphaPassThenTheColourPass) {
    TIEBitmap source = Pattern(6, 4, ie24RGB);
    FillPlane(source, 1);
    TImageEnView quiet, reporting;
    quiet.CurrentBitmap() = source;
    reporting.CurrentBitmap() = source;
    std::vector<int> progress;
    int finished = 0;
    reporting.Processor().OnProgress = [&](int p) { progress.push_back(p); };
    reporting.Processor().OnFinishWork = [&] { ++finished; };
    RunWave(quiet, 2, 3, 10);
    RunWave(reporting, 2, 3, 10);
    EXPECT_EQ(progress, (std::vector<int>{0, 25, 50, 75, 0, 25, 50, 75, 100}));
    EXPECT_EQ(finished, 1);
    // The row-by-row path and the parallel path agree.
    EXPECT_EQ(test::Rows(reporting.CurrentBitmap()), test::Rows(quiet.CurrentBitmap()));
    EXPECT_EQ(test::Rows(*reporting.CurrentBitmap().AlphaPlaneIfAny()),
              test::Rows(*quiet.CurrentBitmap().AlphaPlaneIfAny()));
}

TEST(Wave, RecordsItsUndoCaptionAndRaisesOnALayerWithoutBitmap) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(4, 4);
    view.Processor().AutoUndo = true;
    RunWave(view, 1, 2, 0);
    ASSERT_EQ(view.Processor().UndoList().size(), 1u);
    EXPECT_EQ(view.Processor().UndoList().back().first, "Wave");

    // The new layer becomes current, so the next Wave meets a layer with no bitmap.
    view.AddLayer(std::make_unique<NoBitmapLayer>());
    EXPECT_THROW(RunWave(view, 1, 2, 0), EIEException);
}

}  // namespace
}  // namespace vellumor
