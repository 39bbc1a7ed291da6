// Multi-frame files: the open dialog's preview picks a frame, and the window reads that frame.
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include "WindowTestSupport.h"
#include "app/ImageEnViewWidget.h"
#include "app/OpenPictureDialog.h"
#include "export/TImageEnIO.h"

namespace vellumor::test {
namespace {

const QString kMultipage = QStringLiteral(VELLUMOR_TEST_DATA "/multipage/multipage.tiff");

using FramePickerTest = WindowTest;

TEST_F(FramePickerTest, FramePickedInTheDialogIsReadAndDroppedFilesOpenAtTheirFirstFrame) {
    OpenThroughDialog(kMultipage, 2);
    ASSERT_TRUE(form_->ImageLoaded());
    EXPECT_EQ(form_->SourceImage().CurrentBitmap().Width(), 20);
    DropFiles(form_->ImageEnDis->viewport(), {kMultipage});
    EXPECT_EQ(form_->SourceImage().CurrentBitmap().Width(), 10);
    EXPECT_EQ(PictureIO(form_->SourceImage()).Params.FrameIndex, 0);

    // A single-page file dropped after page 3 of another was picked must still open.
    OpenThroughDialog(kMultipage, 2);
    ASSERT_EQ(form_->SourceImage().CurrentBitmap().Width(), 20);
    const QString single = TempPath(QStringLiteral("single.tif"));
    TImageEnView picture;
    picture.CurrentBitmap().Allocate(7, 5, ie24RGB);
    picture.CurrentBitmap().Fill(clWhite);
    PictureIO(picture).SaveImageFile(QFile::encodeName(single).toStdString());
    DropFiles(form_->ImageEnDis->viewport(), {single});
    EXPECT_TRUE(form_->ImageLoaded());
    EXPECT_TRUE(dialogs_->Messages.empty());
    EXPECT_EQ(form_->SourceImage().CurrentBitmap().Width(), 7);
}

TEST(OpenPictureDialogPreview, ShowsThePictureAndOffersItsFrames) {
    TOpenPictureDialog dialog;
    dialog.setDirectory(QStringLiteral(VELLUMOR_TEST_DATA "/multipage"));
    dialog.show();
    QCoreApplication::processEvents();
    auto* frame = dialog.findChild<QSpinBox*>(QStringLiteral("PreviewFrame"));
    auto* info = dialog.findChild<QLabel*>(QStringLiteral("PreviewInfo"));
    auto* picture = dialog.findChild<QLabel*>(QStringLiteral("PreviewPicture"));
    ASSERT_TRUE(frame && info && picture);
    emit dialog.currentChanged(kMultipage);
    EXPECT_EQ(dialog.SelectedFrame(), 0);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->maximum(), 3);
    EXPECT_EQ(info->text(), QStringLiteral("10 × 10"));
    EXPECT_FALSE(picture->pixmap().isNull());
    frame->setValue(3);
    EXPECT_EQ(dialog.SelectedFrame(), 2);
    EXPECT_EQ(info->text(), QStringLiteral("20 × 20"));
    // Another file starts again at its first frame; a single picture shows no picker.
    emit dialog.currentChanged(QStringLiteral(VELLUMOR_TEST_DATA "/dcx/hopper.ref.png"));
    EXPECT_EQ(dialog.SelectedFrame(), 0);
    EXPECT_FALSE(frame->isVisible());
    // Something that is no picture has no preview.
    emit dialog.currentChanged(QStringLiteral(VELLUMOR_TEST_DATA "/multipage/README.md"));
    EXPECT_TRUE(picture->pixmap().isNull());
    EXPECT_EQ(dialog.SelectedFrame(), 0);
    dialog.hide();
}

}  // namespace
}  // namespace vellumor::test
