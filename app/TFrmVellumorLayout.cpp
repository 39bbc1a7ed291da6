// The window's controls as designed: sizes, places, captions, hints, ranges and start values.
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AdvMenu.h"
#include "app/ColorSwatch.h"
#include "app/DialogSettings.h"
#include "app/GroupBox.h"
#include "app/ImageEnViewWidget.h"
#include "app/PictureBox.h"
#include "app/SideButton.h"
#include "app/SpinEdit.h"
#include "app/TFrmVellumor.h"
#include "app/TabSheet.h"
#include "app/WindowStyle.h"

namespace vellumor {

namespace {

// Gives the widget the designed component name as its objectName and returns the same pointer with
// its own type, so each control can be created, named and stored in one expression. The settings
// and language code look controls up by these names, so a renamed string cuts that control off
// from them.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// adjustSize fits the label to its starting text only once. The label sits in no layout, so a
// later setText does not resize it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = Named(new QLabel(text, parent), name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// A right-aligned label whose text ends at x = right.
QLabel* MakeRightLabel(QWidget* parent, const char* name, const QString& text, int right, int y) {
    // The box spans right − 96 to right, with the text pushed against its right side. For Label8
    // (right 164) that is x 68 to 164, leaving a 4-pixel gap before SpinEditSpc at x 168.
    auto* label = Named(new QLabel(text, parent), name);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    constexpr int width = 96;
    label->setGeometry(right - width, y, width, 14);
    return label;
}

// A group title: bold, navy.
QLabel* MakeTitle(QWidget* parent, const char* name, const QString& text) {
    auto* label = Named(new QLabel(text, parent), name);
    // Before the label is first sized: that polishes it, and the style sheet reads the property then.
    label->setProperty("title", true);
    // The title sits at the group's top-left corner (4, 0), above the controls that MakeGroup's
    // fixed-height box places by absolute geometry.
    label->setFont(TitleFont());
    label->move(4, 0);
    label->adjustSize();
    return label;
}

// Every slider runs 0 to 100 and starts at 0; its percentage label is placed separately by the
// caller. The 181-pixel width puts a slider at x 10 ending at x 191, just left of the labels at x
// 196.
QSlider* MakeSlider(QWidget* parent, const char* name, int x, int y) {
    auto* slider = Named(new QSlider(Qt::Horizontal, parent), name);
    slider->setRange(0, 100);
    slider->setValue(0);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setGeometry(x, y, 181, 24);
    return slider;
}

// The range is set before the value because a spin box clamps setValue to its current range. With
// the default range, SpinEditSpc's −500..500 or SpinEditXW's 0..359 would lose out-of-range
// values.
TRzSpinEdit* MakeSpin(QWidget* parent, const char* name, int x, int y, int width, int minimum, int maximum,
                      int value) {
    auto* spin = Named(new TRzSpinEdit(parent), name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setGeometry(x, y, width, 21);
    return spin;
}

// The panel that fills a settings page, and the column its groups stack in.
QVBoxLayout* MakePagePanel(QWidget* tab, QWidget*& panel, const char* name) {
    auto* pageLayout = new QVBoxLayout(tab);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    panel = Named(new QWidget(tab), name);
    // Without this attribute a plain QWidget does not paint a style-sheet background.
    panel->setAttribute(Qt::WA_StyledBackground);
    pageLayout->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    return column;
}

// The fixed height is what makes room for the children, since the callers place them with absolute
// geometry inside the group rather than through a layout.
TRzGroupBox* MakeGroup(QWidget* page, QVBoxLayout* column, const char* name, int height) {
    auto* group = Named(new TRzGroupBox(page), name);
    group->setFixedHeight(height);
    column->addWidget(group);
    return group;
}

// Top-bar buttons are 99×65 with the caption under a 40-pixel icon. TabFocus lets them be reached
// by keyboard without a mouse click taking focus from the picture area.
QToolButton* MakeBarButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon) {
    auto* button = Named(new QToolButton(parent), name);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(40, 40));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(99, 65);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Zoom buttons are 25×25 at y 5 inside the 32-pixel-high RzPanel6. The callers space them 30
// pixels apart (x 8, 38, 68, 98), so the last one ends at 123 within the 131-pixel panel.
QToolButton* MakeZoomButton(QWidget* parent, const char* name, const QString& hint, const QString& icon, int x) {
    auto* button = Named(new QToolButton(parent), name);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setGeometry(x, 5, 25, 25);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The "Tag" property carries the language index (0 English to 5 Dutch). The exclusive action group
// keeps only one item checked, and the menu owns the action.
QAction* MakeLanguageItem(QMenu* menu, QActionGroup* group, const char* name, const QString& caption, int tag) {
    auto* item = Named(new QAction(caption, menu), name);
    item->setCheckable(true);
    item->setProperty("Tag", tag);
    group->addAction(item);
    menu->addAction(item);
    return item;
}

}  // namespace

// Order matters here. The central widget must be set before CreateTopBar, which parents RzPanel1
// to centralWidget(). RzPanel2 must exist before CreatePictureFrame and CreateSettingsPages parent
// their widgets to it. ConnectHandlers runs last because it dereferences every control pointer.
void TFrmVellumor::CreateControls() {
    setObjectName(QStringLiteral("FrmVellumor"));
    setFont(DesignedFont());
    setStyleSheet(WindowStyleSheet());
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // Starts the window's language Tag at 0, matching M_English, the item checked in CreateMenus.
    setProperty("Tag", 0);

    CreateMenus();

    auto* central = Named(new QWidget(this), "ClientArea");
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    setCentralWidget(central);

    CreateTopBar();
    rows->addWidget(RzPanel1);

    RzPanel2 = Named(new QWidget(central), "RzPanel2");
    RzPanel2->setAttribute(Qt::WA_StyledBackground);
    auto* columns = new QHBoxLayout(RzPanel2);
    columns->setContentsMargins(5, 5, 5, 5);
    columns->setSpacing(0);
    // Stretch factor 1 gives RzPanel2 all the height left over by the 75-pixel top bar.
    rows->addWidget(RzPanel2, 1);

    CreatePictureFrame();
    // The picture frame takes all spare width, while the settings pages stay 250 pixels wide
    // behind a 5-pixel gap (RzPanel8).
    columns->addWidget(RzPanel4, 1);
    RzPanel8 = Named(new QWidget(RzPanel2), "RzPanel8");
    RzPanel8->setFixedWidth(5);
    columns->addWidget(RzPanel8);
    CreateSettingsPages();
    columns->addWidget(RzPageControl1);

    RzStatusBar1 = Named(new QStatusBar(this), "RzStatusBar1");
    RzStatusBar1->setSizeGripEnabled(false);
    RzStatusBar1->setFixedHeight(19);
    RzStatusPane1 = Named(new QLabel(RzStatusBar1), "RzStatusPane1");
    RzStatusPane1->setTextFormat(Qt::PlainText);
    RzStatusBar1->addWidget(RzStatusPane1, 1);
    setStatusBar(RzStatusBar1);

    // M_OpenClick reads this object's Title and InitialDir each time it runs the open dialog.
    OpenImageEnDialog1 = new TDialogSettings(QStringLiteral("OpenImageEnDialog1"), QStringLiteral("打开图片"), this);
    SaveImageEnDialog1 = new TDialogSettings(QStringLiteral("SaveImageEnDialog1"), QStringLiteral("另存为"), this);
    ColorDialog1 = new TDialogSettings(QStringLiteral("ColorDialog1"), QString(), this);

    ConnectHandlers();
}

void TFrmVellumor::CreateMenus() {
    AdvMainMenu1 = Named(new QMenuBar(this), "AdvMainMenu1");
    AdvMainMenu1->setFont(DesignedFont());
    setMenuBar(AdvMainMenu1);

    M_Files = Named(new TAdvMenu(QStringLiteral("  &File  "), AdvMainMenu1), "M_Files");
    M_Files->setFont(DesignedFont());
    AdvMainMenu1->addMenu(M_Files);
    M_Open = Named(new QAction(QIcon(QStringLiteral(":/icons/open.svg")), QStringLiteral("&Open..."), M_Files), "M_Open");
    QIcon saveIcon(QStringLiteral(":/icons/saveas.svg"));
    // A separate image for the disabled state is used whenever M_FilesClick disables Save As
    // because no picture is loaded.
    saveIcon.addFile(QStringLiteral(":/icons/saveas_disabled.svg"), QSize(), QIcon::Disabled);
    M_SaveAs = Named(new QAction(saveIcon, QStringLiteral("&Save As..."), M_Files), "M_SaveAs");
    N4 = Named(new QAction(M_Files), "N4");
    N4->setSeparator(true);
    M_Close = Named(new QAction(QStringLiteral("E&xit"), M_Files), "M_Close");
    M_Close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    M_Close->setShortcutContext(Qt::WindowShortcut);
    M_Files->addAction(M_Open);
    M_Files->addAction(M_SaveAs);
    M_Files->addAction(N4);
    M_Files->addAction(M_Close);
    // The menu's shortcut works while the menu is closed, too.
    addAction(M_Close);

    M_Language = Named(new TAdvMenu(QStringLiteral("  &Languages  "), AdvMainMenu1), "M_Language");
    M_Language->setFont(DesignedFont());
    AdvMainMenu1->addMenu(M_Language);
    // All six items share one exclusive group, and ConnectHandlers wires each one to
    // M_EnglishClick, which tells them apart by sender().
    LanguageGroup = new QActionGroup(M_Language);
    LanguageGroup->setExclusive(true);
    M_English = MakeLanguageItem(M_Language, LanguageGroup, "M_English", QStringLiteral("English"), 0);
    M_German = MakeLanguageItem(M_Language, LanguageGroup, "M_German", QStringLiteral("German"), 1);
    M_Spanish = MakeLanguageItem(M_Language, LanguageGroup, "M_Spanish", QStringLiteral("Spanish"), 2);
    M_French = MakeLanguageItem(M_Language, LanguageGroup, "M_French", QStringLiteral("French"), 3);
    M_Italian = MakeLanguageItem(M_Language, LanguageGroup, "M_Italian", QStringLiteral("Italian"), 4);
    M_Dutch = MakeLanguageItem(M_Language, LanguageGroup, "M_Dutch", QStringLiteral("Dutch"), 5);
    M_English->setChecked(true);
}

void TFrmVellumor::CreateTopBar() {
    RzPanel1 = Named(new QWidget(centralWidget()), "RzPanel1");
    RzPanel1->setFixedHeight(75);
    Image1 = Named(new TPictureBox(QStringLiteral(":/icons/topbar.svg"), RzPanel1), "Image1");
    Image1->FillParent();

    BtnOpen = MakeBarButton(RzPanel1, "BtnOpen", QStringLiteral("&Open"), QIcon(QStringLiteral(":/icons/open.svg")));
    QIcon saveIcon(QStringLiteral(":/icons/saveas.svg"));
    saveIcon.addFile(QStringLiteral(":/icons/saveas_disabled.svg"), QSize(), QIcon::Disabled);
    BtnSaveAs = MakeBarButton(RzPanel1, "BtnSaveAs", QStringLiteral("&Save As"), saveIcon);
    // Stays disabled until LoadPicture enables it after a successful read and build.
    BtnSaveAs->setEnabled(false);
    BtnNewVer = MakeBarButton(RzPanel1, "BtnNewVer", QStringLiteral("Help"), QIcon(QStringLiteral(":/icons/help.svg")));

    // BtnOpen at x 5, BtnSaveAs at x 107, both at y 10; Help keeps its distance to the right edge.
    auto* bar = new QHBoxLayout(RzPanel1);
    // The 5-pixel left margin plus BtnOpen's 99-pixel width plus 3 pixels of spacing puts
    // BtnSaveAs at x 107. The stretch then pushes Help to 6 pixels from the right edge.
    bar->setContentsMargins(5, 10, 6, 0);
    bar->setSpacing(3);
    bar->addWidget(BtnOpen, 0, Qt::AlignTop);
    bar->addWidget(BtnSaveAs, 0, Qt::AlignTop);
    bar->addStretch(1);
    bar->addWidget(BtnNewVer, 0, Qt::AlignTop);
}

void TFrmVellumor::CreatePictureFrame() {
    RzPanel4 = Named(new QFrame(RzPanel2), "RzPanel4");
    RzPanel4->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(RzPanel4);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // display_ is created in the constructor's initializer list before CreateControls runs, so
    // this pointer is already valid. BuildNewDocument later switches the widget to each new
    // document, and the destructor detaches it.
    ImageEnDis = Named(new TImageEnViewWidget(RzPanel4), "ImageEnDis");
    ImageEnDis->SetDocument(display_.get());
    column->addWidget(ImageEnDis, 1);

    // The panel is a child of the view but is in no layout, so it floats over the picture. It
    // stays hidden until ShowProgress centres it within RzPanel4 and raises it.
    PanelProgress = Named(new QFrame(ImageEnDis), "PanelProgress");
    PanelProgress->setAttribute(Qt::WA_StyledBackground);
    PanelProgress->setFixedSize(250, 7);
    ProgressBarPreview = Named(new QProgressBar(PanelProgress), "ProgressBarPreview");
    ProgressBarPreview->setRange(0, 100);
    ProgressBarPreview->setValue(0);
    ProgressBarPreview->setTextVisible(false);
    ProgressBarPreview->setGeometry(0, 0, 250, 7);
    PanelProgress->hide();

    // Margins of 2 + 32 + 2 give the 36-pixel height. The stretches on both sides keep the
    // 131-pixel button strip centred however wide the frame becomes.
    RzPanel5 = Named(new QWidget(RzPanel4), "RzPanel5");
    RzPanel5->setFixedHeight(36);
    column->addWidget(RzPanel5);
    auto* centring = new QHBoxLayout(RzPanel5);
    centring->setContentsMargins(0, 2, 0, 2);
    RzPanel6 = Named(new QWidget(RzPanel5), "RzPanel6");
    RzPanel6->setFixedSize(131, 32);
    centring->addStretch(1);
    centring->addWidget(RzPanel6);
    centring->addStretch(1);

    BtnFit = MakeZoomButton(RzPanel6, "BtnFit", QStringLiteral("Fit"), QStringLiteral(":/icons/zoom_fit.svg"), 8);
    BtnReal = MakeZoomButton(RzPanel6, "BtnReal", QStringLiteral("Real size"), QStringLiteral(":/icons/zoom_real.svg"), 38);
    // The names read the other way from the hints; the hints say what the buttons do.
    BtnZoomOut = MakeZoomButton(RzPanel6, "BtnZoomOut", QStringLiteral("Zoom in"), QStringLiteral(":/icons/zoom_in.svg"), 68);
    BtnZoomIn = MakeZoomButton(RzPanel6, "BtnZoomIn", QStringLiteral("Zoom out"), QStringLiteral(":/icons/zoom_out.svg"), 98);
}

void TFrmVellumor::CreateSettingsPages() {
    RzPageControl1 = Named(new QTabWidget(RzPanel2), "RzPageControl1");
    RzPageControl1->setFixedWidth(250);
    RzPageControl1->setDocumentMode(false);
    // The sheets are created without a parent; addTab reparents them into the tab widget.
    TabSheet1 = Named(new TTabSheet, "TabSheet1");
    TabSheet2 = Named(new TTabSheet, "TabSheet2");
    RzPageControl1->addTab(TabSheet1, QStringLiteral("Standard"));
    RzPageControl1->addTab(TabSheet2, QStringLiteral("Additional"));
    RzPageControl1->setCurrentWidget(TabSheet1);
    CreateStandardPage();
    CreateAdditionalPage();
}

void TFrmVellumor::CreateStandardPage() {
    QVBoxLayout* column = MakePagePanel(TabSheet1, RzPanel3, "RzPanel3");

    // Group heights 111, 63, 89 and 60 stack top to bottom in the column, and the stretch added at
    // the end keeps them at the top.
    RzGroupBox1 = MakeGroup(RzPanel3, column, "RzGroupBox1", 111);
    Label6 = MakeTitle(RzGroupBox1, "Label6", QStringLiteral("Postion"));
    BtnLeft = Named(new TSideButton(QStringLiteral("left"), RzGroupBox1), "BtnLeft");
    BtnTop = Named(new TSideButton(QStringLiteral("top"), RzGroupBox1), "BtnTop");
    BtnRight = Named(new TSideButton(QStringLiteral("right"), RzGroupBox1), "BtnRight");
    BtnBottom = Named(new TSideButton(QStringLiteral("bottom"), RzGroupBox1), "BtnBottom");
    BtnLeft->setGeometry(14, 50, 33, 23);
    BtnTop->setGeometry(47, 24, 33, 23);
    BtnRight->setGeometry(78, 50, 33, 23);
    BtnBottom->setGeometry(47, 75, 33, 23);
    // The group is exclusive, so exactly one side stays down. Button ids and Tags both run 1 to 4
    // in the order Left, Top, Right, Bottom. With Bottom checked below, GetReflectionSide starts
    // out returning 4.
    SideGroup = new QButtonGroup(this);
    SideGroup->setExclusive(true);
    int tag = 1;
    for (TSideButton* button : {BtnLeft, BtnTop, BtnRight, BtnBottom}) {
        button->setProperty("Tag", tag);
        SideGroup->addButton(button, tag);
        ++tag;
    }
    BtnLeft->setToolTip(QStringLiteral("Left"));
    BtnTop->setToolTip(QStringLiteral("Top"));
    BtnRight->setToolTip(QStringLiteral("Right"));
    BtnBottom->setToolTip(QStringLiteral("Bottom"));
    BtnBottom->setChecked(true);
    // The picture icon sits in the middle of the cross the four side buttons form.
    Image2 = Named(new TPictureBox(QStringLiteral(":/icons/picture.svg"), RzGroupBox1), "Image2");
    Image2->setGeometry(52, 53, 23, 17);
    Label8 = MakeRightLabel(RzGroupBox1, "Label8", QStringLiteral("Space"), 164, 55);
    // The −500..500 range allows negative spacing. This spin box alone has its own handler,
    // SpinEditSpcChange.
    SpinEditSpc = MakeSpin(RzGroupBox1, "SpinEditSpc", 168, 51, 53, -500, 500, 0);

    RzGroupBox2 = MakeGroup(RzPanel3, column, "RzGroupBox2", 63);
    Label7 = MakeTitle(RzGroupBox2, "Label7", QStringLiteral("Size"));
    TrackBarSize = MakeSlider(RzGroupBox2, "TrackBarSize", 10, 28);
    // The label starts at x 196, just right of the slider's end at x 191.
    Label9 = MakeLabel(RzGroupBox2, "Label9", QStringLiteral("100%"), 196, 33);

    RzGroupBox4 = MakeGroup(RzPanel3, column, "RzGroupBox4", 89);
    Label10 = MakeTitle(RzGroupBox4, "Label10", QStringLiteral("Transparency"));
    TrackBarTranBegin = MakeSlider(RzGroupBox4, "TrackBarTranBegin", 10, 28);
    Label1 = MakeLabel(RzGroupBox4, "Label1", QStringLiteral("0%"), 196, 34);
    TrackBarTranEnd = MakeSlider(RzGroupBox4, "TrackBarTranEnd", 10, 54);
    Label2 = MakeLabel(RzGroupBox4, "Label2", QStringLiteral("100%"), 196, 59);

    RzGroupBox5 = MakeGroup(RzPanel3, column, "RzGroupBox5", 60);
    Label12 = MakeTitle(RzGroupBox5, "Label12", QStringLiteral("Color"));
    RadioButtonColor = Named(new QRadioButton(QStringLiteral("Colorful"), RzGroupBox5), "RadioButtonColor");
    RadioButtonColor->move(16, 32);
    RadioButtonColor->adjustSize();
    RadioButtonH = Named(new QRadioButton(QStringLiteral("Gray"), RzGroupBox5), "RadioButtonH");
    RadioButtonH->move(84, 32);
    RadioButtonH->adjustSize();
    // Reached only through the settings file.
    RadioButtonBW = Named(new QRadioButton(QStringLiteral("Black && White"), RzGroupBox5), "RadioButtonBW");
    RadioButtonBW->move(144, 32);
    RadioButtonBW->adjustSize();
    RadioButtonBW->setVisible(false);
    // Radio buttons that share a parent are exclusive by default, so the three in RzGroupBox5 need
    // no button group. Colorful corresponds to GetColorMode's 0.
    RadioButtonColor->setChecked(true);

    // Each label was fitted to its starting text and does not resize on later text changes, so a
    // 30-pixel floor keeps room for longer percentages.
    for (QLabel* label : {Label9, Label1, Label2}) label->setMinimumWidth(30);
    column->addStretch(1);
}

void TFrmVellumor::CreateAdditionalPage() {
    QVBoxLayout* column = MakePagePanel(TabSheet2, RzPanel7, "RzPanel7");

    RzGroupBox6 = MakeGroup(RzPanel7, column, "RzGroupBox6", 89);
    Label14 = MakeTitle(RzGroupBox6, "Label14", QStringLiteral("Alpha Channel"));
    CheckBoxRemoveAlpa = Named(new QCheckBox(QStringLiteral("Remove Alpha Channel"), RzGroupBox6), "CheckBoxRemoveAlpa");
    CheckBoxRemoveAlpa->setGeometry(21, 30, 204, 17);
    PanelBkColor = Named(new TColorSwatch(RzGroupBox6), "PanelBkColor");
    PanelBkColor->setGeometry(21, 56, 41, 17);
    // White is the starting background fill colour shown in the swatch.
    PanelBkColor->SetColor(clWhite);
    Label11 = MakeLabel(RzGroupBox6, "Label11", QStringLiteral("Background fill color"), 68, 58);

    RzGroupBox3 = MakeGroup(RzPanel7, column, "RzGroupBox3", 138);
    CheckBoxWave = Named(new QCheckBox(QStringLiteral("Wave"), RzGroupBox3), "CheckBoxWave");
    // Styled like a MakeTitle label, with the property set before adjustSize for the same reason.
    // The checkbox doubles as the group's title and its on/off switch.
    CheckBoxWave->setProperty("title", true);
    CheckBoxWave->setFont(TitleFont());
    CheckBoxWave->move(5, -1);
    CheckBoxWave->adjustSize();
    // Labels end at x 100 and the spin boxes start at x 104. The rows are 26 pixels apart (y 33,
    // 59, 85).
    Label3 = MakeRightLabel(RzGroupBox3, "Label3", QStringLiteral("Amplitude"), 100, 37);
    SpinEditZF = MakeSpin(RzGroupBox3, "SpinEditZF", 104, 33, 45, 0, 100, 10);
    Label4 = MakeRightLabel(RzGroupBox3, "Label4", QStringLiteral("Wave Length"), 100, 63);
    SpinEditBC = MakeSpin(RzGroupBox3, "SpinEditBC", 104, 59, 45, 0, 100, 30);
    Label5 = MakeRightLabel(RzGroupBox3, "Label5", QStringLiteral("Phase"), 100, 89);
    SpinEditXW = MakeSpin(RzGroupBox3, "SpinEditXW", 104, 85, 45, 0, 359, 0);
    column->addStretch(1);
}

// Most reflection controls share TrackBarTranBeginChange, and all four side buttons share
// BtnLeftClick. Only SpinEditSpc, CheckBoxRemoveAlpa and PanelBkColor have handlers of their own.
void TFrmVellumor::ConnectHandlers() {
    // aboutToShow runs M_FilesClick each time the menu opens, so Save As is enabled or disabled
    // from imageLoaded_ just before the menu is seen.
    connect(M_Files, &QMenu::aboutToShow, this, &TFrmVellumor::M_FilesClick);
    connect(M_Open, &QAction::triggered, this, &TFrmVellumor::M_OpenClick);
    connect(M_SaveAs, &QAction::triggered, this, &TFrmVellumor::M_SaveAsClick);
    connect(M_Close, &QAction::triggered, this, &TFrmVellumor::M_CloseClick);
    for (QAction* item : LanguageGroup->actions()) connect(item, &QAction::triggered, this, &TFrmVellumor::M_EnglishClick);

    // The top-bar buttons reuse the menu's slots, so opening and saving behave the same from
    // either place.
    connect(BtnOpen, &QToolButton::clicked, this, &TFrmVellumor::M_OpenClick);
    connect(BtnSaveAs, &QToolButton::clicked, this, &TFrmVellumor::M_SaveAsClick);
    connect(BtnNewVer, &QToolButton::clicked, this, &TFrmVellumor::BtnNewVerClick);

    connect(BtnFit, &QToolButton::clicked, this, &TFrmVellumor::BtnFitClick);
    connect(BtnReal, &QToolButton::clicked, this, &TFrmVellumor::BtnRealClick);
    connect(BtnZoomOut, &QToolButton::clicked, this, &TFrmVellumor::BtnZoomOutClick);
    connect(BtnZoomIn, &QToolButton::clicked, this, &TFrmVellumor::BtnZoomInClick);

    for (TSideButton* button : {BtnLeft, BtnTop, BtnRight, BtnBottom})
        connect(button, &QAbstractButton::clicked, this, &TFrmVellumor::BtnLeftClick);
    for (QSlider* slider : {TrackBarSize, TrackBarTranBegin, TrackBarTranEnd})
        connect(slider, &QSlider::valueChanged, this, &TFrmVellumor::TrackBarTranBeginChange);
    for (TRzSpinEdit* spin : {SpinEditZF, SpinEditBC, SpinEditXW})
        connect(spin, &QSpinBox::valueChanged, this, &TFrmVellumor::TrackBarTranBeginChange);
    for (QRadioButton* radio : {RadioButtonColor, RadioButtonH, RadioButtonBW}) {
        // One change of selection toggles two buttons; the handler runs for the one selected.
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) TrackBarTranBeginChange();
        });
    }
    // Both checking and unchecking Wave call the handler.
    connect(CheckBoxWave, &QCheckBox::toggled, this, &TFrmVellumor::TrackBarTranBeginChange);
    connect(SpinEditSpc, &QSpinBox::valueChanged, this, &TFrmVellumor::SpinEditSpcChange);
    connect(CheckBoxRemoveAlpa, &QCheckBox::toggled, this, &TFrmVellumor::CheckBoxRemoveAlpaClick);
    connect(PanelBkColor, &TColorSwatch::Clicked, this, &TFrmVellumor::PanelBkColorClick);
}

}  // namespace vellumor
