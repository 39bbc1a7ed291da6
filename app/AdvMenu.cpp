/*
 * Paints a white menu background with a vertical strip at the left edge fading from white into the
 * selection colour, then lets QMenu draw the items over it.
 */
#include "app/AdvMenu.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/WindowStyle.h"

namespace vellumor {

namespace {
constexpr int kIconBarWidth = 26;
}

TAdvMenu::TAdvMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

void TAdvMenu::paintEvent(QPaintEvent* event) {
    {
        // Scoped so this painter is finished before QMenu::paintEvent opens its own painter on the
        // same widget.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QLinearGradient bar(0, 0, 0, height());
        bar.setColorAt(0, Qt::white);
        bar.setColorAt(1, ToQColor(kSelectionStart));
        painter.fillRect(QRect(0, 0, kIconBarWidth, height()), bar);
    }
    QMenu::paintEvent(event);
}

}  // namespace vellumor
