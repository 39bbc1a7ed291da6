/*
 * Extends the non-native Qt file dialog with a preview column. Each change of the current file
 * makes PreviewFile reset to frame 0 and ShowFrame read that frame into a local document, show a
 * scaled picture and its size, and reveal the frame spin box only for files with several frames.
 * The spin box counts from 1 while ShowFrame takes a 0-based index. Name filters come from the
 * readable codecs.
 */
#include "app/OpenPictureDialog.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/PreviewPanel.h"
#include "app/ViewRenderer.h"
#include "export/CodecRegistry.h"
#include "export/TImageEnIO.h"

namespace vellumor {

namespace {

// Reading a very large file only to preview it would stall the dialog.
constexpr qint64 kPreviewFileLimit = 256ll * 1024 * 1024;

QString Patterns(const std::vector<std::string>& extensions) {
    QStringList patterns;
    // Extensions become lower-case wildcards joined by spaces; e.g. "PNG" and "Jpg" give "*.png
    // *.jpg".
    for (const std::string& ext : extensions) patterns << QStringLiteral("*.") + QString::fromStdString(ext).toLower();
    return patterns.join(u' ');
}

QImage PreviewImage(TImageEnView& document) {
    const TDocExtent extent = LayersExtent(document);
    if (extent.Width <= 0 || extent.Height <= 0) return {};
    // The longer side is fitted to the preview size but never enlarged; e.g. a preview size of 160
    // and a 640×320 picture give 25% and a 160×80 image, while smaller pictures stay at 100%.
    const double zoom = std::min(100.0, 100.0 * kDialogPreviewSize / std::max(extent.Width, extent.Height));
    const int w = std::max(1, int(extent.Width * zoom / 100.0));
    const int h = std::max(1, int(extent.Height * zoom / 100.0));
    QImage image(w, h, QImage::Format_RGB32);
    RenderView(document, extent, zoom, QPointF(0, 0), image);
    return image;
}

}  // namespace

QStringList TOpenPictureDialog::ReadableNameFilters() {
    std::vector<std::string> all;
    QStringList perType;
    for (const TCodec& codec : Codecs()) {
        if (!codec.Read || codec.ReadExtensions.empty()) continue;
        perType << QStringLiteral("%1 (%2)").arg(QString::fromStdString(codec.Name), Patterns(codec.ReadExtensions));
        all.insert(all.end(), codec.ReadExtensions.begin(), codec.ReadExtensions.end());
    }
    // Sorted and de-duplicated so an extension read by several codecs appears once in the
    // all-pictures filter.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    QStringList filters;
    if (!all.empty()) filters << QStringLiteral("All pictures (%1)").arg(Patterns(all));
    filters << perType << QStringLiteral("All files (*)");
    return filters;
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent) : QFileDialog(parent) {
    // The non-native dialog is needed because the preview panel is inserted into the dialog's own
    // layout.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(ReadableNameFilters());

    const TPreviewPanel panel = AddPreviewPanel(*this);
    preview_ = panel.Picture;
    info_ = panel.Info;
    info_->setWordWrap(true);
    frameLabel_ = new QLabel(tr("Frame"), panel.Panel);
    frame_ = new QSpinBox(panel.Panel);
    frame_->setObjectName(QStringLiteral("PreviewFrame"));
    frame_->setMinimum(1);
    frameLabel_->setBuddy(frame_);
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(frameLabel_);
    frameRow->addWidget(frame_, 1);
    panel.Column->addLayout(frameRow);
    panel.Column->addStretch(1);
    frameLabel_->hide();
    frame_->hide();

    connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::PreviewFile);
    connect(frame_, &QSpinBox::valueChanged, this, [this](int value) { ShowFrame(value - 1); });
}

void TOpenPictureDialog::PreviewFile(const QString& path) {
    current_ = path;
    selectedFrame_ = 0;
    // Signals are blocked so the reset to 1 does not read the file a second time through
    // valueChanged.
    frame_->blockSignals(true);
    frame_->setValue(1);
    frame_->blockSignals(false);
    ShowFrame(0);
}

void TOpenPictureDialog::ShowFrame(int frame) {
    preview_->clear();
    info_->clear();
    const QFileInfo file(current_);
    // Missing, non-regular or oversized files leave the preview empty and hide the frame picker.
    if (!file.isFile() || file.size() > kPreviewFileLimit) {
        frameLabel_->hide();
        frame_->hide();
        return;
    }
    TImageEnView document;
    TImageEnIO& io = PictureIO(document);
    io.Params.FrameIndex = std::max(0, frame);
    if (!ReadPictureFile(document, QFile::encodeName(current_).toStdString())) {
        info_->setText(tr("No preview"));
        frameLabel_->hide();
        frame_->hide();
        return;
    }
    // Set only after a successful read, so a frame that fails to load keeps the last good
    // selection.
    selectedFrame_ = std::max(0, frame);
    const TIEBitmap& picture = document.CurrentBitmap();
    preview_->setPixmap(QPixmap::fromImage(PreviewImage(document)));
    // An image count of 0 is treated as a single frame.
    const int frames = std::max(1, io.Params.ImageCount);
    info_->setText(QStringLiteral("%1 × %2").arg(picture.Width()).arg(picture.Height()));
    frame_->blockSignals(true);
    // The maximum is set before the value so the previous file's range cannot clip the new value.
    frame_->setMaximum(frames);
    frame_->setValue(selectedFrame_ + 1);
    frame_->blockSignals(false);
    frame_->setSuffix(QStringLiteral(" / %1").arg(frames));
    frameLabel_->setVisible(frames > 1);
    frame_->setVisible(frames > 1);
}

}  // namespace vellumor
