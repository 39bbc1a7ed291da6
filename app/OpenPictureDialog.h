#pragma once
// The open dialog: the desktop's file list with a preview of the selected picture beside it and,
// for a file with several frames or pages, a picker for the frame to open.
#include <QFileDialog>

class QLabel;
class QSpinBox;

namespace vellumor {

class TOpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QWidget* parent = nullptr);

    // 0-based frame picked in the preview; 0 each time the dialog opens.
    int SelectedFrame() const { return selectedFrame_; }

    // Name filters built from the readable types: every picture first, then each type, then all
    // files.
    static QStringList ReadableNameFilters();

private:
    void PreviewFile(const QString& path);
    void ShowFrame(int frame);

    QLabel* preview_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QSpinBox* frame_ = nullptr;
    QString current_;
    int selectedFrame_ = 0;
};

}  // namespace vellumor
