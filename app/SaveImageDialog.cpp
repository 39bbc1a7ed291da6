#include "app/SaveImageDialog.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DialogService.h"
#include "app/SaveDialogRules.h"
#include "app/SaveOptionsDialog.h"
#include "export/FileTypes.h"

namespace vellumor {

namespace {

constexpr int kPreviewSize = 200;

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

    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("PreviewPanel"));
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(8, 0, 0, 0);
    preview_ = new QLabel(side);
    preview_->setObjectName(QStringLiteral("PreviewPicture"));
    preview_->setFixedSize(kPreviewSize + 2, kPreviewSize + 2);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    info_ = new QLabel(side);
    info_->setObjectName(QStringLiteral("PreviewInfo"));
    info_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    options_ = new QPushButton(tr("Options..."), side);
    options_->setObjectName(QStringLiteral("OptionsButton"));
    options_->setAutoDefault(false);
    column->addWidget(preview_);
    column->addWidget(info_);
    column->addWidget(options_);
    column->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(options_, &QPushButton::clicked, this, &TSaveImageDialog::EditOptions);
    connect(this, &QFileDialog::filterSelected, this, [this] { EntryChanged(); });
    if (nameEdit_) connect(nameEdit_, &QLineEdit::textChanged, this, [this] { Refresh(); });
    EntryChanged();
}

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
    shownType_ = -1;
    Refresh();
}

int TSaveImageDialog::ChosenFileType() const {
    const QString typed = nameEdit_ ? nameEdit_->text() : QString();
    const int byName = FileTypeFromExtension(QFile::encodeName(typed).toStdString());
    if (byName >= iftTIFF && byName <= iftPSD) return byName;
    return EntryFileType(FilterIndex());
}

void TSaveImageDialog::EntryChanged() {
    // Qt appends the default suffix before its replace question and in selectedFiles(), which
    // is the name the window then writes.
    const int index = FilterIndex();
    QString suffix;
    if (index >= 1) {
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
    if (!previewSource_ || type == iftUnknown) return;
    const TSavePreviewPicture shown = previewSource_(type, QSize(kPreviewSize, kPreviewSize));
    if (shown.Picture.isNull()) return;
    preview_->setPixmap(QPixmap::fromImage(shown.Picture));
    info_->setText(QStringLiteral("%1 × %2").arg(shown.SavedSize.width()).arg(shown.SavedSize.height()));
}

void TSaveImageDialog::EditOptions() {
    if (!params_) return;
    const int type = ChosenFileType();
    if (!HasWriterOptions(type)) return;
    TSaveOptionsDialog page(type, *params_, this);
    if (page.exec() == QDialog::Accepted) *params_ = page.Params();
}

}  // namespace vellumor
