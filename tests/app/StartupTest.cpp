// The window as it starts: title, size, every control's designed value, menus and the enable rules.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "WindowTestSupport.h"
#include "app/ColorSwatch.h"
#include "app/DialogSettings.h"
#include "app/ImageEnViewWidget.h"
#include "app/GroupBox.h"
#include "app/PictureBox.h"
#include "app/SideButton.h"
#include "app/SpinEdit.h"
#include "app/TabSheet.h"
#include "app/VellumorApplication.h"

namespace vellumor::test {
namespace {

using StartupTest = WindowTest;

// Checks the window right after construction with no picture. The title equals ApplicationTitle().
// Open and Help are enabled, Save As is disabled, and the status pane is empty.
TEST_F(StartupTest, TitleSizeAndState) {
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Vellumor Image 2.5.2.0 Free version"));
    EXPECT_EQ(ApplicationTitle(), form_->windowTitle());
    EXPECT_EQ(form_->objectName(), QStringLiteral("FrmVellumor"));
    // The frame size is known only after the shown window's events have been handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(form_->frameGeometry().size(), QSize(800, 530));
    // Outer size minus client size gives the border. Adding it to the client minimum yields the
    // outer minimum of 600 x 460 on any platform's border widths.
    const QSize frame = form_->frameGeometry().size() - form_->geometry().size();
    EXPECT_EQ(form_->minimumSize() + frame, QSize(600, 460));
    EXPECT_FALSE(form_->ImageLoaded());
    // -1 stands for no reflection layer yet, the same value ReadReflectionParams() reports at
    // startup.
    EXPECT_EQ(form_->ReflectionLayer(), -1);
    EXPECT_TRUE(form_->LastOpenFolder().isEmpty());
    EXPECT_TRUE(form_->RzStatusPane1->text().isEmpty());
    EXPECT_FALSE(form_->BtnSaveAs->isEnabled());
    EXPECT_TRUE(form_->BtnOpen->isEnabled());
    EXPECT_TRUE(form_->BtnNewVer->isEnabled());
    // A blank picture area: one layer of 1 x 1 without alpha.
    TImageEnView& display = form_->DisplayDocument();
    ASSERT_EQ(display.LayerCount(), 1);
    EXPECT_EQ(display.CurrentBitmap().Width(), 1);
    EXPECT_EQ(display.CurrentBitmap().Height(), 1);
    EXPECT_FALSE(display.CurrentBitmap().HasAlphaPlane());
    // The empty view uses the button-face colour as its background and shows the picture at 100
    // percent zoom.
    EXPECT_EQ(display.Background, clBtnFace);
    EXPECT_EQ(form_->ImageEnDis->Zoom(), 100.0);
    EXPECT_FALSE(form_->PanelProgress->isVisible());
}

// Opening the File menu sets the enable state of Save As from ImageLoaded(), so with no picture it
// must end disabled even after being forced on.
TEST_F(StartupTest, SaveAsMenuItemFollowsImageLoadedWhenTheFileMenuOpens) {
    form_->M_SaveAs->setEnabled(true);  // whatever it was, opening the menu decides
    form_->M_Files->popup(form_->mapToGlobal(QPoint(10, 10)));
    // The menu's show handling runs through the event loop, so events are processed before the
    // state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form_->M_SaveAs->isEnabled());
    form_->M_Files->hide();
}

TEST_F(StartupTest, TopBarAndZoomBar) {
    struct Button {
        QToolButton* button;
        QString text;
        QString hint;
    };
    // The three top buttons have captions and no tooltip; the four zoom buttons have only a
    // tooltip. The loop checks every button for an icon.
    const Button buttons[] = {
        {form_->BtnOpen, QStringLiteral("&Open"), QString()},
        {form_->BtnSaveAs, QStringLiteral("&Save As"), QString()},
        {form_->BtnNewVer, QStringLiteral("Help"), QString()},
        {form_->BtnFit, QString(), QStringLiteral("Fit")},
        {form_->BtnReal, QString(), QStringLiteral("Real size")},
        {form_->BtnZoomOut, QString(), QStringLiteral("Zoom in")},
        {form_->BtnZoomIn, QString(), QStringLiteral("Zoom out")},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        EXPECT_EQ(b.button->text(), b.text);
        EXPECT_EQ(b.button->toolTip(), b.hint);
        EXPECT_FALSE(b.button->icon().isNull());
    }
    // The three top buttons share 99 x 65 with 40 x 40 icons. Open at x 5 ends at 103, so Save As
    // at 107 leaves a 3-pixel gap.
    for (QToolButton* b : {form_->BtnOpen, form_->BtnSaveAs, form_->BtnNewVer}) {
        EXPECT_EQ(b->size(), QSize(99, 65));
        EXPECT_EQ(b->iconSize(), QSize(40, 40));
    }
    EXPECT_EQ(form_->BtnOpen->pos(), QPoint(5, 10));
    EXPECT_EQ(form_->BtnSaveAs->pos(), QPoint(107, 10));
    EXPECT_EQ(form_->RzPanel1->height(), 75);
    EXPECT_EQ(form_->RzStatusBar1->height(), 19);
    EXPECT_EQ(form_->RzPageControl1->width(), 250);
    EXPECT_EQ(form_->RzPanel5->height(), 36);
    EXPECT_EQ(form_->PanelProgress->size(), QSize(250, 7));
    EXPECT_FALSE(form_->ProgressBarPreview->isTextVisible());

    // The zoom buttons are 25 x 25 at y 5 and start 30 pixels apart from x 8, which leaves 5
    // pixels between neighbours.
    const int xs[] = {8, 38, 68, 98};
    int i = 0;
    for (QToolButton* b : {form_->BtnFit, form_->BtnReal, form_->BtnZoomOut, form_->BtnZoomIn}) {
        EXPECT_EQ(b->geometry(), QRect(xs[i++], 5, 25, 25));
        EXPECT_EQ(b->iconSize(), QSize(16, 16));
    }
    // The zoom buttons' panel stays centred, and Help keeps its distance to the right edge.
    for (int width : {800, 1000}) {
        // Each width is applied and its events handled, so the layouts have repositioned the
        // panels before they are measured.
        form_->resize(width, 600);
        QCoreApplication::processEvents();
        EXPECT_EQ(form_->RzPanel6->size(), QSize(131, 32));
        // A tolerance of one pixel allows for an odd free width, where the centre cannot land
        // exactly on half the width.
        EXPECT_LE(std::abs(form_->RzPanel6->geometry().center().x() - form_->RzPanel5->width() / 2), 1);
        // geometry().right() is the last pixel column inside the button. The margin is therefore
        // width - right - 1, which must be 6 at both window widths.
        EXPECT_EQ(form_->RzPanel1->width() - form_->BtnNewVer->geometry().right() - 1, 6);
    }
}

TEST_F(StartupTest, StandardPage) {
    EXPECT_EQ(form_->RzPageControl1->count(), 2);
    EXPECT_EQ(form_->RzPageControl1->currentWidget(), static_cast<QWidget*>(form_->TabSheet1));
    EXPECT_EQ(form_->RzPageControl1->tabText(0), QStringLiteral("Standard"));
    EXPECT_EQ(form_->RzPageControl1->tabText(1), QStringLiteral("Additional"));

    // Designed heights of the four group boxes on the Standard page: Position, Size, Transparency
    // and Color.
    EXPECT_EQ(form_->RzGroupBox1->height(), 111);
    EXPECT_EQ(form_->RzGroupBox2->height(), 63);
    EXPECT_EQ(form_->RzGroupBox4->height(), 89);
    EXPECT_EQ(form_->RzGroupBox5->height(), 60);

    struct Side {
        TSideButton* button;
        int tag;
        QString hint;
        QPoint place;
        bool down;
    };
    // The side buttons carry Tag 1 to 4 for left, top, right and bottom, the same numbers
    // GetReflectionSide() returns. Only Bottom starts down, so the starting side is 4.
    const Side sides[] = {
        {form_->BtnLeft, 1, QStringLiteral("Left"), {14, 50}, false},
        {form_->BtnTop, 2, QStringLiteral("Top"), {47, 24}, false},
        {form_->BtnRight, 3, QStringLiteral("Right"), {78, 50}, false},
        {form_->BtnBottom, 4, QStringLiteral("Bottom"), {47, 75}, true},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.hint.toStdString());
        EXPECT_EQ(s.button->property("Tag").toInt(), s.tag);
        EXPECT_EQ(s.button->toolTip(), s.hint);
        EXPECT_EQ(s.button->geometry(), QRect(s.place, QSize(33, 23)));
        EXPECT_EQ(s.button->isChecked(), s.down);
    }
    EXPECT_EQ(form_->GetReflectionSide(), 4);
    // Image2 fills the gap the four buttons leave. It runs from x 52 to 74, between Left ending at
    // 46 and Right starting at 78, and from y 53 to 69, between Top ending at 46 and Bottom
    // starting at 75.
    EXPECT_EQ(form_->Image2->geometry(), QRect(52, 53, 23, 17));

