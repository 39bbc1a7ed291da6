/*
 * Tests for the view's layer list and the processor's shared frame. The view starts with one layer
 * whose bitmap the tests fill through CurrentBitmap(). AddLayer and RemoveLayer move the current
 * index, and subscribers get TViewChange notifications in a fixed order. The tests also check that
 * processor operations reject a layer with no bitmap before touching anything, report progress and
 * finish once, and copy the old bitmap into the undo list only while AutoUndo is on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ImagingTestUtil.h"
#include "imaging/Errors.h"
#include "imaging/TImageEnProc.h"
#include "imaging/TImageEnView.h"

namespace vellumor {
namespace {

// A layer that holds no bitmap, like a shape or text layer.
class ShapeLayer : public TIELayer {};

// Before any SetWidth or SetHeight the getters report the bitmap's size (30 x 20). Afterwards the
// stored sizes win: 10.5 gives 10 and 11.5 gives 12, so ties go to the even integer. The new layer
// also starts fully opaque, visible and unlocked.
TEST(TIELayer, SizeGettersFallBackToTheBitmapAndRound) {
    TIEImageLayer layer;
    layer.Image().Allocate(30, 20, ie24RGB);
    EXPECT_EQ(layer.Width(), 30);
    EXPECT_EQ(layer.Height(), 20);
    layer.SetWidth(10.5);   // halves go to the even neighbour
    layer.SetHeight(0.2);   // at least 1
    EXPECT_EQ(layer.Width(), 10);
    EXPECT_EQ(layer.Height(), 1);
    layer.SetWidth(11.5);
    EXPECT_EQ(layer.Width(), 12);
    EXPECT_EQ(layer.Transparency, 255);
    EXPECT_EQ(layer.Opacity, 1.0);
    EXPECT_TRUE(layer.Visible);
    EXPECT_FALSE(layer.Locked);
}

// LayerAt accepts only indexes 0 to LayerCount() - 1 and throws EListError outside that range.
// SetCurrentLayerIndex reports an out-of-range index by returning false, and the current index
// stays unchanged.
TEST(TImageEnView, StartsWithOneLayerAndRangeChecksLayerAt) {
    TImageEnView view;
    EXPECT_EQ(view.LayerCount(), 1);
    EXPECT_EQ(view.CurrentLayerIndex(), 0);
    EXPECT_TRUE(view.EnableAlphaChannel());
    EXPECT_EQ(view.Background, clBtnFace);
    EXPECT_THROW(view.LayerAt(1), EListError);
    EXPECT_THROW(view.LayerAt(-1), EListError);
    EXPECT_FALSE(view.SetCurrentLayerIndex(5));
    EXPECT_EQ(view.CurrentLayerIndex(), 0);
}

// The alpha plane is added first so the test can show that BlankImage drops it. The expected grey
// is the pixel the test expects for the default Background.
TEST(TImageEnView, BlankImageLeavesOneBackgroundPixel) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(5, 5);
    view.CurrentBitmap().AlphaPlane();
    view.BlankImage();
    const TIEBitmap& b = view.CurrentBitmap();
    EXPECT_EQ(b.Width(), 1);
    EXPECT_EQ(b.Height(), 1);
    EXPECT_FALSE(b.HasAlphaPlane());
    EXPECT_EQ(test::PixelAt(b, 0, 0), (RGB{240, 240, 240}));
}

// The new layer takes the current layer's width and height, but its format is always ie24RGB and
// it has no alpha plane, whatever the source bitmap had.
TEST(TImageEnView, AddLayerCopiesSizeAndFormatFillsBackgroundAndBecomesCurrent) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(7, 4);
    view.CurrentBitmap().AlphaPlane();
    // The subscription is made after setup, so only AddLayer's notifications are recorded:
    // LayerAdded first, then ImageChanged.
    std::vector<TViewChange> seen;
    view.Subscribe([&](TViewChange c) { seen.push_back(c); });
    const int index = view.AddLayer();
    EXPECT_EQ(index, 1);
    EXPECT_EQ(view.CurrentLayerIndex(), 1);
    const TIEBitmap& b = view.CurrentBitmap();
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.Height(), 4);
    EXPECT_EQ(b.PixelFormat(), ie24RGB);
    EXPECT_FALSE(b.HasAlphaPlane());
    EXPECT_EQ(test::PixelAt(b, 6, 3), (RGB{240, 240, 240}));
    EXPECT_EQ(seen, (std::vector<TViewChange>{TViewChange::LayerAdded, TViewChange::ImageChanged}));
}

// The index is adjusted so the current layer stays the same object. After three adds there are
// layers 0 to 3 and the test makes 2 current. Removing 0 shifts it to index 1. Removing 2 (the
// top, above it) leaves it at 1. Removing 1, the current and last layer, makes the new top, 0,
// current.
TEST(TImageEnView, RemoveLayerKeepsTheRightLayerCurrent) {
    TImageEnView view;
    for (int i = 0; i < 3; ++i) view.AddLayer();  // layers 0..3, current 3
    TIELayer* layer2 = &view.LayerAt(2);
    view.SetCurrentLayerIndex(2);
    view.RemoveLayer(0);  // below the current one: the same layer stays current
    EXPECT_EQ(&view.CurrentLayer(), layer2);
    EXPECT_EQ(view.CurrentLayerIndex(), 1);
    view.RemoveLayer(2);  // the top layer, above the current one
    EXPECT_EQ(view.CurrentLayerIndex(), 1);
    view.RemoveLayer(1);  // the current one, at the end: the new top becomes current
    EXPECT_EQ(view.LayerCount(), 1);
    EXPECT_EQ(view.CurrentLayerIndex(), 0);
    EXPECT_THROW(view.RemoveLayer(3), EListError);
}

// After two adds, layer 2 is current and always the top. Each removal from the top therefore takes
// away the current layer, and the current index must fall to the new top each time, ending at 0.
TEST(TImageEnView, RemovingAllUpperLayersFromTheTopLeavesLayerZeroCurrent) {
    TImageEnView view;
    view.AddLayer();
    view.AddLayer();
    while (view.LayerCount() > 1) view.RemoveLayer(view.LayerCount() - 1);
    EXPECT_EQ(view.LayerCount(), 1);
    EXPECT_EQ(view.CurrentLayerIndex(), 0);
}

// Alpha is enabled by default, so setting true changes nothing and sends no Updated. Only the
// switch to false sends one.
TEST(TImageEnView, EnableAlphaChannelUpdatesOnlyOnChange) {
    TImageEnView view;
    int updates = 0;
    view.Subscribe([&](TViewChange c) { updates += c == TViewChange::Updated; });
    view.SetEnableAlphaChannel(true);
    EXPECT_EQ(updates, 0);
    view.SetEnableAlphaChannel(false);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(view.EnableAlphaChannel());
}

// The added ShapeLayer becomes current. Both operations throw on it, and layer 0's bitmap keeps
// its width of 3, which shows the check runs before any change.
TEST(TImageEnProc, RaisesOnALayerWithoutBitmapBeforeChangingAnything) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(3, 3);
    view.AddLayer(std::make_unique<ShapeLayer>());
    try {
        view.Processor().ResizeCanvas(10, 10, 0, 0, 0);
        FAIL() << "expected EIEException";
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Active layer does not contain bitmap");
    }
    EXPECT_THROW(view.Processor().Flip(fdHorizontal), EIEException);
    EXPECT_EQ(view.LayerAt(0).Bitmap()->Width(), 3);
}

// For 4 rows the per-row values are trunc(100 / 3.5) = 28, then 57, 85 and 114. The last exceeds
// 100 before the frame's final 100. The frame sends exactly one Updated and one ImageChanged per
// operation.
TEST(TImageEnProc, FrameReportsUpdateProgressAndFinish) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(4, 4);
    std::vector<int> progress;
    int finished = 0, updates = 0, changes = 0;
    view.Subscribe([&](TViewChange c) {
        updates += c == TViewChange::Updated;
        changes += c == TViewChange::ImageChanged;
    });
    auto& proc = view.Processor();
    proc.OnProgress = [&](int p) { progress.push_back(p); };
    proc.OnFinishWork = [&] { ++finished; };
    proc.MakeGray();
    // Per-row progress trunc(rows * 100 / (H - 0.5)) for H = 4, then 100 from the frame.
    EXPECT_EQ(progress, (std::vector<int>{28, 57, 85, 114, 100}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(changes, 1);
}

// The stored undo bitmap must equal the rows from before the resize. Its caption carries the new
// size.
TEST(TImageEnProc, UndoCopiesOnlyWhileAutoUndoIsOn) {
    TImageEnView view;
    view.CurrentBitmap() = test::Gradient(4, 4);
    auto& proc = view.Processor();
    EXPECT_FALSE(proc.AutoUndo);
    proc.Flip(fdVertical);
    EXPECT_TRUE(proc.UndoList().empty());
    proc.AutoUndo = true;
    const auto before = test::Rows(view.CurrentBitmap());
    proc.ResizeCanvas(6, 5, 0, 0, 0);
    ASSERT_EQ(proc.UndoList().size(), 1u);
    EXPECT_EQ(proc.UndoList().back().first, "Resize Canvas to 6x5");
    EXPECT_EQ(test::Rows(proc.UndoList().back().second), before);
    proc.Flip(fdHorizontal);
    ASSERT_EQ(proc.UndoList().size(), 1u) << "UndoLimit 1 keeps only the newest";
    EXPECT_EQ(proc.UndoList().back().first, "Flip Horizontal");
}

}  // namespace
}  // namespace vellumor
