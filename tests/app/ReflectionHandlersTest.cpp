// Each reflection control re-runs exactly the build stages that depend on it.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "WindowTestSupport.h"
#include "app/ColorSwatch.h"
#include "app/ImageEnViewWidget.h"
#include "app/SideButton.h"
#include "app/SpinEdit.h"
#include "app/VellumorApplication.h"
#include "imaging/Errors.h"

namespace vellumor::test {
namespace {

// Every test starts from a 40 x 30 picture opened through the dialog. Layer(0) is the picture
// canvas and Layer(1) is the reflection.
class ReflectionHandlersTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        OpenThroughDialog(WriteTestPicture(TempPath(QStringLiteral("p.png")), 40, 30));
        ASSERT_TRUE(form_->ImageLoaded());
    }
    TImageEnView& Display() { return form_->DisplayDocument(); }
    const TIEBitmap& Layer(int i) { return *Display().LayerAt(i).Bitmap(); }
};

// At 50 % the alpha is (100 - 50) * 255 / 100 = 127.5, and the half goes to the even neighbour,
// 128. Only the reflection changes, and it stays the current layer.
TEST_F(ReflectionHandlersTest, TransparencyRebuildsOnlyTheReflection) {
    const auto base = PixelBytes(Layer(0));
    const auto baseAlpha = AlphaBytes(Layer(0));
    ASSERT_EQ(Layer(1).AlphaPlaneIfAny()->GetPixel8(0, 0), 255);
    form_->TrackBarTranBegin->setValue(50);
    EXPECT_EQ(form_->Label1->text(), QStringLiteral("50%"));
    EXPECT_EQ(PixelBytes(Layer(0)), base);
    EXPECT_EQ(AlphaBytes(Layer(0)), baseAlpha);
    EXPECT_EQ(Layer(1).AlphaPlaneIfAny()->GetPixel8(0, 0), 128);
    EXPECT_EQ(Display().CurrentLayerIndex(), 1);
}

TEST_F(ReflectionHandlersTest, EveryTransparencyStageControlRebuildsTheReflection) {
    // Each of these runs stages 4, 5, 6, 7 and 9 and changes the reflection's pixels or alpha.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"size", [&] { form_->TrackBarSize->setValue(50); }},
        {"end", [&] { form_->TrackBarTranEnd->setValue(40); }},
        {"gray", [&] { QTest::mouseClick(form_->RadioButtonH, Qt::LeftButton); }},
        {"wave", [&] { form_->CheckBoxWave->setChecked(true); }},
        {"amplitude", [&] { form_->SpinEditZF->setValue(20); }},
        {"wave length", [&] { form_->SpinEditBC->setValue(5); }},
        {"phase", [&] { form_->SpinEditXW->setValue(90); }},
    };
    // A change counts if either the colour bytes or the alpha bytes of the reflection differ. Each
    // time, the picture layer must stay byte for byte the same.
    const auto base = PixelBytes(Layer(0));
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const auto pixels = PixelBytes(Layer(1));
        const auto alpha = AlphaBytes(Layer(1));
        change();
        EXPECT_TRUE(PixelBytes(Layer(1)) != pixels || AlphaBytes(Layer(1)) != alpha);
        EXPECT_EQ(PixelBytes(Layer(0)), base);
    }
}

