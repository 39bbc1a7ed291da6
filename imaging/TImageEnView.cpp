/*
 * Keeps a view's layer list, the current index into it and its change listeners. Mutating methods
 * change the list or the current bitmap, then call Notify or Update, which reach every subscribed
 * listener. The constructor creates layer 0, and RemoveLayer replaces rather than erases a sole
 * layer.
 */
#include "imaging/TImageEnView.h"

#include <string>

#include "imaging/Errors.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {

TImageEnView::TImageEnView() { layers_.push_back(std::make_unique<TIEImageLayer>()); }
TImageEnView::~TImageEnView() = default;

TIELayer& TImageEnView::LayerAt(int index) {
    if (index < 0 || index >= LayerCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *layers_[index];
}

TIEImageLayer& TImageEnView::ImageLayerAt(int index) {
    auto* layer = dynamic_cast<TIEImageLayer*>(&LayerAt(index));
    if (!layer) throw EIEException("Active layer does not contain bitmap");
    return *layer;
}

int TImageEnView::AddLayer() {
    const TIEBitmap& current = CurrentBitmap();
    auto layer = std::make_unique<TIEImageLayer>();
    // The new layer takes the current bitmap's size, format and palette, then is filled with
    // Background.
    layer->Image().Allocate(current.Width(), current.Height(), current.PixelFormat());
    layer->Image().Palette() = current.Palette();
    layer->Image().Fill(Background);
    return AddLayer(std::move(layer));
}

int TImageEnView::AddLayer(std::unique_ptr<TIELayer> layer) {
    layers_.push_back(std::move(layer));
    current_ = LayerCount() - 1;
    Notify(TViewChange::LayerAdded);
    Notify(TViewChange::ImageChanged);
    return current_;
}

void TImageEnView::RemoveLayer(int index) {
    LayerAt(index);  // range check
    if (LayerCount() == 1) {
        // Layer 0 always exists: removing the last layer leaves a fresh empty one.
        layers_[0] = std::make_unique<TIEImageLayer>();
    } else {
        layers_.erase(layers_.begin() + index);
        // Example: with layers 0..3 and current 2, removing 1 moves current to 1, so it names the
        // same layer; removing 3 while current is 3 clamps current to 2.
        if (index < current_) --current_;
        if (current_ >= LayerCount()) current_ = LayerCount() - 1;
    }
    Notify(TViewChange::LayerRemoved);
    Update();
}

bool TImageEnView::SetCurrentLayerIndex(int index) {
    if (index < 0 || index >= LayerCount()) return false;
    // Both an out-of-range index and the already current one return false without notifying.
    if (index == current_) return false;
    current_ = index;
    Notify(TViewChange::CurrentLayer);
    return true;
}

TIEBitmap& TImageEnView::CurrentBitmap() {
    if (TIEBitmap* b = layers_[current_]->Bitmap()) return *b;
    return *layers_[0]->Bitmap();
}

void TImageEnView::SetEnableAlphaChannel(bool value) {
    if (value == enableAlpha_) return;
    enableAlpha_ = value;
    Update();
}

void TImageEnView::Update() { Notify(TViewChange::Updated); }

void TImageEnView::ClearImage() {
    TIEBitmap& b = CurrentBitmap();
    b.Fill(Background);
    b.DropAlphaPlane(false);
    Update();
    Notify(TViewChange::ImageChanged);
}

void TImageEnView::BlankImage() {
    TIEBitmap& b = CurrentBitmap();
    // Keeps the current format, using ie24RGB when the bitmap has none yet, then shrinks to 1x1
    // and clears.
    const TIEPixelFormat format = b.PixelFormat() == ienull ? ie24RGB : b.PixelFormat();
    b.Allocate(1, 1, format);
    ClearImage();
}

void TImageEnView::DropAlphaPlane(bool flatten) {
    if (!CurrentLayer().IsImageLayer()) return;
    CurrentBitmap().DropAlphaPlane(flatten, Background);
    Update();
}

TImageEnProc& TImageEnView::Processor() {
    // Created on the first call and owned by the view; later calls return the same object.
    if (!proc_) proc_ = std::make_unique<TImageEnProc>(*this);
    return *proc_;
}

int TImageEnView::Subscribe(Listener listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    // Ids start at 1 and only increase, so an id is never handed out twice.
    return nextListener_++;
}

void TImageEnView::Unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void TImageEnView::Notify(TViewChange change) {
    // Copy: a listener may subscribe or unsubscribe while being told.
    auto listeners = listeners_;
    for (auto& [id, fn] : listeners) fn(change);
}

}  // namespace vellumor
