#pragma once
// The save dialog: the desktop's file list with the window's type list, a preview of the picture
// as the chosen type will store it, and an options button for that type's writer settings. A
// name typed without an extension gets the selected entry's first one before the dialog asks
// whether to replace an existing file, so the question is about the file really written.
#include <QFileDialog>

#include "app/DialogService.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vellumor {

class TSaveImageDialog : public QFileDialog {
    Q_OBJECT
public:
    // `filter` is "Description (*.a;*.b)|*.a;*.b|...".
    TSaveImageDialog(const QString& title, const QString& filter, QWidget* parent = nullptr);

    // The selected entry of the type list, 1-based.
    int FilterIndex() const;
    void SetFilterIndex(int index);

    // The parameters the options button edits (none: the button stays disabled).
    void SetWriterParams(TIOParams* params);
    void SetPreview(TSavePreview preview);

    // The type the file will be written as: the typed name's extension when it names one of the
    // list's types, the selected entry's type otherwise.
    int ChosenFileType() const;

    QLineEdit* NameEdit() const { return nameEdit_; }
    QPushButton* OptionsButton() const { return options_; }
    QLabel* PreviewPicture() const { return preview_; }
    QLabel* PreviewInfo() const { return info_; }

public slots:
    // Runs the options page of the chosen type; its OK puts the values into the parameters.
    void EditOptions();

private:
    void EntryChanged();
    void Refresh();

    QStringList filters_;
    TIOParams* params_ = nullptr;
    TSavePreview previewSource_;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* options_ = nullptr;
    int shownType_ = -1;
};

}  // namespace vellumor
