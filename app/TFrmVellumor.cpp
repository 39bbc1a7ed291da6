#include "app/TFrmVellumor.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "app/AppFolder.h"
#include "app/ImageEnViewWidget.h"
#include "i18n/MessageTexts.h"
#include "app/SettingsFile.h"
#include "app/SideButton.h"
#include "app/VellumorApplication.h"
#include "app/ViewZoom.h"
#include "i18n/LanguageSelection.h"
#include "platform/qt/OpenDocument.h"

// Resources live in a static library; nothing would pull them in without this.
static void InitVellumorResources() { Q_INIT_RESOURCE(vellumor); }

namespace vellumor {

namespace {

const QString kApplicationTitle = QStringLiteral("Vellumor Image 2.5.2.0 Free version");
constexpr QSize kDesignedOuterSize(800, 530);
constexpr QSize kDesignedMinimumOuterSize(600, 460);

}  // namespace

TFrmVellumor::TFrmVellumor(QWidget* parent) : QMainWindow(parent), display_(std::make_unique<TImageEnView>()) {
    InitVellumorResources();
    CreateControls();
    resize(kDesignedOuterSize);
    setMinimumSize(kDesignedMinimumOuterSize);
    try {
        FormCreate();
    } catch (const std::exception& error) {
        ShowErrorReport(error);
    }
}

TFrmVellumor::~TFrmVellumor() {
    try {
        FormDestroy();
    } catch (const std::exception& error) {
        ShowErrorReport(error);
    }
    if (hookInstalled_) qApp->removeEventFilter(this);
    // The widget outlives this body; it must stop listening before the document goes.
    ImageEnDis->SetDocument(nullptr);
}

void TFrmVellumor::FormCreate() {
    // 1. Title.
    SetApplicationTitle(kApplicationTitle);
    setWindowTitle(ApplicationTitle());
    // 2. Message texts.
    SetDefaultMessageTexts();
    // 3. The executable's folder.
    ComputeAppFolder();
    // 4. The hidden picture holder.
    sourceImage_ = std::make_unique<TImageEnView>();
    // 5. A blank picture area.
    display_->Background = clBtnFace;
    display_->BlankImage();
    // 6. Nothing loaded yet.
    imageLoaded_ = false;
    reflectionLayer_ = -1;
    // 7 to 9. Settings file, then the interface language.
    LoadSettingsAndLanguage();
    // 10. The picture area takes dropped files.
    ImageEnDis->viewport()->setAcceptDrops(true);
    // 11. The hook that opens them.
    qApp->installEventFilter(this);
    hookInstalled_ = true;
}

void TFrmVellumor::FormDestroy() {
    sourceImage_.reset();
    SaveSettingsFile();
}

TLanguageEnvironment TFrmVellumor::LanguageEnvironment() {
    TLanguageEnvironment env;
    env.appFolder = AppFolder();
    env.applicationTitle = ApplicationTitle();
    env.setMessageTexts = [](const TMessageTexts& texts) { MessageTexts() = texts; };
    return env;
}

void TFrmVellumor::LoadSettingsAndLanguage() {
    // While nothing is loaded, controls set from the file only refresh the percentage labels.
    LoadSettings(*this, AppFolder());
    ApplyStartupLanguage(*this, LanguageEnvironment());
}

void TFrmVellumor::SaveSettingsFile() { SaveSettings(*this, AppFolder()); }

int TFrmVellumor::Tag() const { return property("Tag").toInt(); }
void TFrmVellumor::SetTag(int tag) { setProperty("Tag", tag); }

QString TFrmVellumor::GuideAddress() { return AppFolder() + QStringLiteral("guide/index.html"); }

void TFrmVellumor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!outerSizeMatched_ && !event->spontaneous()) {
        outerSizeMatched_ = true;
        // The frame is known only once the window is on screen.
        QTimer::singleShot(0, this, [this] { MatchDesignedOuterSize(); });
    }
}

void TFrmVellumor::MatchDesignedOuterSize() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize extra(frame.left() + frame.right(), frame.top() + frame.bottom());
    setMinimumSize(kDesignedMinimumOuterSize - extra);
    resize(kDesignedOuterSize - extra);
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kDesignedOuterSize.width() / 2, kDesignedOuterSize.height() / 2));
    }
}

// ---- File menu and top bar ----

void TFrmVellumor::M_FilesClick() { M_SaveAs->setEnabled(imageLoaded_); }

// M_SaveAsClick: TFrmVellumorSave.cpp.

void TFrmVellumor::M_CloseClick() { close(); }

void TFrmVellumor::M_EnglishClick() { vellumor::M_EnglishClick(*this, sender(), LanguageEnvironment()); }

void TFrmVellumor::BtnNewVerClick() { OpenDocument(GuideAddress()); }

// ---- Zoom bar ----

void TFrmVellumor::BtnFitClick() {
    if (!CanActOnPicture()) return;
    FitOrActualSize(*ImageEnDis);
}

void TFrmVellumor::BtnRealClick() {
    if (!CanActOnPicture()) return;
    ImageEnDis->SetZoom(100.0);
}

void TFrmVellumor::BtnZoomOutClick() {
    if (!CanActOnPicture()) return;
    ImageEnDis->SetZoom(ImageEnDis->Zoom() * kZoomInFactor);
}

void TFrmVellumor::BtnZoomInClick() {
    if (!CanActOnPicture()) return;
    ImageEnDis->SetZoom(ImageEnDis->Zoom() * kZoomOutFactor);
}

}  // namespace vellumor
