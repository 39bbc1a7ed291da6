// Writes screenshots of the window for review into <build>/screenshots/.
#include <QCheckBox>
#include <QDir>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "WindowTestSupport.h"
#include "app/ImageEnViewWidget.h"

namespace vellumor::test {
namespace {

using ScreenshotTest = WindowTest;

QString ScreenshotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

void Save(QWidget& window, const QString& name) {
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
    form_->RzPageControl1->setCurrentIndex(1);
    form_->CheckBoxWave->setChecked(true);
    Save(*form_, QStringLiteral("window-additional-page.png"));
}

}  // namespace
}  // namespace vellumor::test