TEST_F(ReflectionHandlersTest, GrayReflectionFromTheRadioButton) {
    QTest::mouseClick(form_->RadioButtonH, Qt::LeftButton);
    const TIEBitmap& reflection = Layer(1);
    ASSERT_EQ(reflection.PixelFormat(), ie24RGB);
    // Every pixel of the mirrored picture turned gray.
    for (int y = 0; y < reflection.Height(); y += 7) {
        const std::uint8_t* row = reflection.Scanline(y);
        for (int x = 0; x < reflection.Width(); x += 5) {
            EXPECT_EQ(row[x * 3], row[x * 3 + 1]);
            EXPECT_EQ(row[x * 3 + 1], row[x * 3 + 2]);
        }
    }
    QTest::mouseClick(form_->RadioButtonColor, Qt::LeftButton);
    // Back from a fresh copy: the mirrored top row of the reflection is the picture's bottom row.
    const std::uint8_t* row = Layer(1).Scanline(0);
    // Row 0 of the reflection mirrors picture row 29. Red 21 at x = 3 and green 29 * 5 = 145 prove
    // the colour copy came back rather than the gray one.
    EXPECT_EQ(row[3 * 3 + 2], 21);                    // red of x = 3
    EXPECT_EQ(row[3 * 3 + 1], (29 * 5) % 256);        // green of the bottom row y = 29
}

// A gap of 10 makes the canvas 30 + 10 + 30 = 70 high and moves the reflection to y = 30 + 10 =
// 40. The reflection's bytes are not rebuilt, and the picture layer becomes current.
TEST_F(ReflectionHandlersTest, GapRebuildsOnlyThePictureLayerAndMovesTheReflection) {
    const auto reflection = PixelBytes(Layer(1));
    const auto reflectionAlpha = AlphaBytes(Layer(1));
    form_->SpinEditSpc->setValue(10);
    EXPECT_EQ(Layer(0).Width(), 40);
    EXPECT_EQ(Layer(0).Height(), 70);
    EXPECT_EQ(Display().LayerAt(1).PosY, 40.0);
    EXPECT_EQ(PixelBytes(Layer(1)), reflection);
    EXPECT_EQ(AlphaBytes(Layer(1)), reflectionAlpha);
    EXPECT_EQ(Display().CurrentLayerIndex(), 0);
    // The zoom stays as it was.
    EXPECT_EQ(form_->ImageEnDis->Zoom(), 100.0);
}

// For the left side the canvas is 2 * 40 = 80 wide and the reflection sits at (0, 0). The picture
// then starts at x = 40, so x = 43 holds red 21 from the picture's x = 3.
TEST_F(ReflectionHandlersTest, SideClickRunsTheFullBuild) {
    QTest::mouseClick(form_->BtnLeft, Qt::LeftButton);
    EXPECT_EQ(Layer(0).Width(), 80);
    EXPECT_EQ(Layer(0).Height(), 30);
    EXPECT_EQ(Display().LayerAt(1).PosX, 0.0);
    EXPECT_EQ(Display().LayerAt(1).PosY, 0.0);
    // The picture sits at the right end of the canvas.
    EXPECT_EQ(Layer(0).Scanline(0)[(40 + 3) * 3 + 2], 21);
}

// Removing alpha switches off the document's alpha channel and changes the reflection's colour
// bytes. Unchecking must give back both layers' earlier bytes and the reflection's alpha exactly.
TEST_F(ReflectionHandlersTest, RemovingAlphaFlattensBothLayersAndTurningItBackRestores) {
    const auto base = PixelBytes(Layer(0));
    const auto reflection = PixelBytes(Layer(1));
    const auto reflectionAlpha = AlphaBytes(Layer(1));
    form_->CheckBoxRemoveAlpa->setChecked(true);
    EXPECT_FALSE(Display().EnableAlphaChannel());
    EXPECT_NE(PixelBytes(Layer(1)), reflection);
    form_->CheckBoxRemoveAlpa->setChecked(false);
    EXPECT_TRUE(Display().EnableAlphaChannel());
    EXPECT_EQ(PixelBytes(Layer(0)), base);
    EXPECT_EQ(PixelBytes(Layer(1)), reflection);
    EXPECT_EQ(AlphaBytes(Layer(1)), reflectionAlpha);
}

