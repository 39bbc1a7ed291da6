// Writes screenshots of the window for review into <build>/screenshots/.
#include <QCheckBox>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "WindowTestSupport.h"
#include "app/ImageEnViewWidget.h"
#include "app/OpenPictureDialog.h"

namespace vellumor::test {
namespace {

using ScreenshotTest = WindowTest;

// Builds the output folder beside the test executable and creates it, with any missing parents, on
// every call, so each test can save its shot even when it runs alone.
QString ScreenshotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

void Save(QWidget& window, const QString& name) {
    // Pending layout and paint events are handled first, so the grab shows the window as the
    // preceding lines left it rather than an older frame.
    QCoreApplication::processEvents();
    const QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), window.size());
    EXPECT_TRUE(shot.save(ScreenshotFolder() + u'/' + name));
}

TEST_F(ScreenshotTest, EmptyWindow) { Save(*form_, QStringLiteral("empty-window.png")); }

TEST_F(ScreenshotTest, WindowWithAPicture) {
    OpenThroughDialog(WriteScenePicture(TempPath(QStringLiteral("scene.png")), 480, 300));
    ASSERT_TRUE(form_->ImageLoaded());
    form_->TrackBarSize->setValue(30);
    form_->TrackBarTranBegin->setValue(20);
    Save(*form_, QStringLiteral("window-with-picture.png"));
    // Index 1 is the second tab, the Additional page. Ticking Wave there gives the second shot a
    // changed control and not only another page.
    form_->RzPageControl1->setCurrentIndex(1);
    form_->CheckBoxWave->setChecked(true);
    Save(*form_, QStringLiteral("window-additional-page.png"));
}

TEST_F(ScreenshotTest, OpenDialogWithPreview) {
    const QString scene = WriteScenePicture(TempPath(QStringLiteral("scene.png")), 480, 300);
    TOpenPictureDialog dialog(form_.get());
    dialog.setDirectory(dir_.path());
    dialog.resize(760, 420);
    dialog.show();
    dialog.selectFile(scene);
    // The signal is emitted by hand so the dialog's preview reacts to the selected file before the
    // grab, without waiting for the file view to report the selection.
    emit dialog.currentChanged(scene);
    Save(dialog, QStringLiteral("open-dialog.png"));
    dialog.hide();
}

TEST_F(ScreenshotTest, Menus) {
    OpenThroughDialog(WriteScenePicture(TempPath(QStringLiteral("scene.png")), 120, 80));
    // popup() opens the menu at the window's top-left corner and setActiveAction() highlights one
    // entry, so the shot shows a selected item. Each menu is hidden before the next one opens, so
    // one shot never shows the other menu.
    form_->M_Files->popup(form_->mapToGlobal(QPoint(0, 0)));
    form_->M_Files->setActiveAction(form_->M_Open);
    Save(*form_->M_Files, QStringLiteral("file-menu.png"));
    form_->M_Files->hide();
    form_->M_Language->popup(form_->mapToGlobal(QPoint(0, 0)));
    form_->M_Language->setActiveAction(form_->M_German);
    Save(*form_->M_Language, QStringLiteral("languages-menu.png"));
    form_->M_Language->hide();
}

}  // namespace
}  // namespace vellumor::test
