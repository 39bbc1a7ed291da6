/*
 * Supplies the frame around each processing operation. BeginOperation checks the current layer,
 * converts its bitmap to the format GateTarget picks and records an undo copy. EndOperation
 * refreshes and notifies the view, reports 100 percent and calls the finish handler.
 */
#include "imaging/TImageEnProc.h"

#include "imaging/Errors.h"
#include "imaging/PixelConvert.h"
#include "imaging/TImageEnView.h"

namespace vellumor {

TColor TImageEnProc::Background() const { return view_.Background; }

TIEBitmap& TImageEnProc::CheckedBitmap() {
    if (!view_.CurrentLayer().IsImageLayer()) throw EIEException("Active layer does not contain bitmap");
    return view_.CurrentBitmap();
}

TIEBitmap* TImageEnProc::BeginOperation(std::initializer_list<TIEPixelFormat> accepted,
                                        const std::function<std::string()>& undoCaption) {
    TIEBitmap& bitmap = CheckedBitmap();
    const TIEPixelFormat target = GateTarget(bitmap.PixelFormat(), accepted);
    if (target != bitmap.PixelFormat()) {
        // The bitmap stays unconverted and no undo copy is taken when conversion is off.
        if (!AutoConvertFormat) return nullptr;
        ConvertPixelFormat(bitmap, target);
    }
    if (AutoUndo) RecordUndo(undoCaption(), bitmap);
    return &bitmap;
}

void TImageEnProc::EndOperation() {
    view_.Update();
    view_.Notify(TViewChange::ImageChanged);
    ReportProgress(100);
    if (OnFinishWork) OnFinishWork();
}

void TImageEnProc::RecordUndo(const std::string& caption, const TIEBitmap& bitmap) {
    // A limit of 0 or less records nothing; with limit 1 each call replaces the single stored
    // copy.
    if (UndoLimit <= 0) return;
    undo_.emplace_back(caption, bitmap);
    while (int(undo_.size()) > UndoLimit) undo_.pop_front();
}

}  // namespace vellumor
