#pragma once
// Saving the reflection picture: the layered display is merged into one picture, its alpha is
// kept, removed or turned into a transparent colour as the file type needs, the canvas is trimmed
// to the picture, the gap and the visible part of the reflection, and the file is written.
// Plain C++, no Qt; the window and the command line both call it.
#include <string>

#include "export/TIOParams.h"
#include "imaging/TImageEnView.h"
#include "reflection/Reflection.h"

namespace vellumor {

enum class TSaveResult {
    LayeredDocument,  // a PSD with the alpha kept: the display's layers written as they are
    MergedPicture,    // one merged, trimmed picture
};

// Writes `fileName` (type by its extension). `display` is the built two-layer document, `picture`
// the source picture it was built from, `params` the values it was built with (side, gap, size,
// background colour, KeepAlpha), `writerParams` the writer options to use. Throws the picture
// I/O's error when the file cannot be written; an existing file of that name is then left as it was.
// `display` is not changed, apart from MergeLayers bringing a layer's pixels into a format it can read.
TSaveResult SaveReflectionPicture(TImageEnView& display, const TIEBitmap& picture, const ReflectionParams& params,
                                  const std::string& fileName, const TIOParams& writerParams);

// The merged path without the write: fills `fresh` (a new, empty document) with the single picture
// that a save as `fileType` (an ImageFileType) writes.
void PrepareSavedDocument(TImageEnView& fresh, TImageEnView& display, const TIEBitmap& picture,
                          const ReflectionParams& params, int fileType);

// Trims the view's current layer to the picture (pictureWidth x pictureHeight), the gap and the
// first sizePercent % of the reflection counted from the gap. Sides other than 1 to 4 change nothing.
void CropToVisibleReflection(TImageEnView& view, int pictureWidth, int pictureHeight, int side, int space,
                             int sizePercent);

}  // namespace vellumor
