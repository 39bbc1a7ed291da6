// Save As: the save dialog, the save pipeline, and the box that offers to show the new file.
#include <algorithm>
#include <map>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>

#include "app/DialogService.h"
#include "app/DialogSettings.h"
#include "i18n/MessageTexts.h"
#include "app/SaveDialogRules.h"
#include "app/TFrmVellumor.h"
#include "app/ViewRenderer.h"
#include "export/FileTypes.h"
#include "export/SavePipeline.h"
#include "export/TImageEnIO.h"
#include "platform/qt/ShowInFileManager.h"

namespace vellumor {

namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }
QString DisplayName(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

// The document drawn small enough to fit `bound`, never enlarged, over its chessboard.
TSavePreviewPicture DrawPreview(const TImageEnView& document, QSize bound) {
    const TDocExtent extent = LayersExtent(document);
    if (extent.Width <= 0 || extent.Height <= 0 || bound.isEmpty()) return {};
    const double zoom = std::min({100.0, 100.0 * bound.width() / extent.Width, 100.0 * bound.height() / extent.Height});
    const int w = std::max(1, int(extent.Width * zoom / 100.0));
    const int h = std::max(1, int(extent.Height * zoom / 100.0));
    QImage image(w, h, QImage::Format_RGB32);
    RenderView(document, extent, zoom, QPointF(0, 0), image);
    return {image, QSize(int(extent.Width), int(extent.Height))};
}

}  // namespace

void TFrmVellumor::M_SaveAsClick() {
    if (!CanActOnPicture()) return;
    // The dialogs run the event loop; a queued read must not replace the documents meanwhile.
    busy_ = true;
    const auto idle = qScopeGuard([this] { busy_ = false; });

    TImageEnIO& io = PictureIO(*display_);
    const std::string shown = LocalName(RzStatusPane1->text());
    SaveImageEnDialog1->FilterIndex = FileTypeFromExtension(shown);
    SaveImageEnDialog1->InitialDir = DisplayName(FolderPart(shown));
    const ReflectionParams params = ReadReflectionParams();
    const TIEBitmap& picture = sourceImage_->CurrentBitmap();

    TSaveDialogRequest request;
    request.Title = SaveImageEnDialog1->Title;
    request.InitialDir = SaveImageEnDialog1->InitialDir;
    request.Filter = QString::fromLatin1(kSaveDialogFilter);
    // The dialog opens on the entry of the name it saved last (PNG the first time), whatever the
    // type of the picture on show.
    request.FilterIndex = PreselectedFilterIndex(LocalName(SaveImageEnDialog1->FileName));
    request.FileName = SaveImageEnDialog1->FileName;
    request.WriterParams = &io.Params;
    request.Preview = [this, &picture, params, cache = std::map<int, TSavePreviewPicture>()](
                          int fileType, QSize bound) mutable -> TSavePreviewPicture {
        const int key = fileType == iftPSD && params.KeepAlpha ? -1 : fileType;
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        TSavePreviewPicture drawn;
        if (key < 0) {
            drawn = DrawPreview(*display_, bound);
        } else {
            TImageEnView fresh;
            PrepareSavedDocument(fresh, *display_, picture, params, fileType);
            // Its Background was the fill colour; the chessboard behind transparency is the view's.
            fresh.Background = display_->Background;
            drawn = DrawPreview(fresh, bound);
        }
        return cache[key] = drawn;
    };

    // The options button edits the display's writer options in place; a cancel puts them back.
    const TIOParams kept = io.Params;
    const std::optional<TSaveDialogResult> chosen = Dialogs().RunSaveDialog(this, request);
    if (!chosen || chosen->FileName.isEmpty()) {
        io.Params = kept;
        return;
    }
    const QString name = DisplayName(AppendDefaultExtension(LocalName(chosen->FileName), chosen->FilterIndex));
    SaveImageEnDialog1->FileName = name;
    SaveImageEnDialog1->FilterIndex = chosen->FilterIndex;

    // A failed write raises to the error report; the box below is not reached then.
    const TSaveResult written = SaveReflectionPicture(*display_, picture, params, LocalName(name), io.Params);
    if (written == TSaveResult::LayeredDocument) return;
    if (!QFileInfo::exists(name)) return;
    const QString text = name + u'\n' + MessageTexts().Ms_Save;
    if (Dialogs().MessageBox(this, text, MessageTexts().Ms_Info, kMbOkCancel | kMbIconInformation) == kIdOk)
        ShowInFileManager(name);
}

}  // namespace vellumor
