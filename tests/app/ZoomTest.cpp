// Zoom and fit of the picture area, on the view alone and through the window's buttons.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "WindowTestSupport.h"
#include "app/ImageEnViewWidget.h"
#include "app/ViewZoom.h"

namespace vellumor::test {
namespace {

// A document as the reflection build leaves it: a picture of w x h with the Bottom side and a gap.
void BuildDocument(TImageEnView& document, int w, int h, int gap) {
    // The source is only input to BuildReflection; the document gets the result in its own layers,
    // the reflection in the layer added below.
    TImageEnView source;
    source.CurrentBitmap().Allocate(w, h, ie24RGB);
    source.CurrentBitmap().Fill(MakeColor(10, 200, 30));
    // BlankImage leaves the one-pixel document (see FitIgnoresADocumentOfOnePixel) for the build
    // to fill.
    document.BlankImage();
    const int layer = document.AddLayer();
    ReflectionParams p;
    p.Side = rsBottom;
    p.Space = gap;
    p.ReflectionLayer = layer;
    BuildReflection(document, source, p);
}

class ViewZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every expected zoom in these tests is worked out from this 515 x 318 picture area.
        view_.resize(515, 318);
        view_.SetDocument(&document_);
        view_.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { view_.SetDocument(nullptr); }

    TImageEnView document_;
    TImageEnViewWidget view_;
};

TEST_F(ViewZoomTest, TallDocumentIsFittedToTheHeight) {
    // 300 x 200 plus its mirror with no gap is 300 x 400; the height is the tighter bound, 318 /
    // 400 = 79.5 %, against 515 / 300, about 172 %, for the width.
    BuildDocument(document_, 300, 200, 0);
    EXPECT_EQ(view_.LayersExtent().Width, 300.0);
    EXPECT_EQ(view_.LayersExtent().Height, 400.0);
    FitOrActualSize(view_);
    EXPECT_EQ(view_.Zoom(), 79.5);
}

TEST_F(ViewZoomTest, DocumentThatFitsIsShownAtRealSize) {
    // 100 + 10 + 100 = 210 rows, which fits 515 x 318, so fitting resets 50 % to real size instead
    // of enlarging.
    BuildDocument(document_, 200, 100, 10);
    EXPECT_EQ(view_.LayersExtent().Height, 210.0);
    view_.SetZoom(50);
    FitOrActualSize(view_);
    EXPECT_EQ(view_.Zoom(), 100.0);
}

TEST_F(ViewZoomTest, DocumentExactlyAsLargeAsTheViewIsShownAtRealSize) {
    // Both ratios are exactly 1, so this checks that equality counts as fitting.
    BuildDocument(document_, 515, 159, 0);  // 515 x 318
    view_.SetZoom(30);
    FitOrActualSize(view_);
    EXPECT_EQ(view_.Zoom(), 100.0);
}

TEST_F(ViewZoomTest, FitWithoutEnlargingStopsAtRealSize) {
    BuildDocument(document_, 100, 50, 0);
    // The 100 x 100 document fits, so without enlarging the zoom stays 100; with enlarging it
    // becomes min(515, 318) / 100 = 318 %.
    Fit(view_, false);
    EXPECT_EQ(view_.Zoom(), 100.0);
    Fit(view_, true);
    EXPECT_EQ(view_.Zoom(), 318.0);  // 100 x 100 in 515 x 318
}

TEST_F(ViewZoomTest, FitIgnoresADocumentOfOnePixel) {
    // BlankImage alone leaves a one-pixel document, so the 40 % set next must survive the fit.
    document_.BlankImage();
    view_.SetZoom(40);
    Fit(view_, true);
    EXPECT_EQ(view_.Zoom(), 40.0);
}

TEST_F(ViewZoomTest, ZoomIgnoresNonPositiveAndEqualValues) {
    BuildDocument(document_, 100, 50, 0);
    // Zero and negative zooms are refused and the default 100 stays; a non-integer value is kept
    // exactly.
    view_.SetZoom(0);
    EXPECT_EQ(view_.Zoom(), 100.0);
    view_.SetZoom(-5);
    EXPECT_EQ(view_.Zoom(), 100.0);
    view_.SetZoom(172.8);
    EXPECT_EQ(view_.Zoom(), 172.8);
}

TEST_F(ViewZoomTest, ExtentIncludesAReflectionReachingPastTheCanvas) {
    TImageEnView source;
    source.CurrentBitmap().Allocate(100, 40, ie24RGB);
    document_.BlankImage();
    const int layer = document_.AddLayer();
    ReflectionParams p;
    p.Side = rsBottom;
    p.Space = -100;  // 2H + S <= 0: the canvas stays, the reflection lies above it at y = -60
    p.ReflectionLayer = layer;
    BuildReflection(document_, source, p);
    // Top -60 with height 100 spans y = -60 to 40: the extent starts at the reflection above 0
    // instead of being clipped to the canvas.
    const TDocExtent extent = view_.LayersExtent();
    EXPECT_EQ(extent.Top, -60.0);
    EXPECT_EQ(extent.Height, 100.0);
}

TEST_F(ViewZoomTest, ZoomKeepsTheMiddleOfTheViewAndScrollBarsAppear) {
    // At 100 % the 1000 x 1000 document is larger than the 515 x 318 view on both axes, so both
    // bars must show.
    BuildDocument(document_, 1000, 500, 0);  // 1000 x 1000
    view_.SetZoom(100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view_.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view_.verticalScrollBar()->isVisible());
    view_.horizontalScrollBar()->setValue(300);
    view_.verticalScrollBar()->setValue(400);
    QCoreApplication::processEvents();
    // Maps the viewport's centre to document coordinates: (centre - DocumentOrigin) / scale, with
    // scale the zoom as a fraction.
    auto middle = [&] {
        const QPointF origin = view_.DocumentOrigin();
        const double scale = view_.Zoom() / 100.0;
        return QPointF((view_.viewport()->width() / 2.0 - origin.x()) / scale,
                       (view_.viewport()->height() / 2.0 - origin.y()) / scale);
    };
    const QPointF before = middle();
    view_.SetZoom(200);
    QCoreApplication::processEvents();
    const QPointF after = middle();
    // Half a pixel of slack allows for scroll bar values being whole numbers.
    EXPECT_NEAR(after.x(), before.x(), 0.5);
    EXPECT_NEAR(after.y(), before.y(), 0.5);
    // Zooming out until the document fits centres it and drops the bars.
    view_.SetZoom(25);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view_.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view_.verticalScrollBar()->isVisible());
    // At 25 % the document is 250 x 250; centring gives the origin floor(265 / 2) = 132 across and
    // floor(68 / 2) = 34 down.
    EXPECT_EQ(view_.DocumentOrigin(), QPointF(std::floor((515 - 250) / 2.0), std::floor((318 - 250) / 2.0)));
}

