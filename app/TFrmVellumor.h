#pragma once
// The main window. Its widgets carry the designed component names as objectName, so the settings
// and language code can find every control by name; the handlers keep the designed names too.
#include <functional>
#include <memory>

#include <QMainWindow>
#include <QString>

#include "reflection/Reflection.h"

class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QDropEvent;

namespace vellumor {

class TColorSwatch;
class TDialogSettings;
class TImageEnViewWidget;
class TPictureBox;
class TRzGroupBox;
class TRzSpinEdit;
class TSideButton;
class TTabSheet;
struct TLanguageEnvironment;

class TFrmVellumor : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmVellumor(QWidget* parent = nullptr);
    ~TFrmVellumor() override;

    // Window state.
    bool ImageLoaded() const { return imageLoaded_; }
    int ReflectionLayer() const { return reflectionLayer_; }
    QString LastOpenFolder() const { return lastOpenFolder_; }
    // True while a picture is read and rebuilt; picture handlers do nothing meanwhile.
    bool Busy() const { return busy_; }
    // The language setting, kept as the window's published "Tag".
    int Tag() const;
    void SetTag(int tag);

    TImageEnView& SourceImage() { return *sourceImage_; }
    TImageEnView& DisplayDocument() { return *display_; }

    // The Tag of the first side button that is down (Left, Top, Right, Bottom), 0 when none is.
    int GetReflectionSide() const;
    // 1 gray, else 2 black and white, else 0 colourful.
    int GetColorMode() const;
    // Every value of one full build, read from the controls now.
    ReflectionParams ReadReflectionParams() const;

    // The address the Help button opens: our guide page next to the executable.
    static QString GuideAddress();

    // Controls, by their designed names.
    QMenuBar* AdvMainMenu1 = nullptr;
    QMenu* M_Files = nullptr;
    QAction* M_Open = nullptr;
    QAction* M_SaveAs = nullptr;
    QAction* N4 = nullptr;
    QAction* M_Close = nullptr;
    QMenu* M_Language = nullptr;
    QActionGroup* LanguageGroup = nullptr;
    QAction* M_English = nullptr;
    QAction* M_German = nullptr;
    QAction* M_Spanish = nullptr;
    QAction* M_French = nullptr;
    QAction* M_Italian = nullptr;
    QAction* M_Dutch = nullptr;

    QWidget* RzPanel1 = nullptr;
    TPictureBox* Image1 = nullptr;
    QToolButton* BtnOpen = nullptr;
    QToolButton* BtnSaveAs = nullptr;
    QToolButton* BtnNewVer = nullptr;

    QStatusBar* RzStatusBar1 = nullptr;
    QLabel* RzStatusPane1 = nullptr;

    QWidget* RzPanel2 = nullptr;
    QWidget* RzPanel4 = nullptr;
    TImageEnViewWidget* ImageEnDis = nullptr;
    QWidget* PanelProgress = nullptr;
    QProgressBar* ProgressBarPreview = nullptr;
    QWidget* RzPanel5 = nullptr;
    QWidget* RzPanel6 = nullptr;
    QToolButton* BtnFit = nullptr;
    QToolButton* BtnReal = nullptr;
    QToolButton* BtnZoomOut = nullptr;
    QToolButton* BtnZoomIn = nullptr;
    QWidget* RzPanel8 = nullptr;

    QTabWidget* RzPageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    QWidget* RzPanel3 = nullptr;
    QWidget* RzPanel7 = nullptr;

    TRzGroupBox* RzGroupBox1 = nullptr;
    QLabel* Label6 = nullptr;
    TSideButton* BtnLeft = nullptr;
    TSideButton* BtnTop = nullptr;
    TSideButton* BtnRight = nullptr;
    TSideButton* BtnBottom = nullptr;
    QButtonGroup* SideGroup = nullptr;
    TPictureBox* Image2 = nullptr;
    QLabel* Label8 = nullptr;
    TRzSpinEdit* SpinEditSpc = nullptr;

