#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "imaging/Color.h"
#include "imaging/TIELayer.h"

namespace vellumor {

class TImageEnProc;

enum TIEBackgroundStyle : std::uint8_t { iebsSolid = 0, iebsChessboard = 1 };

enum class TViewChange {
    Updated,       // the view recomputed itself and should repaint
    ImageChanged,  // pixels of a layer changed
    LayerAdded,
    LayerRemoved,
    CurrentLayer,
};

// Something a view owns on another's behalf (the picture I/O object, which lives in a library
// above this one).
class TIEViewAttachment {
public:
    virtual ~TIEViewAttachment() = default;
};

// A layered document: an ordered list of layers (index 0 at the bottom, always present), the
// current layer whose bitmap operations work on, the drawing settings, and its attached
// processing and I/O objects. It draws nothing itself; a screen widget subscribes to its changes.
class TImageEnView {
public:
    TImageEnView();
    ~TImageEnView();
    TImageEnView(const TImageEnView&) = delete;
    TImageEnView& operator=(const TImageEnView&) = delete;

    int LayerCount() const { return int(layers_.size()); }
    TIELayer& LayerAt(int index);  // EListError outside 0..LayerCount-1
    const TIELayer& LayerAt(int index) const { return const_cast<TImageEnView*>(this)->LayerAt(index); }
    // The image layer at the index (EListError when out of range, EIEException when not an image).
    TIEImageLayer& ImageLayerAt(int index);

    int AddLayer();
    // Appends any layer (for layers that are not image layers); returns its index and makes it current.
    int AddLayer(std::unique_ptr<TIELayer> layer);
    void RemoveLayer(int index);

    int CurrentLayerIndex() const { return current_; }
    bool SetCurrentLayerIndex(int index);
    TIELayer& CurrentLayer() { return *layers_[current_]; }
    TIEBitmap& CurrentBitmap();  // of layer 0 when the current layer holds no bitmap

    TColor Background = clBtnFace;
    TIEBackgroundStyle BackgroundStyle = iebsChessboard;
    bool EnableAlphaChannel() const { return enableAlpha_; }
    void SetEnableAlphaChannel(bool value);

    void Update();
    void ClearImage();
    void BlankImage();
    // Drops the current bitmap's alpha plane, blending onto Background when flatten is set.
    void DropAlphaPlane(bool flatten);

    TImageEnProc& Processor();
    TIEViewAttachment* PictureIOAttachment() { return io_.get(); }
    void SetPictureIOAttachment(std::unique_ptr<TIEViewAttachment> io) { io_ = std::move(io); }

    using Listener = std::function<void(TViewChange)>;
    int Subscribe(Listener listener);
    void Unsubscribe(int id);
    void Notify(TViewChange change);

private:
    std::vector<std::unique_ptr<TIELayer>> layers_;
    int current_ = 0;
    bool enableAlpha_ = true;
    std::unique_ptr<TImageEnProc> proc_;
    std::unique_ptr<TIEViewAttachment> io_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
};

}  // namespace vellumor
