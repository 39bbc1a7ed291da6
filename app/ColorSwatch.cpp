/*
 * Holds one colour and fills itself with it inside a one-pixel frame, with a dotted inner
 * rectangle while focused. A left press released inside the swatch, or Space, Return or Enter,
 * emits Clicked. SetColor repaints and emits ColorChanged only when the colour really changes.
 */
#include "app/ColorSwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/WindowStyle.h"

namespace vellumor {

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(TColor color) {
    // An equal colour returns here, so setting the same value emits no ColorChanged.
    if (color == color_) return;
    color_ = color;
    update();
    emit ColorChanged(color_);
}

void TColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(color_));
    painter.setPen(ToQColor(kFrameColor));
    // Shrinking by one pixel on the right and bottom keeps the pen's outline inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QPen pen(ToQColor(kSelectionFrame));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void TColorSwatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        // A press dragged outside before release clears the press without emitting Clicked.
        if (rect().contains(event->position().toPoint())) emit Clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void TColorSwatch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit Clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace vellumor