    TRzGroupBox* RzGroupBox2 = nullptr;
    QLabel* Label7 = nullptr;
    QSlider* TrackBarSize = nullptr;
    QLabel* Label9 = nullptr;

    TRzGroupBox* RzGroupBox4 = nullptr;
    QLabel* Label10 = nullptr;
    QSlider* TrackBarTranBegin = nullptr;
    QLabel* Label1 = nullptr;
    QSlider* TrackBarTranEnd = nullptr;
    QLabel* Label2 = nullptr;

    TRzGroupBox* RzGroupBox5 = nullptr;
    QLabel* Label12 = nullptr;
    QRadioButton* RadioButtonColor = nullptr;
    QRadioButton* RadioButtonH = nullptr;
    QRadioButton* RadioButtonBW = nullptr;

    TRzGroupBox* RzGroupBox6 = nullptr;
    QLabel* Label14 = nullptr;
    QCheckBox* CheckBoxRemoveAlpa = nullptr;
    TColorSwatch* PanelBkColor = nullptr;
    QLabel* Label11 = nullptr;

    TRzGroupBox* RzGroupBox3 = nullptr;
    QCheckBox* CheckBoxWave = nullptr;
    QLabel* Label3 = nullptr;
    TRzSpinEdit* SpinEditZF = nullptr;
    QLabel* Label4 = nullptr;
    TRzSpinEdit* SpinEditBC = nullptr;
    QLabel* Label5 = nullptr;
    TRzSpinEdit* SpinEditXW = nullptr;

    TDialogSettings* OpenImageEnDialog1 = nullptr;
    TDialogSettings* SaveImageEnDialog1 = nullptr;
    TDialogSettings* ColorDialog1 = nullptr;

public slots:
    // File menu and top bar.
    void M_FilesClick();
    void M_OpenClick();
    void M_SaveAsClick();
    void M_CloseClick();
    void M_EnglishClick();
    void BtnNewVerClick();

    // Zoom bar.
    void BtnFitClick();
    void BtnRealClick();
    void BtnZoomOutClick();
    void BtnZoomInClick();

    // Reflection controls.
    void BtnLeftClick();
    void TrackBarTranBeginChange();
    void SpinEditSpcChange();
    void CheckBoxRemoveAlpaClick();
    void PanelBkColorClick();

    // Opening.
    void LoadPicture(const QString& fileName);
    void LoadProgress(int percent);
    void ShowProgress();
    void HideProgress();

protected:
    // The application-wide hook: takes drops on the picture area before they are dispatched.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void CreateTopBar();
    void CreatePictureFrame();
    void CreateSettingsPages();
    void CreateStandardPage();
    void CreateAdditionalPage();
    void ConnectHandlers();
    void MatchDesignedOuterSize();

    void FormCreate();
    void FormDestroy();
    // Start-up steps 7 to 9 and the settings write at shutdown (settings file and languages).
    void LoadSettingsAndLanguage();
    void SaveSettingsFile();
    static TLanguageEnvironment LanguageEnvironment();

    void AppMessageHook(QDropEvent* event);
    bool CanActOnPicture() const { return imageLoaded_ && !busy_; }
    bool BuildNewDocument(const QString& fileName);
    // Runs a rebuild of the display; a failure leaves the window inert (as after a failed read)
    // and goes on to the error report.
    void RunRebuild(const std::function<void()>& rebuild);
    void EnterStale();
    void UpdatePercentLabels();

    std::unique_ptr<TImageEnView> sourceImage_;
    std::unique_ptr<TImageEnView> display_;
    bool imageLoaded_ = false;
    int reflectionLayer_ = -1;
    QString lastOpenFolder_;
    bool busy_ = false;
    bool hookInstalled_ = false;
    bool outerSizeMatched_ = false;
};

// Layer handling around an opening.
// Removes every layer above layer 0 (top first) and clears layer 0 to the background.
void RemoveExtraLayers(TImageEnView& view);
// Appends a locked image layer, which becomes current; returns its index.
int AddReflectionLayer(TImageEnView& view);

}  // namespace vellumor
