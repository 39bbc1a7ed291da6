#pragma once
#include <memory>
#include <string>

#include "imaging/TIEBitmap.h"

namespace vellumor {

// A layer: something placed on the canvas at a position and size. Every layer this program makes
// is a TIEImageLayer; the base exists so code can tell image layers from the rest.
class TIELayer {
public:
    virtual ~TIELayer() = default;

    // Null for layers that hold no bitmap.
    virtual TIEBitmap* Bitmap() { return nullptr; }
    const TIEBitmap* Bitmap() const { return const_cast<TIELayer*>(this)->Bitmap(); }
    bool IsImageLayer() const { return Bitmap() != nullptr; }

    double PosX = 0;
    double PosY = 0;
    bool Visible = true;
    bool Selectable = true;
    bool Locked = false;
    int Transparency = 255;  // 0..255, 255 = none
    double Opacity = 1.0;
    bool Cropped = false;    // clip to the layer below when merged
    int Operation = 0;       // 0 = the upper colour as is
    std::string Name;

    // Stored display size; 0 means the bitmap's own size.
    double StoredWidth() const { return width_; }
    double StoredHeight() const { return height_; }
    void SetWidth(double w) { width_ = w; }
    void SetHeight(double h) { height_ = h; }
    double WidthD() const;
    double HeightD() const;
    // Rounded to nearest (halves to even), at least 1.
    int Width() const;
    int Height() const;
    int PosXInt() const;
    int PosYInt() const;

private:
    double width_ = 0;
    double height_ = 0;
};

class TIEImageLayer final : public TIELayer {
public:
    TIEImageLayer() = default;
    TIEBitmap* Bitmap() override { return &bitmap_; }
    TIEBitmap& Image() { return bitmap_; }
    const TIEBitmap& Image() const { return bitmap_; }

private:
    TIEBitmap bitmap_;
};

}  // namespace vellumor
