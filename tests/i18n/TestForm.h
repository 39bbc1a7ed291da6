/*
 * Builds a window tree in its constructor: named buttons, labels, spin boxes, sliders, radio
 * buttons, tabs, menus, action groups and dialogs, all owned by the window through layouts or
 * parents. Tests reach these widgets by objectName through Get, which throws when the name is
 * absent. Checkable groups carry a Tag property and a designed start choice. TScratchFolder gives
 * a temporary directory, removed with the object, with helpers that write and read files by
 * relative name.
 */
#pragma once
// A small stand-in for the main window: the same objectNames, widget kinds, designed texts and
// start values, so language files and the settings file can be tried without the whole program.
#include <fstream>
#include <memory>
#include <string>

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include "i18n/PublishedProperties.h"

namespace vellumor::test {

// Set as the window title through fromLatin1, so it must stay Latin-1.
inline const char* kTitle = "Vellumor Image 2.5.2.0 Free version";

class TTestForm : public QMainWindow {
public:
    TTestForm() {
        setObjectName("FrmVellumor");
        setWindowTitle(QString::fromLatin1(kTitle));
        // The helpers below create widgets without parents. Adding them to a layout reparents them
        // to the layout's widget, so the window ends up owning them all.
        auto* central = new QWidget(this);
        setCentralWidget(central);
        auto* layout = new QVBoxLayout(central);

        // The first buttons carry captions and no hints; the next ones carry hints and no
        // captions.
        for (auto [name, caption] : {std::pair{"BtnOpen", "&Open"}, {"BtnSaveAs", "&Save As"}, {"BtnNewVer", "Help"}})
            layout->addWidget(Button(name, caption, ""));
        for (auto [name, hint] : {std::pair{"BtnFit", "Fit"}, {"BtnReal", "Real size"}, {"BtnZoomOut", "Zoom in"},
                                  {"BtnZoomIn", "Zoom out"}})
            layout->addWidget(Button(name, "", hint));

        auto* pages = new QTabWidget(central);
        pages->setObjectName("RzPageControl1");
        layout->addWidget(pages);
        auto* page1 = new QWidget;
        page1->setObjectName("TabSheet1");
        auto* page2 = new QWidget;
        page2->setObjectName("TabSheet2");
        pages->addTab(page1, "Standard");
        pages->addTab(page2, "Additional");
        auto* l1 = new QVBoxLayout(page1);
        auto* l2 = new QVBoxLayout(page2);

        l1->addWidget(Label("Label6", "Postion"));
        // The group is exclusive and its buttons carry Tag 1 to 4 in the order Left, Top, Right,
        // Bottom. Checking BtnBottom sets the start value.
        auto* sides = new QButtonGroup(this);
        int tag = 1;
        for (auto [name, hint] : {std::pair{"BtnLeft", "Left"}, {"BtnTop", "Top"}, {"BtnRight", "Right"},
                                  {"BtnBottom", "Bottom"}}) {
            QToolButton* b = Button(name, "", hint);
            b->setCheckable(true);
            b->setProperty("Tag", tag++);
            sides->addButton(b);
            l1->addWidget(b);
        }
        sides->setExclusive(true);
        // findChild searches recursively, so it finds buttons nested in the tab page.
        findChild<QToolButton*>("BtnBottom")->setChecked(true);
        l1->addWidget(Label("Label8", "Space"));
        l1->addWidget(Spin("SpinEditSpc", -500, 500, 0));
        l1->addWidget(Label("Label7", "Size"));
        l1->addWidget(Slider("TrackBarSize"));
        l1->addWidget(Label("Label9", "100%"));
        l1->addWidget(Label("Label10", "Transparency"));
        l1->addWidget(Slider("TrackBarTranBegin"));
        l1->addWidget(Label("Label1", "0%"));
        l1->addWidget(Slider("TrackBarTranEnd"));
        l1->addWidget(Label("Label2", "100%"));
        l1->addWidget(Label("Label12", "Color"));
        auto* colorBox = new QWidget;
        auto* colorLayout = new QVBoxLayout(colorBox);
        // Qt shows "&&" in a caption as a single "&".
        for (auto [name, caption] : {std::pair{"RadioButtonColor", "Colorful"}, {"RadioButtonH", "Gray"},
                                     {"RadioButtonBW", "Black && White"}}) {
            auto* r = new QRadioButton(caption);
            r->setObjectName(name);
            colorLayout->addWidget(r);
        }
        l1->addWidget(colorBox);
        findChild<QRadioButton*>("RadioButtonColor")->setChecked(true);
        // This radio button starts hidden.
        findChild<QRadioButton*>("RadioButtonBW")->setVisible(false);

        l2->addWidget(Label("Label14", "Alpha Channel"));
        l2->addWidget(Check("CheckBoxRemoveAlpa", "Remove Alpha Channel"));
        auto* swatch = new QFrame;
        swatch->setObjectName("PanelBkColor");
        SetIntegerProperty(*swatch, "Color", 16777215);
        l2->addWidget(swatch);
        l2->addWidget(Label("Label11", "Background fill color"));
        l2->addWidget(Check("CheckBoxWave", "Wave"));
        l2->addWidget(Label("Label3", "Amplitude"));
        l2->addWidget(Spin("SpinEditZF", 0, 100, 10));
        l2->addWidget(Label("Label4", "Wave Length"));
        l2->addWidget(Spin("SpinEditBC", 0, 100, 30));
        l2->addWidget(Label("Label5", "Phase"));
        l2->addWidget(Spin("SpinEditXW", 0, 359, 0));

        auto* status = new QLabel(central);
        status->setObjectName("RzStatusPane1");
        layout->addWidget(status);

        // The menu titles keep their padding spaces and "&" mnemonics as designed.
        QMenu* files = menuBar()->addMenu("  &File  ");
        files->setObjectName("M_Files");
        for (auto [name, caption] : {std::pair{"M_Open", "&Open..."}, {"M_SaveAs", "&Save As..."}}) {
            QAction* a = files->addAction(caption);
            a->setObjectName(name);
        }
        // The separator is an action too, so it gets a name to be found by.
        files->addSeparator()->setObjectName("N4");
        files->addAction("E&xit")->setObjectName("M_Close");
        QMenu* languages = menuBar()->addMenu("  &Languages  ");
        languages->setObjectName("M_Language");
        auto* group = new QActionGroup(this);
        group->setExclusive(true);
        // Tag restarts at 0, so the languages are numbered 0 to 5 in the listed order, and English
        // starts checked.
        tag = 0;
        for (const char* name : {"English", "German", "Spanish", "French", "Italian", "Dutch"}) {
            QAction* a = languages->addAction(name);
            a->setObjectName(QStringLiteral("M_") + name);
            a->setCheckable(true);
            a->setProperty("Tag", tag++);
            group->addAction(a);
        }
        findChild<QAction*>("M_English")->setChecked(true);

        // Both dialogs get children with the same names (InfoPanel, PicturePanel, PreviewCheck),
        // so Get on the form cannot tell them apart. Look those children up from their dialog
        // instead.
        for (auto [name, title] : {std::pair{"OpenImageEnDialog1", "打开图片"}, {"SaveImageEnDialog1", "另存为"}}) {
            auto* dialog = new QDialog(this);
            dialog->setObjectName(name);
            dialog->setWindowTitle(QString::fromUtf8(title));
            for (const char* part : {"InfoPanel", "PicturePanel"}) (new QFrame(dialog))->setObjectName(part);
            (new QCheckBox("Preview", dialog))->setObjectName("PreviewCheck");
        }
        (new QDialog(this))->setObjectName("ColorDialog1");
    }