    struct Spin {
        TRzSpinEdit* spin;
        int minimum, maximum, value;
        QRect place;
    };
    // The starting values match the defaults ReadReflectionParams() reports: Space 0, Amplitude
    // 10, WaveLength 30 and Phase 0.
    const Spin spins[] = {
        {form_->SpinEditSpc, -500, 500, 0, {168, 51, 53, 21}},
        {form_->SpinEditZF, 0, 100, 10, {104, 33, 45, 21}},
        {form_->SpinEditBC, 0, 100, 30, {104, 59, 45, 21}},
        {form_->SpinEditXW, 0, 359, 0, {104, 85, 45, 21}},
    };
    for (const Spin& s : spins) {
        SCOPED_TRACE(s.spin->objectName().toStdString());
        EXPECT_EQ(s.spin->minimum(), s.minimum);
        EXPECT_EQ(s.spin->maximum(), s.maximum);
        EXPECT_EQ(s.spin->value(), s.value);
        EXPECT_EQ(s.spin->geometry(), s.place);
    }

    // The three sliders share the range 0..100, start at 0 and have no ticks. Size and TranBegin
    // share (10, 28) because each sits in its own group box.
    for (QSlider* slider : {form_->TrackBarSize, form_->TrackBarTranBegin, form_->TrackBarTranEnd}) {
        SCOPED_TRACE(slider->objectName().toStdString());
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 100);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
        EXPECT_EQ(slider->size(), QSize(181, 24));
    }
    EXPECT_EQ(form_->TrackBarSize->pos(), QPoint(10, 28));
    EXPECT_EQ(form_->TrackBarTranBegin->pos(), QPoint(10, 28));
    EXPECT_EQ(form_->TrackBarTranEnd->pos(), QPoint(10, 54));

