/*
 * Draws an SVG resource stretched to fill the widget, ignoring its aspect ratio, and lets mouse
 * events pass through. FillParent places it beneath the parent's other children, and an event
 * filter on the parent keeps it the parent's size.
 */
#include "app/PictureBox.h"

#include <QEvent>
#include <QPainter>

namespace vellumor {

TPictureBox::TPictureBox(const QString& resource, QWidget* parent) : QWidget(parent), picture_(resource) {
    picture_.setAspectRatioMode(Qt::IgnoreAspectRatio);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPictureBox::FillParent() {
    if (!parentWidget()) return;
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    lower();
}

bool TPictureBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The filter only watches; passing the event on lets the parent handle its own resize as
    // usual.
    return QWidget::eventFilter(watched, event);
}

void TPictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    picture_.render(&painter, QRectF(rect()));
}

}  // namespace vellumor
