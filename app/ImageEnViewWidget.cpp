/*
 * Shows a document it does not own in a scroll area, subscribing to its changes and sizing the
 * scroll bars from the layers' extent times the zoom. Painting goes through one cached image,
 * re-rendered only when marked dirty by a change, scroll, resize, zoom or new document, or when
 * the viewport's pixel size changes. DocumentOrigin links the scroll values to where the extent is
 * drawn, centring it on whole pixels when it fits. Mouse input on the picture is swallowed.
 */
#include "app/ImageEnViewWidget.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vellumor {

TImageEnViewWidget::TImageEnViewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
}

TImageEnViewWidget::~TImageEnViewWidget() { SetDocument(nullptr); }

void TImageEnViewWidget::SetDocument(TImageEnView* document) {
    // The old subscription has to be removed through the old document before document_ is
    // replaced; 0 marks no subscription.
    if (document_) document_->Unsubscribe(subscription_);
    document_ = document;
    subscription_ = 0;
    if (document_) subscription_ = document_->Subscribe([this](TViewChange change) { DocumentChanged(change); });
    extent_ = document_ ? vellumor::LayersExtent(*document_) : TDocExtent{};
    UpdateScrollBars();
    Invalidate();
}

void TImageEnViewWidget::DocumentChanged(TViewChange) {
    // Stages notify several times per rebuild; the work here is cheap and the repaint coalesces.
    const TDocExtent extent = vellumor::LayersExtent(*document_);
    // Scroll ranges are recomputed only when the extent really changes; every notification still
    // repaints.
    if (!(extent == extent_)) {
        extent_ = extent;
        UpdateScrollBars();
    }
    Invalidate();
}

void TImageEnViewWidget::Invalidate() {
    dirty_ = true;
    viewport()->update();
}

void TImageEnViewWidget::UpdateScrollBars() {
    const double scale = zoom_ / 100.0;
    const double zoomedW = extent_.Width * scale;
    const double zoomedH = extent_.Height * scale;
    const QSize full = maximumViewportSize();
    const int barW = verticalScrollBar()->sizeHint().width();
    const int barH = horizontalScrollBar()->sizeHint().height();
    // Each bar takes room from the other axis, so one can force the other: with a 500×400 view,
    // 17-pixel bars and a zoomed 600×390 document, the horizontal bar leaves 383 in height, so 390
    // then needs a vertical bar too.
    bool needH = zoomedW > full.width();
    bool needV = zoomedH > full.height();
    if (needH && !needV) needV = zoomedH > full.height() - barH;
    if (needV && !needH) needH = zoomedW > full.width() - barW;
    const int viewW = std::max(0, full.width() - (needV ? barW : 0));
    const int viewH = std::max(0, full.height() - (needH ? barH : 0));
    // The range is the overflow beyond the visible size; e.g. 600 wide in a 483-pixel view gives 0
    // to 117.
    const int rangeW = needH ? std::max(0, int(std::ceil(zoomedW)) - viewW) : 0;
    const int rangeH = needV ? std::max(0, int(std::ceil(zoomedH)) - viewH) : 0;
    horizontalScrollBar()->setRange(0, rangeW);
    horizontalScrollBar()->setPageStep(std::max(1, viewW));
    horizontalScrollBar()->setSingleStep(std::max(1, viewW / 20));
    verticalScrollBar()->setRange(0, rangeH);
    verticalScrollBar()->setPageStep(std::max(1, viewH));
    verticalScrollBar()->setSingleStep(std::max(1, viewH / 20));
}

QPointF TImageEnViewWidget::DocumentOrigin() const {
    const double scale = zoom_ / 100.0;
    const double zoomedW = extent_.Width * scale;
    const double zoomedH = extent_.Height * scale;
    const QSize view = viewport()->size();
    // A document smaller than the view sits in its middle, on whole pixels so it stays crisp.
    const double x = zoomedW <= view.width() ? std::floor((view.width() - zoomedW) / 2)
                                             : -double(horizontalScrollBar()->value());
    const double y = zoomedH <= view.height() ? std::floor((view.height() - zoomedH) / 2)
                                              : -double(verticalScrollBar()->value());
    return {x, y};
}

void TImageEnViewWidget::SetZoom(double zoom) {
    if (!(zoom > 0) || zoom == zoom_) return;
    const QSizeF view = viewport()->size();
    const QPointF origin = DocumentOrigin();
    const double oldScale = zoom_ / 100.0;
    // Document point (relative to the extent) at the middle of the view.
    const double cx = (view.width() / 2.0 - origin.x()) / oldScale;
    const double cy = (view.height() / 2.0 - origin.y()) / oldScale;
    zoom_ = zoom;
    UpdateScrollBars();
    const double scale = zoom_ / 100.0;
    // The viewport may gain or lose scroll bars; the page steps already hold its coming size.
    const double newW = horizontalScrollBar()->pageStep();
    const double newH = verticalScrollBar()->pageStep();
    // setValue clamps to the new range, so near an edge the point shifts instead of staying
    // centred.
    horizontalScrollBar()->setValue(int(std::lround(cx * scale - newW / 2.0)));
    verticalScrollBar()->setValue(int(std::lround(cy * scale - newH / 2.0)));
    Invalidate();
}

void TImageEnViewWidget::ScrollToTopLeft() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

const QImage& TImageEnViewWidget::ViewportImage() {
    // Drawn in device pixels, so the picture stays sharp on screens with several per point.
    const qreal ratio = std::max<qreal>(1.0, viewport()->devicePixelRatioF());
    const QSize size = viewport()->size() * ratio;
    if (dirty_ || cache_.size() != size) {
        if (cache_.size() != size) cache_ = QImage(size, QImage::Format_RGB32);
        if (!cache_.isNull()) {
            const int square = int(std::lround(16 * ratio));
            if (document_) {
                // Zoom and origin are scaled by the ratio so rendering lands in device pixels;
                // e.g. ratio 2 at 100% renders at 200% into a buffer twice the viewport's size.
                RenderView(*document_, extent_, zoom_ * ratio, DocumentOrigin() * ratio, cache_, square);
            } else {
                TImageEnView empty;
                // With no document, an empty local document is rendered so the viewport is still
                // filled.
                RenderView(empty, {}, zoom_, {}, cache_, square);
            }
            // This ratio makes drawImage at (0, 0) map the device-pixel buffer back onto the
            // logical viewport.
            cache_.setDevicePixelRatio(ratio);
        }
        dirty_ = false;
    }
    return cache_;
}

void TImageEnViewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QImage& image = ViewportImage();
    if (!image.isNull()) painter.drawImage(0, 0, image);
}

void TImageEnViewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes the room for the bars, so ranges and page steps are recomputed.
    UpdateScrollBars();
    Invalidate();
}

// Scrolling only moves the origin; the cache is re-rendered rather than its pixels shifted.
void TImageEnViewWidget::scrollContentsBy(int, int) { Invalidate(); }

// No mouse interaction with the picture: clicks and drags are taken and ignored.
void TImageEnViewWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TImageEnViewWidget::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void TImageEnViewWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace vellumor