    struct Text {
        QLabel* label;
        QString text;
        QPoint place;
    };
    // Label9 reads 100% with the Size slider at 0, and Label2 reads 100% with the end slider at 0.
    // Both show 100 minus the slider. Label1 shows its slider as it is, 0%.
    const Text labels[] = {
        {form_->Label9, QStringLiteral("100%"), {196, 33}}, {form_->Label1, QStringLiteral("0%"), {196, 34}},
        {form_->Label2, QStringLiteral("100%"), {196, 59}}, {form_->Label6, QStringLiteral("Postion"), {4, 0}},
        {form_->Label7, QStringLiteral("Size"), {4, 0}},    {form_->Label10, QStringLiteral("Transparency"), {4, 0}},
        {form_->Label12, QStringLiteral("Color"), {4, 0}},
    };
    for (const Text& t : labels) {
        SCOPED_TRACE(t.label->objectName().toStdString());
        EXPECT_EQ(t.label->text(), t.text);
        EXPECT_EQ(t.label->pos(), t.place);
    }
    EXPECT_EQ(form_->Label8->text(), QStringLiteral("Space"));
    // Masking keeps only the horizontal flags, so a vertical alignment flag does not affect the
    // comparison.
    EXPECT_EQ(form_->Label8->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The right-aligned Space label must end left of the spin edit, so its text sits against the
    // field without overlapping it.
    EXPECT_LT(form_->Label8->geometry().right(), form_->SpinEditSpc->x());

    EXPECT_EQ(form_->RadioButtonColor->text(), QStringLiteral("Colorful"));
    EXPECT_EQ(form_->RadioButtonH->text(), QStringLiteral("Gray"));
    // "&&" shows one ampersand in the caption instead of marking a mnemonic letter.
    EXPECT_EQ(form_->RadioButtonBW->text(), QStringLiteral("Black && White"));
    EXPECT_TRUE(form_->RadioButtonColor->isChecked());
    EXPECT_FALSE(form_->RadioButtonH->isChecked());
    EXPECT_FALSE(form_->RadioButtonBW->isChecked());
    // The Black & White button has its place but is hidden, so only Colorful and Gray are offered
    // on screen.
    EXPECT_TRUE(form_->RadioButtonColor->isVisible());
    EXPECT_FALSE(form_->RadioButtonBW->isVisible());
    EXPECT_EQ(form_->RadioButtonColor->pos(), QPoint(16, 32));
    EXPECT_EQ(form_->RadioButtonH->pos(), QPoint(84, 32));
    EXPECT_EQ(form_->RadioButtonBW->pos(), QPoint(144, 32));
}

TEST_F(StartupTest, AdditionalPage) {
    EXPECT_EQ(form_->RzGroupBox6->height(), 89);
    EXPECT_EQ(form_->RzGroupBox3->height(), 138);
    EXPECT_EQ(form_->Label14->text(), QStringLiteral("Alpha Channel"));
    EXPECT_EQ(form_->CheckBoxRemoveAlpa->text(), QStringLiteral("Remove Alpha Channel"));
    EXPECT_EQ(form_->CheckBoxRemoveAlpa->geometry(), QRect(21, 30, 204, 17));
    EXPECT_FALSE(form_->CheckBoxRemoveAlpa->isChecked());
    EXPECT_EQ(form_->PanelBkColor->geometry(), QRect(21, 56, 41, 17));
    // 16777215 is 0xFFFFFF, 255 in every channel. The same value must also come back through the
    // Color property, which is how code that works by name reads it.
    EXPECT_EQ(form_->PanelBkColor->Color(), 16777215u);
    EXPECT_EQ(form_->PanelBkColor->property("Color").toUInt(), 16777215u);
    EXPECT_EQ(form_->Label11->text(), QStringLiteral("Background fill color"));
    EXPECT_EQ(form_->Label11->pos(), QPoint(68, 58));
    EXPECT_EQ(form_->CheckBoxWave->text(), QStringLiteral("Wave"));
    // y -1 puts the Wave checkbox on the top edge of its group box. TitlesAreBoldNavy styles it
    // like the section titles.
    EXPECT_EQ(form_->CheckBoxWave->pos(), QPoint(5, -1));
    EXPECT_FALSE(form_->CheckBoxWave->isChecked());
    // Right-aligned labels that end at x 100.
    const std::pair<QLabel*, QString> rightLabels[] = {{form_->Label3, QStringLiteral("Amplitude")},
                                                       {form_->Label4, QStringLiteral("Wave Length")},
                                                       {form_->Label5, QStringLiteral("Phase")}};
    for (const auto& [label, text] : rightLabels) {
        EXPECT_EQ(label->text(), text);
        // right() + 1 is the exclusive right edge, so all three labels end exactly at x 100, where
        // the spin edits begin at 104.
        EXPECT_EQ(label->geometry().right() + 1, 100);
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    // The rows are 26 pixels apart, 4 below the spin edits at y 33, 59 and 85 that they label.
    EXPECT_EQ(form_->Label3->y(), 37);
    EXPECT_EQ(form_->Label4->y(), 63);
    EXPECT_EQ(form_->Label5->y(), 89);
}

// Section titles, including the Wave checkbox, are bold with navy text (0, 0, 128). The Space
// label is checked as an ordinary label that is not bold.
TEST_F(StartupTest, TitlesAreBoldNavy) {
    for (QWidget* title : std::initializer_list<QWidget*>{form_->Label6, form_->Label7, form_->Label10, form_->Label12,
                                                          form_->Label14, form_->CheckBoxWave}) {
        SCOPED_TRACE(title->objectName().toStdString());
        EXPECT_TRUE(title->font().bold());
        EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    }
    EXPECT_FALSE(form_->Label8->font().bold());
}

TEST_F(StartupTest, Menus) {
    // The designed main menu must be the window's menu bar. Its titles keep two spaces of padding
    // on each side.
    EXPECT_EQ(form_->AdvMainMenu1, form_->menuBar());
    EXPECT_EQ(form_->M_Files->title(), QStringLiteral("  &File  "));
    EXPECT_EQ(form_->M_Language->title(), QStringLiteral("  &Languages  "));
    const QList<QAction*> file = form_->M_Files->actions();
    // The File menu has four entries in order: Open, Save As, the separator N4 and Exit, which
    // carries Alt+F4.
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file[0], form_->M_Open);
    EXPECT_EQ(file[1], form_->M_SaveAs);
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_EQ(file[2]->objectName(), QStringLiteral("N4"));
    EXPECT_EQ(file[3], form_->M_Close);
    EXPECT_EQ(form_->M_Open->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(form_->M_SaveAs->text(), QStringLiteral("&Save As..."));
    EXPECT_EQ(form_->M_Close->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(form_->M_Close->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_FALSE(form_->M_Open->icon().isNull());
    EXPECT_FALSE(form_->M_SaveAs->icon().isNull());

    const char* names[] = {"M_English", "M_German", "M_Spanish", "M_French", "M_Italian", "M_Dutch"};
    const char* captions[] = {"English", "German", "Spanish", "French", "Italian", "Dutch"};
    // Six checkable language actions follow the designed order. Tag counts from 0, so each tag
    // equals the action's index, and only English starts checked.
    const QList<QAction*> languages = form_->M_Language->actions();
    ASSERT_EQ(languages.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(languages[i]->objectName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(languages[i]->text(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(languages[i]->property("Tag").toInt(), i);
        EXPECT_TRUE(languages[i]->isCheckable());
        EXPECT_EQ(languages[i]->isChecked(), i == 0);
        EXPECT_EQ(languages[i]->actionGroup(), form_->LanguageGroup);
    }
    // Because the group is exclusive, triggering French has to uncheck English.
    EXPECT_TRUE(form_->LanguageGroup->isExclusive());
    form_->M_French->trigger();
    EXPECT_TRUE(form_->M_French->isChecked());
    EXPECT_FALSE(form_->M_English->isChecked());
}

// The designed titles are the Chinese strings. A change through the generic property system must
// reach the same field the Open button passes to the dialog request.
TEST_F(StartupTest, DialogsCarryTheirDesignedTitles) {
    EXPECT_EQ(form_->OpenImageEnDialog1->Title, QStringLiteral("打开图片"));
    EXPECT_EQ(form_->SaveImageEnDialog1->Title, QStringLiteral("另存为"));
    // The language files set them by name.
    auto* open = form_->findChild<QObject*>(QStringLiteral("OpenImageEnDialog1"));
    ASSERT_NE(open, nullptr);
    // QObject::setProperty returns true only for a declared property; a dynamic one returns false.
    // So this also checks that Title is declared.
    EXPECT_TRUE(open->setProperty("Title", QStringLiteral("Open picture")));
    EXPECT_EQ(form_->OpenImageEnDialog1->Title, QStringLiteral("Open picture"));
    // The fixture's dialogs_ records each open request, so exactly one request carrying the new
    // title is expected.
    form_->BtnOpen->click();
    ASSERT_EQ(dialogs_->OpenRequests.size(), 1u);
    EXPECT_EQ(dialogs_->OpenRequests[0].Title, QStringLiteral("Open picture"));
}

// findChildren searches at every depth. A count of exactly one means each name is present and
// unique, so a lookup by name cannot pick the wrong object.
TEST_F(StartupTest, EveryNamedComponentCanBeFoundByName) {
    const char* names[] = {
        "AdvMainMenu1", "M_Files", "M_Open", "M_SaveAs", "N4", "M_Close", "M_Language", "M_English",
        "M_German", "M_Spanish", "M_French", "M_Italian", "M_Dutch", "RzPanel1", "Image1", "BtnOpen",
        "BtnSaveAs", "BtnNewVer", "RzStatusBar1", "RzStatusPane1", "RzPanel2", "RzPanel4", "ImageEnDis",
        "PanelProgress", "ProgressBarPreview", "RzPanel5", "RzPanel6", "BtnFit", "BtnReal", "BtnZoomOut",
        "BtnZoomIn", "RzPanel8", "RzPageControl1", "TabSheet1", "TabSheet2", "RzPanel3", "RzPanel7",
        "RzGroupBox1", "Label6", "BtnLeft", "BtnTop", "BtnRight", "BtnBottom", "Image2", "Label8",
        "SpinEditSpc", "RzGroupBox2", "Label7", "TrackBarSize", "Label9", "RzGroupBox4", "Label10",
        "TrackBarTranBegin", "Label1", "TrackBarTranEnd", "Label2", "RzGroupBox5", "Label12",
        "RadioButtonColor", "RadioButtonH", "RadioButtonBW", "RzGroupBox6", "Label14", "CheckBoxRemoveAlpa",
        "PanelBkColor", "Label11", "RzGroupBox3", "CheckBoxWave", "Label3", "SpinEditZF", "Label4",
        "SpinEditBC", "Label5", "SpinEditXW", "OpenImageEnDialog1", "SaveImageEnDialog1", "ColorDialog1",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(form_->findChildren<QObject*>(QString::fromLatin1(name)).size(), 1);
    }
}

// The side buttons behave as an exclusive group in which the checked button cannot be released by
// clicking it again.
TEST_F(StartupTest, SideButtonsFormOneGroupWithOneAlwaysDown) {
    QTest::mouseClick(form_->BtnLeft, Qt::LeftButton);
    EXPECT_TRUE(form_->BtnLeft->isChecked());
    EXPECT_FALSE(form_->BtnBottom->isChecked());
    EXPECT_EQ(form_->GetReflectionSide(), 1);
    // Clicking the button that is down leaves it down.
    QTest::mouseClick(form_->BtnLeft, Qt::LeftButton);
    EXPECT_TRUE(form_->BtnLeft->isChecked());
    QTest::mouseClick(form_->BtnRight, Qt::LeftButton);
    int down = 0;
    // Adding the bools counts the checked buttons; after clicking Right exactly one remains, and
    // the side becomes 3.
    for (auto* b : {form_->BtnLeft, form_->BtnTop, form_->BtnRight, form_->BtnBottom}) down += b->isChecked();
    EXPECT_EQ(down, 1);
    EXPECT_EQ(form_->GetReflectionSide(), 3);
}

// Setting the hidden button from code clears both visible ones and gives colour mode 2. Clicking
// Gray then gives mode 1 and clears it again.
TEST_F(StartupTest, HiddenColourButtonSelectedByTheProgramClearsTheOthers) {
    form_->RadioButtonBW->setChecked(true);
    EXPECT_FALSE(form_->RadioButtonColor->isChecked());
    EXPECT_FALSE(form_->RadioButtonH->isChecked());
    EXPECT_FALSE(form_->RadioButtonBW->isVisible());
    EXPECT_EQ(form_->GetColorMode(), 2);
    QTest::mouseClick(form_->RadioButtonH, Qt::LeftButton);
    EXPECT_EQ(form_->GetColorMode(), 1);
    EXPECT_FALSE(form_->RadioButtonBW->isChecked());
}

// Without a picture the sliders only update their labels. Size 30 gives 70% (100 - 30), begin 25
// gives 25%, and end 100 gives 0% (100 - 100).
TEST_F(StartupTest, PercentLabelsFollowTheSlidersWithoutAPicture) {
    form_->TrackBarSize->setValue(30);
    EXPECT_EQ(form_->Label9->text(), QStringLiteral("70%"));
    form_->TrackBarTranBegin->setValue(25);
    EXPECT_EQ(form_->Label1->text(), QStringLiteral("25%"));
    form_->TrackBarTranEnd->setValue(100);
    EXPECT_EQ(form_->Label2->text(), QStringLiteral("0%"));
    // Nothing else moved.
    EXPECT_EQ(form_->DisplayDocument().LayerCount(), 1);
    EXPECT_FALSE(form_->ImageLoaded());
}

// With the starting controls the parameters are: side 4, fully opaque start, fully clear end, full
// size and the spin edits' starting values. Colour mode is 0 and the background is white.
// KeepAlpha is set because Remove Alpha starts unticked.
TEST_F(StartupTest, ReflectionParamsComeFromTheControls) {
    ReflectionParams p = form_->ReadReflectionParams();
    EXPECT_EQ(p.Side, 4);
    EXPECT_EQ(p.BeginAlpha, 255);
    EXPECT_EQ(p.EndAlpha, 0);
    EXPECT_EQ(p.SizePercent, 100);
    EXPECT_EQ(p.Space, 0);
    EXPECT_EQ(p.Amplitude, 10);
    EXPECT_EQ(p.WaveLength, 30);
    EXPECT_EQ(p.Phase, 0);
    EXPECT_EQ(p.ColorMode, 0);
    EXPECT_EQ(p.BackgroundColor, 16777215u);
    EXPECT_EQ(p.ReflectionLayer, -1);
    EXPECT_FALSE(p.WaveEnabled);
    EXPECT_TRUE(p.KeepAlpha);

    form_->BtnTop->setChecked(true);
    form_->TrackBarTranBegin->setValue(30);
    form_->TrackBarTranEnd->setValue(10);
    form_->TrackBarSize->setValue(25);
    form_->SpinEditSpc->setValue(-40);
    form_->SpinEditZF->setValue(7);
    form_->SpinEditBC->setValue(12);
    form_->SpinEditXW->setValue(90);
    form_->RadioButtonH->setChecked(true);
    form_->PanelBkColor->SetColor(MakeColor(10, 20, 30));
    form_->CheckBoxWave->setChecked(true);
    form_->CheckBoxRemoveAlpa->setChecked(true);
    // The expectations match rounding 255 * position / 100. Begin 30 gives 76.5, rounded to 77,
    // and 255 - 77 = 178. End 10 gives 25.5, rounded to 26. Size slider 25 gives 75 percent.
    p = form_->ReadReflectionParams();
    EXPECT_EQ(p.Side, 2);
    EXPECT_EQ(p.BeginAlpha, 178);  // 30 % transparent
    EXPECT_EQ(p.EndAlpha, 26);     // position 10: 90 % transparent at the end
    EXPECT_EQ(p.SizePercent, 75);
    EXPECT_EQ(p.Space, -40);
    EXPECT_EQ(p.Amplitude, 7);
    EXPECT_EQ(p.WaveLength, 12);
    EXPECT_EQ(p.Phase, 90);
    EXPECT_EQ(p.ColorMode, 1);
    EXPECT_EQ(p.BackgroundColor, MakeColor(10, 20, 30));
    EXPECT_TRUE(p.WaveEnabled);
    EXPECT_FALSE(p.KeepAlpha);
}

}  // namespace
}  // namespace vellumor::test
