#pragma once
// Every dialog the window shows goes through this one interface, so the window tests can answer
// message boxes and the open, save and colour dialogs without a person.
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QString>

#include "export/TIOParams.h"
#include "imaging/Color.h"

class QWidget;

namespace vellumor {

// Message box flags and results, with the classic values the handlers are written against.
enum TMessageBoxFlags : int {
    kMbOk = 0,
    kMbOkCancel = 1,
    kMbIconError = 16,
    kMbIconQuestion = 32,
    kMbIconWarning = 48,
    kMbIconInformation = 64,
};
enum TMessageBoxResult : int { kIdOk = 1, kIdCancel = 2 };

struct TOpenDialogRequest {
    QString Title;
    QString InitialDir;  // empty: the desktop's default folder
};

struct TOpenDialogResult {
    QString FileName;
    int SelectedFrame = 0;  // frame picked in the preview of a multi-frame file
};

// The save dialog's preview: the picture a save as one file type writes, drawn to fit a size,
// and that picture's own size.
struct TSavePreviewPicture {
    QImage Picture;
    QSize SavedSize;
};
using TSavePreview = std::function<TSavePreviewPicture(int fileType, QSize bound)>;

struct TSaveDialogRequest {
    QString Title;
    QString InitialDir;
    // Entries "Description (*.a;*.b)|*.a;*.b|..." and the 1-based entry to preselect.
    QString Filter;
    int FilterIndex = 1;
    QString FileName;  // name held from an earlier use, if any
    // The writer options the dialog's options button edits in place (none: no options). The
    // caller puts them back when the dialog is cancelled.
    TIOParams* WriterParams = nullptr;
    TSavePreview Preview;  // none: no preview
};

struct TSaveDialogResult {
    QString FileName;
    int FilterIndex = 1;
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    // Returns kIdOk or kIdCancel.
    virtual int MessageBox(QWidget* parent, const QString& text, const QString& caption, int flags) = 0;
    virtual std::optional<TOpenDialogResult> RunOpenDialog(QWidget* parent, const TOpenDialogRequest& request) = 0;
    virtual std::optional<TSaveDialogResult> RunSaveDialog(QWidget* parent, const TSaveDialogRequest& request) = 0;
    virtual std::optional<TColor> RunColorDialog(QWidget* parent, const QString& title, TColor initial) = 0;
};

// The desktop's dialogs.
class TQtDialogService final : public TDialogService {
public:
    int MessageBox(QWidget* parent, const QString& text, const QString& caption, int flags) override;
    std::optional<TOpenDialogResult> RunOpenDialog(QWidget* parent, const TOpenDialogRequest& request) override;
    std::optional<TSaveDialogResult> RunSaveDialog(QWidget* parent, const TSaveDialogRequest& request) override;
    std::optional<TColor> RunColorDialog(QWidget* parent, const QString& title, TColor initial) override;
};

// The service in use (the desktop's until replaced).
TDialogService& Dialogs();
// Replaces it; null puts the desktop's back.
void SetDialogService(std::unique_ptr<TDialogService> service);

// "Description (*.a;*.b)|*.a;*.b|..." as Qt name filters ("Description (*.a *.b)").
QStringList NameFiltersFromFilter(const QString& filter);

}  // namespace vellumor