// With alpha removed, the cut-off rows of the reflection take the background colour, so black
// makes the bottom row 0, 0, 0. The first request carries clWhite, the swatch's starting colour.
TEST_F(ReflectionHandlersTest, BackgroundColourFromTheColourDialog) {
    form_->TrackBarSize->setValue(50);  // the lower half of the reflection is cut off: alpha 0
    form_->CheckBoxRemoveAlpa->setChecked(true);
    dialogs_->ColorAnswers.push_back(MakeColor(0, 0, 0));
    QTest::mouseClick(form_->PanelBkColor, Qt::LeftButton);
    ASSERT_EQ(dialogs_->ColorRequests.size(), 1u);
    EXPECT_EQ(dialogs_->ColorRequests[0], clWhite);
    EXPECT_EQ(form_->PanelBkColor->Color(), MakeColor(0, 0, 0));
    // The reflection's cut-off bottom row is now black.
    const TIEBitmap& reflection = Layer(1);
    const std::uint8_t* bottom = reflection.Scanline(reflection.Height() - 1);
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[1], 0);
    EXPECT_EQ(bottom[2], 0);
    // A cancelled dialog changes nothing.
    const auto pixels = PixelBytes(reflection);
    QTest::mouseClick(form_->PanelBkColor, Qt::LeftButton);
    EXPECT_EQ(dialogs_->ColorRequests.size(), 2u);
    EXPECT_EQ(form_->PanelBkColor->Color(), MakeColor(0, 0, 0));
    EXPECT_EQ(PixelBytes(Layer(1)), pixels);
}

// With alpha kept, a new background colour only sets the swatch; neither layer's bytes change.
TEST_F(ReflectionHandlersTest, BackgroundColourWithAlphaKeptChangesNoPixel) {
    const auto base = PixelBytes(Layer(0));
    const auto reflection = PixelBytes(Layer(1));
    dialogs_->ColorAnswers.push_back(MakeColor(200, 10, 10));
    QTest::mouseClick(form_->PanelBkColor, Qt::LeftButton);
    EXPECT_EQ(form_->PanelBkColor->Color(), MakeColor(200, 10, 10));
    EXPECT_EQ(PixelBytes(Layer(0)), base);
    EXPECT_EQ(PixelBytes(Layer(1)), reflection);
}

// The exception thrown before the colour dialog ends up in an error box. Its text gains a full
// stop, the caption is the program title, and later controls still work.
TEST_F(ReflectionHandlersTest, AnExceptionInAHandlerReachesTheErrorReport) {
    dialogs_->BeforeColorDialog = [] { throw EVellumorError("The colour service stopped"); };
    QTest::mouseClick(form_->PanelBkColor, Qt::LeftButton);
    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    EXPECT_EQ(dialogs_->Messages[0].Text, QStringLiteral("The colour service stopped."));
    EXPECT_EQ(dialogs_->Messages[0].Caption, QStringLiteral("Vellumor Image 2.5.2.0 Free version"));
    EXPECT_EQ(dialogs_->Messages[0].Flags, 16);
    // The program goes on.
    dialogs_->BeforeColorDialog = nullptr;
    form_->TrackBarTranBegin->setValue(10);
    EXPECT_EQ(form_->Label1->text(), QStringLiteral("10%"));
    EXPECT_TRUE(form_->ImageLoaded());
}

// A full stop is added only to non-empty text that lacks one, and std::bad_alloc becomes "Out of
// memory.".
TEST(ErrorReportText, AddsAFullStopWhenMissing) {
    EXPECT_EQ(ErrorReportText(QStringLiteral("Unable to write to /x/Options.ini")),
              QStringLiteral("Unable to write to /x/Options.ini."));
    EXPECT_EQ(ErrorReportText(QStringLiteral("Done.")), QStringLiteral("Done."));
    EXPECT_EQ(ErrorReportText(QString()), QString());
    EXPECT_EQ(ErrorReportText(std::bad_alloc()), QStringLiteral("Out of memory."));
}

}  // namespace
}  // namespace vellumor::test