using ZoomButtonsTest = WindowTest;

TEST_F(ZoomButtonsTest, ZoomInThenOutThenRealSize) {
    OpenThroughDialog(WriteTestPicture(TempPath(QStringLiteral("z.png")), 100, 60));
    ASSERT_EQ(form_->ImageEnDis->Zoom(), 100.0);
    QTest::mouseClick(form_->BtnZoomOut, Qt::LeftButton);  // hinted "Zoom in"
    // Each step multiplies by a factor, 1.2 one way and 0.8 the other, so in then out lands on 96
    // %, not back on 100.
    EXPECT_EQ(form_->ImageEnDis->Zoom(), 100.0 * 1.2);
    QTest::mouseClick(form_->BtnZoomIn, Qt::LeftButton);  // hinted "Zoom out"
    EXPECT_EQ(form_->ImageEnDis->Zoom(), 100.0 * 1.2 * 0.8);
    // Checks the product to within a few units in the last place as well as exactly, against 96
    // written out.
    EXPECT_DOUBLE_EQ(form_->ImageEnDis->Zoom(), 96.0);
    QTest::mouseClick(form_->BtnReal, Qt::LeftButton);
    EXPECT_EQ(form_->ImageEnDis->Zoom(), 100.0);
    QTest::mouseClick(form_->BtnZoomOut, Qt::LeftButton);
    QTest::mouseClick(form_->BtnZoomOut, Qt::LeftButton);
    // After two steps to 144 %, Fit comes back to 100 instead of enlarging the 100 x 60 picture to
    // the view.
    QTest::mouseClick(form_->BtnFit, Qt::LeftButton);
    EXPECT_EQ(form_->ImageEnDis->Zoom(), 100.0);  // it fits: never enlarged
}

TEST_F(ZoomButtonsTest, ButtonsDoNothingWithoutAPicture) {
    // Each button is pressed on a window with nothing loaded, and the zoom must read 100 after
    // every press.
    for (QToolButton* b : {form_->BtnFit, form_->BtnReal, form_->BtnZoomOut, form_->BtnZoomIn}) {
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(form_->ImageEnDis->Zoom(), 100.0);
    }
}

TEST_F(ZoomButtonsTest, ResizingTheWindowKeepsTheZoom) {
    OpenThroughDialog(WriteTestPicture(TempPath(QStringLiteral("z.png")), 100, 60));
    QTest::mouseClick(form_->BtnZoomIn, Qt::LeftButton);
    const double zoom = form_->ImageEnDis->Zoom();
    // The resize and the events it queues must not refit the picture: the zoom set by the button
    // stays.
    form_->resize(700, 480);
    QCoreApplication::processEvents();
    EXPECT_EQ(form_->ImageEnDis->Zoom(), zoom);
}

}  // namespace
}  // namespace vellumor::test
