#pragma once
// The picture area: a scrolling widget that shows a layered document at a zoom. It listens to the
// document's change notification and repaints; it draws only the part of the document that is
// on screen, resampled at the current zoom, and keeps that picture until something changes.
// The mouse neither scrolls by dragging, zooms, selects nor moves layers.
#include <QAbstractScrollArea>
#include <QImage>

#include "app/ViewRenderer.h"
#include "imaging/TImageEnView.h"

namespace vellumor {

class TImageEnViewWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TImageEnViewWidget(QWidget* parent = nullptr);
    ~TImageEnViewWidget() override;

    // The document shown (not owned); null shows only the background.
    void SetDocument(TImageEnView* document);
    TImageEnView* Document() const { return document_; }

    // Zoom in percent; horizontal and vertical are always equal.
    double Zoom() const { return zoom_; }
    // Ignored when zoom is 0 or less or equal to the present zoom; otherwise the document point
    // in the middle of the view stays there as far as the scroll range allows.
    void SetZoom(double zoom);

    TDocExtent LayersExtent() const { return extent_; }
    // The whole view in screen pixels, room for the scroll bars included (there is no border).
    QSize ViewSize() const { return size(); }
    void ScrollToTopLeft();
    // Where the extent's top-left corner lands in the viewport.
    QPointF DocumentOrigin() const;

    // The viewport's picture as it is painted (rendered now when out of date).
    const QImage& ViewportImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void DocumentChanged(TViewChange change);
    void UpdateScrollBars();
    void Invalidate();

    TImageEnView* document_ = nullptr;
    int subscription_ = 0;
    double zoom_ = 100.0;
    TDocExtent extent_;
    QImage cache_;
    bool dirty_ = true;
};

}  // namespace vellumor