    // Finds a child of type T by objectName anywhere below the window. It throws runtime_error
    // naming the missing object, so a test fails with a message instead of using a null pointer.
    template <class T>
    T* Get(const char* name) {
        T* w = findChild<T*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("test form has no ") + name);
        return w;
    }

private:
    // Empty caption or hint strings leave the text or tool tip empty.
    static QToolButton* Button(const char* name, const char* caption, const char* hint) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        return b;
    }
    static QLabel* Label(const char* name, const char* caption) {
        auto* l = new QLabel(caption);
        l->setObjectName(name);
        return l;
    }
    // The range is set before the value because QSpinBox clamps setValue to the current range, and
    // -500 lies outside the default one.
    static QSpinBox* Spin(const char* name, int min, int max, int value) {
        auto* s = new QSpinBox;
        s->setObjectName(name);
        s->setRange(min, max);
        s->setValue(value);
        return s;
    }
    // The range is 0..100 and the value stays at its default.
    static QSlider* Slider(const char* name) {
        auto* s = new QSlider(Qt::Horizontal);
        s->setObjectName(name);
        s->setRange(0, 100);
        return s;
    }
    static QCheckBox* Check(const char* name, const char* caption) {
        auto* c = new QCheckBox(caption);
        c->setObjectName(name);
        return c;
    }
};

// A scratch folder standing in for the executable's folder; its path ends in "/".
class TScratchFolder {
public:
    // Path ends in "/", while File joins the name itself.
    QString Path() const { return dir_.path() + "/"; }
    std::string File(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }
    // The name may contain subfolders, so the parent directory is created first. The file is
    // written in binary mode and any earlier content is replaced.
    void Write(const char* name, const std::string& bytes) const {
        QDir(dir_.path()).mkpath(QFileInfo(QString::fromStdString(File(name))).path());
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    // Reads the whole file in binary mode; if it cannot be opened, no characters are read and the
    // result is empty.
    std::string Read(const char* name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    // QTemporaryDir removes the directory and its contents when it is destroyed.
    QTemporaryDir dir_;
};

}  // namespace vellumor::test
