#pragma once
// Shared pieces of the window tests: dialogs answered by the test, small pictures written on the
// fly, and a fixture that owns one main window.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/DialogService.h"
#include "app/TFrmVellumor.h"
#include "imaging/TIEBitmap.h"

namespace vellumor::test {

struct TShownMessage {
    QString Text;
    QString Caption;
    int Flags = 0;
};

class TFakeDialogs final : public TDialogService {
public:
    int MessageBox(QWidget*, const QString& text, const QString& caption, int flags) override;
    std::optional<TOpenDialogResult> RunOpenDialog(QWidget*, const TOpenDialogRequest& request) override;
    std::optional<TSaveDialogResult> RunSaveDialog(QWidget*, const TSaveDialogRequest& request) override;
    std::optional<TColor> RunColorDialog(QWidget*, const QString& title, TColor initial) override;

    std::vector<TShownMessage> Messages;
    std::vector<TOpenDialogRequest> OpenRequests;
    std::deque<TOpenDialogResult> OpenAnswers;  // none left, or an empty name: cancelled
    std::vector<TColor> ColorRequests;
    std::deque<std::optional<TColor>> ColorAnswers;  // empty: cancelled
    std::function<void()> BeforeColorDialog;         // may throw
    int SaveDialogRuns = 0;
    std::vector<TSaveDialogRequest> SaveRequests;
    std::deque<TSaveDialogResult> SaveAnswers;  // none left, or an empty name: cancelled
    // Runs while the save dialog is up, before it answers (to press its options button, say).
    std::function<void(const TSaveDialogRequest&)> DuringSaveDialog;
    std::deque<int> MessageAnswers;  // none left: OK
};

// Installs a fresh fake as the dialog service; it lives until the next one is installed.
TFakeDialogs& InstallFakeDialogs();

// A picture whose pixel (x, y) is red x * 7 mod 256, green y * 5 mod 256, blue 128, written as PNG.
QString WriteTestPicture(const QString& path, int width, int height);
// A landscape with sky, sun and hills, for screenshots.
QString WriteScenePicture(const QString& path, int width, int height);

// The bytes of a bitmap's rows and of its alpha plane, for before/after comparisons.
std::vector<std::uint8_t> PixelBytes(const TIEBitmap& bitmap);
std::vector<std::uint8_t> AlphaBytes(const TIEBitmap& bitmap);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Answers the next open dialog with the file (and frame) and clicks "Open".
    void OpenThroughDialog(const QString& fileName, int frame = 0);
    // Drops the files on a widget as the file manager would, then lets the queued read run.
    void DropFiles(QWidget* target, const QStringList& fileNames);
    QString TempPath(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    TFakeDialogs* dialogs_ = nullptr;
    std::unique_ptr<TFrmVellumor> form_;
};

}  // namespace vellumor::test
