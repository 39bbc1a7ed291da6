#pragma once
// The preview column that the open and save dialogs show beside the file list.
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace vellumor {

// Side of the square a dialog preview is drawn into.
inline constexpr int kDialogPreviewSize = 200;

struct TPreviewPanel {
    QWidget* Panel = nullptr;
    QVBoxLayout* Column = nullptr;  // the caller adds its own controls, then the stretch
    QLabel* Picture = nullptr;
    QLabel* Info = nullptr;
};

// Adds the column (picture, then its description) at the right of a non-native file dialog.
TPreviewPanel AddPreviewPanel(QFileDialog& dialog);

}  // namespace vellumor
