/*
 * Builds a form for one file type's writer settings from a copy of TIOParams and hands back that
 * copy with the form's values put in. The constructor creates only the controls the type uses and
 * leaves the other fields null. UpdateEnabled and Params test those pointers to learn which
 * controls exist. JPEG has no case of its own and gets only the quality box.
 */
#include "app/SaveOptionsDialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "export/FileTypes.h"

namespace vellumor {

namespace {

// The range is set before the value, so a stored rate of 1000 is not first cut to the spin box's
// default maximum of 99. A value outside the range is clamped, so a quality of 150 becomes 100.
QSpinBox* NumberBox(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setValue(std::clamp(value, low, high));
    return box;
}

bool UsesJpegQuality(int fileType) {
    return fileType == iftJPEG || fileType == iftTIFF || fileType == iftPS || fileType == iftPDF;
}

}  // namespace

// These are the eight types the constructor gives a control; for any other type the save dialog
// keeps its options button disabled.
bool HasWriterOptions(int fileType) {
    switch (fileType) {
        case iftTIFF:
        case iftGIF:
        case iftJPEG:
        case iftPNG:
        case iftJP2:
        case iftJ2K:
        case iftPS:
        case iftPDF:
            return true;
        default:
            return false;
    }
}

TSaveOptionsDialog::TSaveOptionsDialog(int fileType, const TIOParams& params, QWidget* parent)
    : QDialog(parent), fileType_(fileType), params_(params) {
    setObjectName(QStringLiteral("SaveOptionsDialog"));
    setWindowTitle(tr("Options"));
    setMinimumWidth(260);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);

    switch (fileType) {
        case iftTIFF:
            tiffCompression_ = new QComboBox(this);
            tiffCompression_->setObjectName(QStringLiteral("TiffCompression"));
            // Item order follows TTIFFCompression, so the index is the stored value.
            tiffCompression_->addItems({tr("None"), QStringLiteral("LZW"), QStringLiteral("Deflate"),
                                        QStringLiteral("PackBits"), QStringLiteral("JPEG")});
            // An out-of-range stored value shows as the nearest end: -1 as None, 9 as JPEG.
            tiffCompression_->setCurrentIndex(std::clamp(params.TIFF_Compression, 0, int(ioTIFF_JPEG)));
            form->addRow(tr("Compression"), tiffCompression_);
            break;
        case iftGIF:
            gifQuality_ = NumberBox(this, "GifQuality", 0, 100, params.GIF_Quality);
            form->addRow(tr("Quality"), gifQuality_);
            break;
        case iftPNG:
            pngCompression_ = NumberBox(this, "PngCompression", 0, 9, params.PNG_Compression);
            form->addRow(tr("Compression"), pngCompression_);
            break;
        case iftJP2:
        case iftJ2K:
            // A ratio of 0 keeps every bit; any other stores that many times fewer bytes.
            j2000Rate_ = NumberBox(this, "J2000Rate", 0, 1000, params.J2000_Rate);
            // The special text replaces "1 : 0" at the minimum, so no compression reads as None.
            j2000Rate_->setSpecialValueText(tr("None"));
            j2000Rate_->setPrefix(QStringLiteral("1 : "));
            form->addRow(tr("Compression"), j2000Rate_);
            break;
        case iftPS:
        case iftPDF:
            psCompression_ = new QComboBox(this);
            psCompression_->setObjectName(QStringLiteral("PsCompression"));
            psCompression_->addItems({tr("None"), QStringLiteral("JPEG")});
            // Any stored value other than 1 shows as None.
            psCompression_->setCurrentIndex(params.PS_Compression == 1 ? 1 : 0);
            form->addRow(tr("Compression"), psCompression_);
            break;
        default:
            break;
    }
    if (UsesJpegQuality(fileType)) {
        jpegQuality_ = NumberBox(this, "JpegQuality", 1, 100, params.JPEG_Quality);
        form->addRow(tr("Quality"), jpegQuality_);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // These are connected after the initial indexes are set, so setting them does not run
    // UpdateEnabled; the call at the end sets the first state.
    if (tiffCompression_)
        connect(tiffCompression_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    if (psCompression_) connect(psCompression_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

void TSaveOptionsDialog::UpdateEnabled() {
    // The quality matters to TIFF, PostScript and PDF only when they store the picture as JPEG.
    if (!jpegQuality_) return;
    // For TIFF the box is enabled only with JPEG compression, and for PostScript and PDF only at
    // index 1. With neither combo, as for JPEG itself, it stays enabled.
    if (tiffCompression_) jpegQuality_->setEnabled(tiffCompression_->currentIndex() == ioTIFF_JPEG);
    if (psCompression_) jpegQuality_->setEnabled(psCompression_->currentIndex() == 1);
}

TIOParams TSaveOptionsDialog::Params() const {
    // Fields without a control keep their given values, so one type's page never changes another
    // type's settings.
    TIOParams p = params_;
    if (jpegQuality_) p.JPEG_Quality = jpegQuality_->value();
    if (pngCompression_) p.PNG_Compression = pngCompression_->value();
    if (tiffCompression_) p.TIFF_Compression = tiffCompression_->currentIndex();
    if (gifQuality_) p.GIF_Quality = gifQuality_->value();
    if (j2000Rate_) p.J2000_Rate = j2000Rate_->value();
    if (psCompression_) p.PS_Compression = psCompression_->currentIndex();
    return p;
}

}  // namespace vellumor
