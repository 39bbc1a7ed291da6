/*
 * Extends Qt's widget-based file dialog with the window's type list, a preview column and a
 * writer-options button. A change of entry goes through EntryChanged, which sets Qt's default
 * suffix and then calls Refresh; typing a name calls Refresh directly. Refresh finds the chosen
 * type and resets the options button. It asks the preview source for a new picture only when that
 * type differs from the one last shown.
 */
#include "app/SaveImageDialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DialogService.h"
#include "app/PreviewPanel.h"
#include "app/SaveDialogRules.h"
#include "app/SaveOptionsDialog.h"
#include "export/FileTypes.h"

namespace vellumor {

namespace {


// The entry's type is its position in the list (1-based), as the type codes are laid out.
int EntryFileType(int index) { return index >= 1 && index <= int(SaveDialogFilters().size()) ? index : iftUnknown; }

}  // namespace

TSaveImageDialog::TSaveImageDialog(const QString& title, const QString& filter, QWidget* parent)
    : QFileDialog(parent, title) {
    setObjectName(QStringLiteral("SaveImageDialog"));
    // The preview and the options button live beside the desktop's own file list.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, false);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    filters_ = NameFiltersFromFilter(filter);
    setNameFilters(filters_);
    nameEdit_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));

    // The panel and the button must exist before the EntryChanged call below, because Refresh uses
    // preview_, info_ and options_ without checking them.
    const TPreviewPanel panel = AddPreviewPanel(*this);
    preview_ = panel.Picture;
    info_ = panel.Info;
    options_ = new QPushButton(tr("Options..."), panel.Panel);
    options_->setObjectName(QStringLiteral("OptionsButton"));
    options_->setAutoDefault(false);
    panel.Column->addWidget(options_);
    panel.Column->addStretch(1);

    connect(options_, &QPushButton::clicked, this, &TSaveImageDialog::EditOptions);
    connect(this, &QFileDialog::filterSelected, this, [this] { EntryChanged(); });
    if (nameEdit_) connect(nameEdit_, &QLineEdit::textChanged, this, [this] { Refresh(); });
    EntryChanged();
}

// indexOf gives -1 when no listed filter is selected, so this returns 0 in that case.
int TSaveImageDialog::FilterIndex() const { return int(filters_.indexOf(selectedNameFilter())) + 1; }

void TSaveImageDialog::SetFilterIndex(int index) {
    if (index < 1 || index > filters_.size()) return;
    selectNameFilter(filters_[index - 1]);
    EntryChanged();
}

void TSaveImageDialog::SetWriterParams(TIOParams* params) {
    params_ = params;
    Refresh();
}

void TSaveImageDialog::SetPreview(TSavePreview preview) {
    previewSource_ = std::move(preview);
    // Forgets the shown type, so Refresh draws from the new source even when the type is
    // unchanged.
    shownType_ = -1;
    Refresh();
}

int TSaveImageDialog::ChosenFileType() const {
    const QString typed = nameEdit_ ? nameEdit_->text() : QString();
    const int byName = FileTypeFromExtension(QFile::encodeName(typed).toStdString());
    // A typed "a.png" counts as PNG even while the JPEG entry is selected. An extension outside
    // the type range leaves the choice to the entry.
    if (byName >= iftTIFF && byName <= iftPSD) return byName;
    return EntryFileType(FilterIndex());
}

void TSaveImageDialog::EntryChanged() {
    // Qt appends the default suffix before its replace question and in selectedFiles(), which
    // is the name the window then writes.
    const int index = FilterIndex();
    QString suffix;
    if (index >= 1) {
        // setDefaultSuffix wants the extension without its dot, so the "x.jpg" built for entry 3
        // is cut to "jpg". With no entry selected, the suffix is cleared.
        const std::string appended = AppendDefaultExtension("x", index);
        suffix = QString::fromStdString(appended.substr(2));
    }
    setDefaultSuffix(suffix);
    Refresh();
}

void TSaveImageDialog::Refresh() {
    const int type = ChosenFileType();
    options_->setEnabled(params_ != nullptr && HasWriterOptions(type));
    if (type == shownType_) return;
    shownType_ = type;
    preview_->clear();
    info_->clear();
    // With no source, or no known type, both labels stay empty.
    if (!previewSource_ || type == iftUnknown) return;
    const TSavePreviewPicture shown = previewSource_(type, QSize(kDialogPreviewSize, kDialogPreviewSize));
    if (shown.Picture.isNull()) return;
    preview_->setPixmap(QPixmap::fromImage(shown.Picture));
    info_->setText(QStringLiteral("%1 × %2").arg(shown.SavedSize.width()).arg(shown.SavedSize.height()));
}

void TSaveImageDialog::EditOptions() {
    if (!params_) return;
    const int type = ChosenFileType();
    if (!HasWriterOptions(type)) return;
    TSaveOptionsDialog page(type, *params_, this);
    // The page edits a copy, and only OK writes it back, so Cancel leaves the parameters as they
    // were.
    if (page.exec() == QDialog::Accepted) *params_ = page.Params();
}

}  // namespace vellumor
