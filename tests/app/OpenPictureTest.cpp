// Opening pictures through the dialog and by dropping them on the picture area.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "WindowTestSupport.h"
#include "app/DialogSettings.h"
#include "app/SideButton.h"
#include "app/TabSheet.h"
#include "app/SpinEdit.h"
#include "app/ImageEnViewWidget.h"
#include "i18n/MessageTexts.h"
#include "app/ViewRenderer.h"
#include "export/TImageEnIO.h"

namespace vellumor::test {
namespace {

using OpenPictureTest = WindowTest;

// Opening a 120 x 80 picture with the default controls (bottom side, gap 0) builds a picture layer
// and a locked reflection layer 1. It also puts the full path in the status pane, enables Save As,
// hides the progress panel and remembers the folder with a trailing slash.
TEST_F(OpenPictureTest, OpeningBuildsTwoLayersAndShowsTheName) {
    const QString file = WriteTestPicture(TempPath(QStringLiteral("small.png")), 120, 80);
    OpenThroughDialog(file);
    ASSERT_TRUE(form_->ImageLoaded());
    EXPECT_TRUE(dialogs_->Messages.empty());
    TImageEnView& display = form_->DisplayDocument();
    ASSERT_EQ(display.LayerCount(), 2);
    EXPECT_EQ(form_->ReflectionLayer(), 1);
    EXPECT_TRUE(display.LayerAt(1).Locked);
    EXPECT_EQ(form_->RzStatusPane1->text(), file);
    EXPECT_TRUE(form_->BtnSaveAs->isEnabled());
    EXPECT_FALSE(form_->PanelProgress->isVisible());
    EXPECT_EQ(form_->LastOpenFolder(), dir_.path() + u'/');
    // Bottom side, gap 0: a 120 x 160 canvas with the reflection at (0, 80).
    EXPECT_EQ(display.LayerAt(0).Bitmap()->Width(), 120);
    EXPECT_EQ(display.LayerAt(0).Bitmap()->Height(), 160);
    EXPECT_EQ(display.LayerAt(1).PosY, 80.0);
    // The document fits the picture area, so it is shown at 100 %.
    EXPECT_EQ(form_->ImageEnDis->Zoom(), 100.0);
    // The picture area shows it: the top-left pixel of the picture sits where the view centres it.
    QCoreApplication::processEvents();
    // ViewportImage is the rendered viewport, and DocumentOrigin is where the document's top-left
    // corner lands in it after centring. Green 10 at y = 2 follows the y * 5 pattern that the
    // reflection tests read from the bottom row.
    const QImage& shown = form_->ImageEnDis->ViewportImage();
    const QPointF origin = form_->ImageEnDis->DocumentOrigin();
    EXPECT_EQ(shown.pixel(int(origin.x()) + 3, int(origin.y()) + 2), qRgb(21, 10, 128));
}

// The canvas is 900 x 1400, the picture plus its bottom reflection. The zoom is the smaller of the
// width and height ratios in percent, so a 600 x 700 view gives min(66.7, 50) = 50.
TEST_F(OpenPictureTest, LargePictureIsFitted) {
    const QString file = WriteTestPicture(TempPath(QStringLiteral("large.png")), 900, 700);
    OpenThroughDialog(file);
    ASSERT_TRUE(form_->ImageLoaded());
    const QSize view = form_->ImageEnDis->ViewSize();
    const double expected = std::min(100.0 * view.width() / 900.0, 100.0 * view.height() / 1400.0);
    EXPECT_EQ(form_->ImageEnDis->Zoom(), expected);
    EXPECT_LT(expected, 100.0);
}

// A bare click on Open records one dialog request, which counts as cancelled. Nothing has been
// opened yet, so the request starts with an empty folder.
TEST_F(OpenPictureTest, CancelledDialogChangesNothing) {
    QTest::mouseClick(form_->BtnOpen, Qt::LeftButton);
    ASSERT_EQ(dialogs_->OpenRequests.size(), 1u);
    EXPECT_TRUE(dialogs_->OpenRequests[0].InitialDir.isEmpty());
    EXPECT_FALSE(form_->ImageLoaded());
    EXPECT_TRUE(form_->LastOpenFolder().isEmpty());
    EXPECT_TRUE(dialogs_->Messages.empty());
}

// The frame index picked in the dialog (2) is handed to the reader's Params.FrameIndex, and the
// remembered folder becomes the folder of the opened file.
TEST_F(OpenPictureTest, DialogStartsInTheLastFolderAndHandsOverTheFrame) {
    QDir(dir_.path()).mkdir(QStringLiteral("sub"));
    const QString file = WriteTestPicture(TempPath(QStringLiteral("sub/a.png")), 20, 10);
    OpenThroughDialog(file, 2);
    EXPECT_EQ(PictureIO(form_->SourceImage()).Params.FrameIndex, 2);
    EXPECT_EQ(form_->LastOpenFolder(), dir_.filePath(QStringLiteral("sub")) + u'/');
    QTest::mouseClick(form_->BtnOpen, Qt::LeftButton);  // cancelled
    ASSERT_EQ(dialogs_->OpenRequests.size(), 2u);
    // The next dialog starts in the folder the last dialog opened from.
    EXPECT_EQ(dialogs_->OpenRequests[1].InitialDir, form_->LastOpenFolder());
    // Dropping from another folder keeps both.
    const QString other = WriteTestPicture(TempPath(QStringLiteral("b.png")), 20, 10);
    // Only dialog openings update the remembered folder; a drop shows its own path but leaves the
    // folder as it was.
    DropFiles(form_->ImageEnDis->viewport(), {other});
    EXPECT_EQ(form_->RzStatusPane1->text(), other);
    EXPECT_EQ(form_->LastOpenFolder(), dir_.filePath(QStringLiteral("sub")) + u'/');
    EXPECT_EQ(PictureIO(form_->SourceImage()).Params.FrameIndex, 0) << "a dropped file opens at its first frame";
}

// After a failed open, the earlier layers stay on screen byte for byte. The window no longer
// counts as loaded, so Save As, zoom and the reflection controls stop acting on them.
TEST_F(OpenPictureTest, DamagedFileShowsTheErrorOnceAndLeavesTheOldPictureInert) {
    const QString good = WriteTestPicture(TempPath(QStringLiteral("good.png")), 60, 40);
    OpenThroughDialog(good);
    ASSERT_TRUE(form_->ImageLoaded());
    TImageEnView& display = form_->DisplayDocument();
    const auto layer0 = PixelBytes(*display.LayerAt(0).Bitmap());
    const auto layer1 = AlphaBytes(*display.LayerAt(1).Bitmap());

    QFile damaged(TempPath(QStringLiteral("damaged.png")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The length is given explicitly because the literal holds NUL bytes. The file starts with a
    // PNG signature and an IHDR chunk header, so it is taken as PNG but cannot be decoded.
    damaged.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage that ends too soon", 40);
    damaged.close();
    OpenThroughDialog(damaged.fileName());

    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    EXPECT_EQ(dialogs_->Messages[0].Text, QStringLiteral("Can not open file"));
    EXPECT_EQ(dialogs_->Messages[0].Caption, QStringLiteral("Error"));
    EXPECT_EQ(dialogs_->Messages[0].Flags, 16);
    EXPECT_FALSE(form_->ImageLoaded());
    EXPECT_FALSE(form_->BtnSaveAs->isEnabled());
    EXPECT_EQ(form_->RzStatusPane1->text(), good);
    EXPECT_EQ(form_->ReflectionLayer(), 1);
    TImageEnView& after = form_->DisplayDocument();
    ASSERT_EQ(after.LayerCount(), 2);
    EXPECT_EQ(PixelBytes(*after.LayerAt(0).Bitmap()), layer0);
    EXPECT_EQ(AlphaBytes(*after.LayerAt(1).Bitmap()), layer1);

    // Stale: the File menu disables Save As, and neither zoom nor the controls act.
    form_->M_Files->popup(form_->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(form_->M_SaveAs->isEnabled());
    form_->M_Files->hide();
    const double zoom = form_->ImageEnDis->Zoom();
    QTest::mouseClick(form_->BtnZoomOut, Qt::LeftButton);
    EXPECT_EQ(form_->ImageEnDis->Zoom(), zoom);
    // The slider still updates its label to 50%, but the reflection's alpha is not rebuilt while
    // nothing is loaded.
    form_->TrackBarTranBegin->setValue(50);
    EXPECT_EQ(AlphaBytes(*after.LayerAt(1).Bitmap()), layer1);
    EXPECT_EQ(form_->Label1->text(), QStringLiteral("50%"));

    // A good file brings it back.
    OpenThroughDialog(good);
    EXPECT_TRUE(form_->ImageLoaded());
    EXPECT_TRUE(form_->BtnSaveAs->isEnabled());
    // The count stays at one: the successful reopen adds no message.
    EXPECT_EQ(dialogs_->Messages.size(), 1u);
}

// A failed first read keeps the initial one-layer document. ReflectionLayer stays -1 and the
// status pane stays empty.
TEST_F(OpenPictureTest, FailedFirstReadStaysEmpty) {
    OpenThroughDialog(TempPath(QStringLiteral("missing.png")));
    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    EXPECT_FALSE(form_->ImageLoaded());
    EXPECT_EQ(form_->ReflectionLayer(), -1);
    EXPECT_EQ(form_->DisplayDocument().LayerCount(), 1);
    EXPECT_TRUE(form_->RzStatusPane1->text().isEmpty());
}

// The error box reads Ms_OpenError and Ms_Error at the moment it is shown, so changed texts appear
// in it. The defaults are restored at the end because the texts outlive this test.
TEST_F(OpenPictureTest, ErrorBoxUsesTheMessageTextsInForce) {
    MessageTexts().Ms_OpenError = QStringLiteral("Datei kann nicht geöffnet werden");
    MessageTexts().Ms_Error = QStringLiteral("Fehler");
    OpenThroughDialog(TempPath(QStringLiteral("missing.png")));
    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    EXPECT_EQ(dialogs_->Messages[0].Text, QStringLiteral("Datei kann nicht geöffnet werden"));
    EXPECT_EQ(dialogs_->Messages[0].Caption, QStringLiteral("Fehler"));
    SetDefaultMessageTexts();
}

// The side (right) and gap (7) chosen before the second open stay in force. The canvas is 2 * 40 +
// 7 = 87 wide, and the reflection sits at x = 40 + 7 = 47.
TEST_F(OpenPictureTest, SecondPictureReplacesBothLayersWithTheControlsInForce) {
    OpenThroughDialog(WriteTestPicture(TempPath(QStringLiteral("one.png")), 50, 30));
    form_->BtnRight->click();
    form_->SpinEditSpc->setValue(7);
    OpenThroughDialog(WriteTestPicture(TempPath(QStringLiteral("two.png")), 40, 20));
    TImageEnView& display = form_->DisplayDocument();
    ASSERT_EQ(display.LayerCount(), 2);
    EXPECT_EQ(display.LayerAt(0).Bitmap()->Width(), 87);  // 2 * 40 + 7
    EXPECT_EQ(display.LayerAt(0).Bitmap()->Height(), 20);
    EXPECT_EQ(display.LayerAt(1).PosX, 47.0);
    EXPECT_EQ(form_->RzStatusPane1->text(), TempPath(QStringLiteral("two.png")));
}

// Of several dropped files only the first is opened. Because it was a drop, LastOpenFolder stays
// empty.
TEST_F(OpenPictureTest, DroppingThreeFilesOpensTheFirst) {
    const QString a = WriteTestPicture(TempPath(QStringLiteral("a.png")), 30, 20);
    const QString b = WriteTestPicture(TempPath(QStringLiteral("b.png")), 40, 20);
    const QString c = WriteTestPicture(TempPath(QStringLiteral("c.png")), 50, 20);
    DropFiles(form_->ImageEnDis->viewport(), {a, b, c});
    ASSERT_TRUE(form_->ImageLoaded());
    EXPECT_EQ(form_->RzStatusPane1->text(), a);
    EXPECT_EQ(form_->SourceImage().CurrentBitmap().Width(), 30);
    EXPECT_TRUE(form_->LastOpenFolder().isEmpty());
}

// Dropped .avi, .MPEG (upper case) and .txt names are refused without a message, a picture or any
// status text.
TEST_F(OpenPictureTest, VideosAndTextFilesAreRefusedSilently) {
    for (const char* name : {"clip.avi", "clip.MPEG", "notes.txt"}) {
        SCOPED_TRACE(name);
        QFile file(TempPath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        DropFiles(form_->ImageEnDis->viewport(), {file.fileName()});
        EXPECT_FALSE(form_->ImageLoaded());
        EXPECT_TRUE(dialogs_->Messages.empty());
        EXPECT_TRUE(form_->RzStatusPane1->text().isEmpty());
    }
}

// A .png name holding no PNG data is read and fails, so unlike the refused types it shows exactly
// one error.
TEST_F(OpenPictureTest, DroppedDamagedPictureShowsTheErrorOnce) {
    QFile file(TempPath(QStringLiteral("broken.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("definitely not PNG data");
    file.close();
    DropFiles(form_->ImageEnDis->viewport(), {file.fileName()});
    EXPECT_FALSE(form_->ImageLoaded());
    EXPECT_EQ(dialogs_->Messages.size(), 1u);
}

// Only the picture view's viewport accepts drops. The page control, tab sheet, panels and Fit
// button neither accept a dropped file nor open it.
TEST_F(OpenPictureTest, DropsOutsideThePictureAreaDoNothing) {
    const QString a = WriteTestPicture(TempPath(QStringLiteral("a.png")), 30, 20);
    for (QWidget* target : std::initializer_list<QWidget*>{form_->RzPageControl1, static_cast<QWidget*>(form_->TabSheet1),
                                                           form_->RzPanel1, form_->RzPanel5, form_->BtnFit}) {
        SCOPED_TRACE(target->objectName().toStdString());
        EXPECT_FALSE(target->acceptDrops());
        DropFiles(target, {a});
        EXPECT_FALSE(form_->ImageLoaded());
        EXPECT_TRUE(form_->RzStatusPane1->text().isEmpty());
    }
    EXPECT_TRUE(form_->ImageEnDis->viewport()->acceptDrops());
}

// Three nested folder names of 100 characters each make a path longer than 300 characters. The
// dropped path must reach the status pane whole.
TEST_F(OpenPictureTest, LongDroppedPathsAreTakenWhole) {
    QString folder = dir_.path();
    for (int i = 0; i < 3; ++i) {
        folder += u'/' + QString(100, QChar(u'a' + i));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const QString file = WriteTestPicture(folder + QStringLiteral("/picture.png"), 16, 8);
    ASSERT_GT(file.size(), 300);
    DropFiles(form_->ImageEnDis->viewport(), {file});
    EXPECT_TRUE(form_->ImageLoaded());
    EXPECT_EQ(form_->RzStatusPane1->text(), file);
}

// The progress panel is a child of the picture view. It is placed at half of RzPanel4's width
// minus 250 and half of its height minus 7, so a 650 x 407 panel gives (200, 200).
TEST_F(OpenPictureTest, ProgressPanelSitsBelowTheMiddleOfThePictureFrame) {
    form_->ShowProgress();
    EXPECT_TRUE(form_->PanelProgress->isVisible());
    EXPECT_EQ(form_->PanelProgress->parentWidget(), form_->ImageEnDis);
    EXPECT_EQ(form_->PanelProgress->pos(), QPoint((form_->RzPanel4->width() - 250) / 2,
                                                   (form_->RzPanel4->height() - 7) / 2));
    EXPECT_EQ(form_->ProgressBarPreview->value(), 0);
    form_->LoadProgress(42);
    EXPECT_EQ(form_->ProgressBarPreview->value(), 42);
    form_->HideProgress();
    EXPECT_FALSE(form_->PanelProgress->isVisible());
}

// Handlers reached from inside a read must wait until it ends. The second LoadPicture does not
// replace the first file, yet the slider's new value is used by the build that follows the read.
TEST_F(OpenPictureTest, HandlersWaitWhileAReadIsUnderWay) {
    const QString first = WriteTestPicture(TempPath(QStringLiteral("first.png")), 64, 32);
    const QString second = WriteTestPicture(TempPath(QStringLiteral("second.png")), 32, 16);
    OpenThroughDialog(first);
    ASSERT_TRUE(form_->ImageLoaded());
    TImageEnView* before = &form_->DisplayDocument();
    const auto alpha = AlphaBytes(*before->LayerAt(1).Bitmap());
    // Events delivered by the read's progress reports: a slider move and a second opening.
    bool sawBusy = false;
    // The probe fires on every progress value but acts only while Busy() reports the read as under
    // way.
    QMetaObject::Connection probe = QObject::connect(form_->ProgressBarPreview, &QProgressBar::valueChanged, [&] {
        if (!form_->Busy()) return;
        sawBusy = true;
        form_->TrackBarTranBegin->setValue(80);
        form_->LoadPicture(second);
        form_->BtnZoomOut->click();
    });
    form_->LoadPicture(first);
    QObject::disconnect(probe);
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(form_->Busy());
    EXPECT_TRUE(form_->ImageLoaded());
    EXPECT_EQ(form_->RzStatusPane1->text(), first);
    EXPECT_EQ(form_->Label1->text(), QStringLiteral("80%"));
    // The build after the read took the slider's new value.
    const TIEBitmap& reflection = *form_->DisplayDocument().LayerAt(1).Bitmap();
    // TransparencyToAlpha(80) = (100 - 80) * 255 / 100 = 51, the alpha expected at the
    // reflection's first pixel.
    EXPECT_EQ(reflection.AlphaPlaneIfAny()->GetPixel8(0, 0), TransparencyToAlpha(80));
    EXPECT_NE(AlphaBytes(reflection), alpha);
}

}  // namespace
}  // namespace vellumor::test

namespace vellumor::test {
namespace {

// A 16000 x 8000 one-bit PNG reads, but its bottom-reflection canvas of 16000 x 16000 pixels is
// refused. The open then fails with the usual error, and the same document object keeps its
// layers.
TEST_F(OpenPictureTest, PictureWhoseReflectionCanvasIsTooLargeKeepsThePreviousDocument) {
    const QString good = WriteTestPicture(TempPath(QStringLiteral("good.png")), 60, 40);
    OpenThroughDialog(good);
    ASSERT_TRUE(form_->ImageLoaded());
    TImageEnView* before = &form_->DisplayDocument();
    const auto layer0 = PixelBytes(*before->LayerAt(0).Bitmap());

    // 16000 x 8000 reads (1 bit a pixel), but the canvas for the bottom reflection would hold
    // 256 million pixels, more than we allocate.
    QImage huge(16000, 8000, QImage::Format_Mono);
    huge.fill(1);
    const QString file = TempPath(QStringLiteral("huge.png"));
    ASSERT_TRUE(huge.save(file, "PNG"));
    // Releasing the QImage frees its memory before the window reads the file.
    huge = QImage();
    OpenThroughDialog(file);

    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    EXPECT_EQ(dialogs_->Messages[0].Text, QStringLiteral("Can not open file"));
    EXPECT_FALSE(form_->ImageLoaded());
    EXPECT_FALSE(form_->BtnSaveAs->isEnabled());
    // Comparing addresses checks that the very same document object is still shown, not an equal
    // copy.
    EXPECT_EQ(&form_->DisplayDocument(), before);
    ASSERT_EQ(before->LayerCount(), 2);
    EXPECT_EQ(PixelBytes(*before->LayerAt(0).Bitmap()), layer0);
    EXPECT_EQ(form_->RzStatusPane1->text(), good);
    EXPECT_EQ(form_->ReflectionLayer(), 1);
}

}  // namespace
}  // namespace vellumor::test
