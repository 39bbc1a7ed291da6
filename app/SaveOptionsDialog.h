#pragma once
// The writer options of one file type, edited from the save dialog's options button: JPEG
// quality, PNG compression level, TIFF compression, GIF palette quality, JPEG 2000 rate and the
// PostScript/PDF picture compression. Types whose writer takes no option have no page.
#include <QDialog>

#include "export/TIOParams.h"

class QComboBox;
class QSpinBox;

namespace vellumor {

// Whether an ImageFileType's writer has options to edit.
bool HasWriterOptions(int fileType);

class TSaveOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the options of `fileType` with the values of `params`.
    TSaveOptionsDialog(int fileType, const TIOParams& params, QWidget* parent = nullptr);

    // The parameters given, with the values on the page put in.
    TIOParams Params() const;

private:
    void UpdateEnabled();

    int fileType_;
    TIOParams params_;
    QSpinBox* jpegQuality_ = nullptr;
    QSpinBox* pngCompression_ = nullptr;
    QComboBox* tiffCompression_ = nullptr;
    QSpinBox* gifQuality_ = nullptr;
    QSpinBox* j2000Rate_ = nullptr;
    QComboBox* psCompression_ = nullptr;
};

}  // namespace vellumor
