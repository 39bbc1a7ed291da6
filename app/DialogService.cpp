/*
 * Holds the process-wide dialog service, created on first use as the Qt implementation and
 * replaceable through SetDialogService, and implements it with Qt: message boxes built from the
 * classic flag values, the open and save file dialogs filled from a request struct, and the colour
 * dialog. Each Run method returns nothing when the dialog is cancelled or no file is chosen.
 */
#include "app/DialogService.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/OpenPictureDialog.h"
#include "app/SaveImageDialog.h"

namespace vellumor {

namespace {

std::unique_ptr<TDialogService>& Current() {
    static std::unique_ptr<TDialogService> service;
    return service;
}

// The icon lives in the high nibble; e.g. kMbOkCancel | kMbIconWarning is 49, and 49 & 0xF0 is 48,
// giving Warning. Any other value shows no icon.
QMessageBox::Icon IconFor(int flags) {
    switch (flags & 0xF0) {
        case kMbIconError: return QMessageBox::Critical;
        case kMbIconQuestion: return QMessageBox::Question;
        case kMbIconWarning: return QMessageBox::Warning;
        case kMbIconInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

TDialogService& Dialogs() {
    // Creating on demand also means that after SetDialogService(nullptr) the next call gets a
    // fresh Qt service.
    if (!Current()) Current() = std::make_unique<TQtDialogService>();
    return *Current();
}

void SetDialogService(std::unique_ptr<TDialogService> service) { Current() = std::move(service); }

QStringList NameFiltersFromFilter(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // Parts come in description and pattern pairs, and a trailing unpaired part is skipped; e.g.
    // "PNG (*.png)|*.png;*.apng" gives "PNG (*.png *.apng)", the description's own parenthesis
    // replaced by the real pattern list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString description = parts[i];
        // Qt reads the patterns from the parentheses; give it the real list there.
        const qsizetype open = description.lastIndexOf(u'(');
        if (open >= 0) description = description.left(open).trimmed();
        result << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return result;
}

int TQtDialogService::MessageBox(QWidget* parent, const QString& text, const QString& caption, int flags) {
    QMessageBox box(IconFor(flags), caption, text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    // Only the low nibble picks buttons; any value but kMbOkCancel shows OK alone.
    if ((flags & 0x0F) == kMbOkCancel) box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(ok);
    box.exec();
    // Any way of closing other than pressing OK, such as Cancel, Escape or the title bar, reports
    // kIdCancel.
    return box.clickedButton() == ok ? kIdOk : kIdCancel;
}

std::optional<TOpenDialogResult> TQtDialogService::RunOpenDialog(QWidget* parent, const TOpenDialogRequest& request) {
    TOpenPictureDialog dialog(parent);
    if (!request.Title.isEmpty()) dialog.setWindowTitle(request.Title);
    if (!request.InitialDir.isEmpty()) dialog.setDirectory(request.InitialDir);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return TOpenDialogResult{files.front(), dialog.SelectedFrame()};
}

std::optional<TSaveDialogResult> TQtDialogService::RunSaveDialog(QWidget* parent, const TSaveDialogRequest& request) {
    TSaveImageDialog dialog(request.Title, request.Filter, parent);
    if (!request.InitialDir.isEmpty()) dialog.setDirectory(request.InitialDir);
    dialog.SetFilterIndex(request.FilterIndex);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    dialog.SetWriterParams(request.WriterParams);
    dialog.SetPreview(request.Preview);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return TSaveDialogResult{dialog.selectedFiles().front(), dialog.FilterIndex()};
}

std::optional<TColor> TQtDialogService::RunColorDialog(QWidget* parent, const QString& title, TColor initial) {
    const RGB start = SplitColor(initial);
    const QColor chosen = QColorDialog::getColor(QColor(start.r, start.g, start.b), parent, title);
    if (!chosen.isValid()) return std::nullopt;
    return MakeColor(std::uint8_t(chosen.red()), std::uint8_t(chosen.green()), std::uint8_t(chosen.blue()));
}

}  // namespace vellumor
