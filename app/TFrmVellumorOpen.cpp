// Opening a picture: the open dialog, dropped files, the read with its progress bar, and the
// rebuild of the display document.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QToolButton>

#include "app/DialogService.h"
#include "app/DialogSettings.h"
#include "app/ImageEnViewWidget.h"
#include "i18n/MessageTexts.h"
#include "app/TFrmVellumor.h"
#include "app/UnitDrag.h"
#include "app/ViewZoom.h"
#include "export/FileTypes.h"
#include "export/TImageEnIO.h"

namespace vellumor {

void RemoveExtraLayers(TImageEnView& view) {
    for (int i = view.LayerCount() - 1; i >= 1; --i) view.RemoveLayer(i);
    view.ClearImage();
}

int AddReflectionLayer(TImageEnView& view) {
    const int index = view.AddLayer();
    view.LayerAt(index).Locked = true;
    return index;
}

void TFrmVellumor::M_OpenClick() {
    if (busy_) return;
    QCoreApplication::processEvents();
    OpenImageEnDialog1->InitialDir = lastOpenFolder_;
    OpenImageEnDialog1->SelectedFrame = 0;
    const std::optional<TOpenDialogResult> chosen =
        Dialogs().RunOpenDialog(this, {OpenImageEnDialog1->Title, OpenImageEnDialog1->InitialDir});
    if (!chosen || chosen->FileName.isEmpty()) return;
    QCoreApplication::processEvents();
    OpenImageEnDialog1->FileName = chosen->FileName;
    OpenImageEnDialog1->SelectedFrame = chosen->SelectedFrame;
    if (chosen->SelectedFrame >= 0) PictureIO(*sourceImage_).Params.FrameIndex = chosen->SelectedFrame;
    QString folder = QFileInfo(chosen->FileName).absolutePath();
    if (!folder.endsWith(u'/')) folder += u'/';
    lastOpenFolder_ = folder;
    LoadPicture(chosen->FileName);
}

void TFrmVellumor::ShowProgress() {
    ProgressBarPreview->setValue(0);
    PanelProgress->move((RzPanel4->width() - PanelProgress->width()) / 2,
                        (RzPanel4->height() - PanelProgress->height()) / 2);
    PanelProgress->show();
    PanelProgress->raise();
    QCoreApplication::processEvents();
}

void TFrmVellumor::HideProgress() {
    PanelProgress->hide();
    QCoreApplication::processEvents();
}

void TFrmVellumor::LoadProgress(int percent) {
    ProgressBarPreview->setValue(percent);
    QCoreApplication::processEvents();
}

void TFrmVellumor::LoadPicture(const QString& fileName) {
    // Input that arrives while a read runs (the progress bar lets the event loop run) must not
    // start a second read or touch the documents.
    if (busy_) return;
    busy_ = true;
    const auto idle = qScopeGuard([this] { busy_ = false; });

    ShowProgress();
    TImageEnIO& io = PictureIO(*sourceImage_);
    io.OnProgress = [this](int percent) { LoadProgress(percent); };
    const bool read = ReadPictureFile(*sourceImage_, QFile::encodeName(fileName).toStdString());
    HideProgress();

    // The new document is built aside and put in place only when complete, so a failure (a
    // picture too large for memory) leaves the previous one on view.
    imageLoaded_ = read && BuildNewDocument(fileName);
    BtnSaveAs->setEnabled(imageLoaded_);
    if (!imageLoaded_) {
        Dialogs().MessageBox(this, MessageTexts().Ms_OpenError, MessageTexts().Ms_Error, kMbOk | kMbIconError);
        return;
    }
    FitOrActualSize(*ImageEnDis);
}

bool TFrmVellumor::BuildNewDocument(const QString& fileName) {
    try {
        auto fresh = std::make_unique<TImageEnView>();
        fresh->Background = display_->Background;
        fresh->BlankImage();
        if (auto* io = dynamic_cast<TImageEnIO*>(display_->PictureIOAttachment()))
            PictureIO(*fresh).Params = io->Params;
        RemoveExtraLayers(*fresh);
        const int layer = AddReflectionLayer(*fresh);
        ReflectionParams params = ReadReflectionParams();
        params.ReflectionLayer = layer;
        BuildReflection(*fresh, *sourceImage_, params);

        ImageEnDis->SetDocument(fresh.get());
        display_.swap(fresh);
        reflectionLayer_ = layer;
        RzStatusPane1->setText(fileName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TFrmVellumor::eventFilter(QObject* watched, QEvent* event) {
    if (ImageEnDis && watched == ImageEnDis->viewport()) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (drag->mimeData() && drag->mimeData()->hasUrls()) drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop:
                AppMessageHook(static_cast<QDropEvent*>(event));
                return true;
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmVellumor::AppMessageHook(QDropEvent* event) {
    QString name;
    if (const QMimeData* drop = event->mimeData(); drop && DroppedFileCount(*drop) > 0) {
        name = DroppedFileName(*drop, 1);
        if (!name.isEmpty() && !IsReadableImageFile(QFile::encodeName(name).toStdString(), false)) name.clear();
    }
    event->acceptProposedAction();
    // Read after the drop has been answered, so the file manager is not kept waiting. A dropped
    // file opens at its first frame: a page picked earlier in the open dialog belongs to that file.
    if (!name.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this, name] {
                if (busy_) return;
                PictureIO(*sourceImage_).Params.FrameIndex = 0;
                LoadPicture(name);
            },
            Qt::QueuedConnection);
}

}  // namespace vellumor
