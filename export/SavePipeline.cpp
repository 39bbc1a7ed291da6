#include "export/SavePipeline.h"

#include "export/FileTypes.h"
#include "export/TImageEnIO.h"
#include "imaging/MergeLayers.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {

namespace {

// Pixels that no layer covers come out of the merge with alpha 0 and the merge's empty colour;
// on a picture without alpha they show the background colour, as blending would give them.
void FillUncovered(TIEBitmap& bitmap, TColor color) {
    const TIEBitmap* plane = bitmap.AlphaPlaneIfAny();
    if (!plane) return;
    const RGB k = SplitColor(color);
    for (int y = 0; y < bitmap.Height(); ++y) {
        RGB* row = reinterpret_cast<RGB*>(bitmap.Scanline(y));
        const std::uint8_t* alpha = plane->Scanline(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            if (alpha[x] == 0) row[x] = k;
    }
}

}  // namespace

void PrepareSavedDocument(TImageEnView& fresh, TImageEnView& display, const TIEBitmap& picture,
                          const ReflectionParams& params, int fileType) {
    // With the alpha removed, the display's layers are already blended onto the background colour
    // and the window draws each of them opaque, ignoring their alpha planes. Merging them the same
    // way gives exactly what the window shows; merging by alpha and blending again (or dropping the
    // alpha of a merge by alpha) would make the file fainter, or leave the gap in the merge's empty
    // colour.
    const bool removeAlpha = !params.KeepAlpha;
    TIEBitmap& merged = fresh.ImageLayerAt(0).Image();
    merged.Assign(display.ImageLayerAt(0).Image());
    if (removeAlpha) merged.DropAlphaPlane(false);
    TIEBitmap work;
    for (int i = 1; i < display.LayerCount(); ++i) {
        if (removeAlpha) {
            TIEImageLayer opaque(display.ImageLayerAt(i));
            opaque.Image().DropAlphaPlane(false);
            MergeLayers(fresh.LayerAt(0), opaque, nullptr, work, rfNone, 0, false, false);
        } else {
            MergeLayers(fresh.LayerAt(0), display.LayerAt(i), nullptr, work, rfNone, 0, false, false);
        }
        merged.Assign(work);
    }
    fresh.SetCurrentLayerIndex(0);
    fresh.Background = params.BackgroundColor;

    const bool keepsAlpha = fileType == iftTIFF || fileType == iftPNG;
    if (removeAlpha) {
        FillUncovered(merged, params.BackgroundColor);
        fresh.DropAlphaPlane(false);
    } else if (!keepsAlpha) {
        fresh.DropAlphaPlane(true);
    }
    if (fileType == iftGIF || fileType == iftICO) {
        // These types keep only one transparent colour: the background colour, matched exactly.
        const RGB key = SplitColor(params.BackgroundColor);
        fresh.Processor().SetAlphaForColorRange(0, key, key);
    }

    CropToVisibleReflection(fresh, picture.Width(), picture.Height(), params.Side, params.Space, params.SizePercent);
}

TSaveResult SaveReflectionPicture(TImageEnView& display, const TIEBitmap& picture, const ReflectionParams& params,
                                  const std::string& fileName, const TIOParams& writerParams) {
    const int fileType = FileTypeFromExtension(fileName);
    if (fileType == iftPSD && params.KeepAlpha) {
        // The layered document as it is, through the display's own I/O object. Its parameters are
        // lent the chosen writer options and given back afterwards, so the save changes nothing
        // of the display.
        TImageEnIO& io = PictureIO(display);
        const TIOParams saved = io.Params;
        io.Params = writerParams;
        try {
            io.SaveImageFile(fileName, 0);
        } catch (...) {
            io.Params = saved;
            throw;
        }
        io.Params = saved;
        return TSaveResult::LayeredDocument;
    }

    TImageEnView fresh;
    PrepareSavedDocument(fresh, display, picture, params, fileType);
    TImageEnIO& io = PictureIO(fresh);
    io.Params = writerParams;
    // A fresh I/O object has read nothing; a name whose extension no type claims gets the writer
    // such an object chooses, not the type of whatever the display last read.
    io.Params.FileType = ioUnknown;
    io.SaveImageFile(fileName, 0);
    return TSaveResult::MergedPicture;
}

}  // namespace vellumor
