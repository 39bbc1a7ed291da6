/*
 * Builds a preview column with a fixed-size picture label above an info label and adds it to a
 * file dialog as a new rightmost grid column spanning every row.
 */
#include "app/PreviewPanel.h"

#include <QGridLayout>

namespace vellumor {

TPreviewPanel AddPreviewPanel(QFileDialog& dialog) {
    TPreviewPanel p;
    p.Panel = new QWidget(&dialog);
    p.Panel->setObjectName(QStringLiteral("PreviewPanel"));
    p.Column = new QVBoxLayout(p.Panel);
    p.Column->setContentsMargins(8, 0, 0, 0);
    p.Picture = new QLabel(p.Panel);
    p.Picture->setObjectName(QStringLiteral("PreviewPicture"));
    p.Picture->setFixedSize(kDialogPreviewSize + 2, kDialogPreviewSize + 2);
    p.Picture->setAlignment(Qt::AlignCenter);
    p.Picture->setFrameShape(QFrame::StyledPanel);
    p.Info = new QLabel(p.Panel);
    p.Info->setObjectName(QStringLiteral("PreviewInfo"));
    p.Info->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    p.Column->addWidget(p.Picture);
    p.Column->addWidget(p.Info);
    // When the dialog's layout is not a grid, the panel is still created and returned but left
    // unplaced.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(p.Panel, 0, grid->columnCount(), grid->rowCount(), 1);
    return p;
}

}  // namespace vellumor
