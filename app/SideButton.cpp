/*
 * Paints a checkable button from three SVG pictures: the down picture while checked or pressed,
 * the hot one under the mouse, and the up one otherwise, plus a dotted frame when it has focus.
 * Hover events and a repaint on entering and leaving keep the hot picture in step with the mouse.
 */
#include "app/SideButton.h"

#include <QPainter>

namespace vellumor {

TSideButton::TSideButton(const QString& side, QWidget* parent)
    : QAbstractButton(parent),
      up_(QStringLiteral(":/icons/side_%1_up.svg").arg(side)),
      hot_(QStringLiteral(":/icons/side_%1_hot.svg").arg(side)),
      down_(QStringLiteral(":/icons/side_%1_down.svg").arg(side)) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    resize(sizeHint());
}

void TSideButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer* picture = &up_;
    if (isChecked() || isDown()) {
        picture = &down_;
    } else if (underMouse()) {
        picture = &hot_;
    }
    picture->render(&painter, QRectF(rect()));
    if (hasFocus()) {
        QPen pen(QColor(31, 95, 158));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The 2.5 inset puts the one-pixel line on pixel centres.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
    }
}

void TSideButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void TSideButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

}  // namespace vellumor
