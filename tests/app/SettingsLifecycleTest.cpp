// The window reads the settings file while it starts and writes it once while it is destroyed.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include "WindowTestSupport.h"
#include "app/AppFolder.h"
#include "app/SideButton.h"
#include "app/SpinEdit.h"

namespace vellumor::test {
namespace {

using SettingsLifecycleTest = WindowTest;

// Returns an empty string when the file cannot be opened, so the contains checks below fail and
// print the text instead of stopping the test.
QString ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

TEST_F(SettingsLifecycleTest, ExitWritesTheControlsAndTheNextStartReadsThem) {
    const QString settings = AppFolder() + QStringLiteral("Options.ini");
    // The fixture must start without a settings file; otherwise the second start could read values
    // that this exit did not write.
    EXPECT_FALSE(QFile::exists(settings));
    QTest::mouseClick(form_->BtnRight, Qt::LeftButton);
    form_->SpinEditSpc->setValue(-25);
    form_->TrackBarSize->setValue(40);
    form_->CheckBoxWave->setChecked(true);
    form_->M_Close->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form_->isVisible());
    // The file is written while the window is destroyed, so the form is reset before the file is
    // read.
    form_.reset();
    const QString text = ReadAll(settings);
    // The file holds some values in a different form from the controls. Size slider 40 is written
    // as Size=60 (100 - 40), the untouched end slider at 0 as TranE=100, and the Right button as
    // Pos=3.
    for (const char* line : {"Pos=3", "Dis=-25", "Size=60", "Wave=1", "TranE=100", "BkColor=16777215"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();

    form_ = std::make_unique<TFrmVellumor>();
    EXPECT_EQ(form_->GetReflectionSide(), 3);
    EXPECT_EQ(form_->SpinEditSpc->value(), -25);
    EXPECT_EQ(form_->TrackBarSize->value(), 40);
    EXPECT_EQ(form_->Label9->text(), QStringLiteral("60%"));
    EXPECT_TRUE(form_->CheckBoxWave->isChecked());
    EXPECT_FALSE(form_->ImageLoaded());
}

TEST_F(SettingsLifecycleTest, OutOfRangeValuesAreBroughtIntoTheControlsRange) {
    form_.reset();
    QFile file(AppFolder() + QStringLiteral("Options.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Every value lies outside its control. Dis 900 is held at the spin edit's 500. Size 150 and
    // TranE -5 come back as sliders 0 and 100, which fits 100 minus the stored value, held in
    // 0..100. Pos 9 falls back to 4, the bottom side.
    file.write("[OPTIONS]\nDis=900\nSize=150\nTranE=-5\nPos=9\n");
    file.close();
    form_ = std::make_unique<TFrmVellumor>();
    EXPECT_EQ(form_->SpinEditSpc->value(), 500);
    EXPECT_EQ(form_->TrackBarSize->value(), 0);
    EXPECT_EQ(form_->TrackBarTranEnd->value(), 100);
    EXPECT_EQ(form_->Label2->text(), QStringLiteral("0%"));
    EXPECT_EQ(form_->GetReflectionSide(), 4);
}

}  // namespace
}  // namespace vellumor::test
