/*
 * Paints only the group's decoration: a band over the title row fading from the gradient-stop
 * colour to transparent, and a one-pixel line under it fading from the frame colour into the stop
 * colour.
 */
#include "app/GroupBox.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/WindowStyle.h"

namespace vellumor {

namespace {
constexpr int kTitleRow = 16;  // height of the title row above the underline
}

TRzGroupBox::TRzGroupBox(QWidget* parent) : QFrame(parent) {}

void TRzGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor frame = ToQColor(kFrameColor);
    const QColor stop = ToQColor(kGroupGradientStop);

    QLinearGradient band(0, 0, width(), 0);
    QColor bandStart = stop;
    // Alpha 150 of 255 on the left and 0 on the right lets the band fade into the page.
    bandStart.setAlpha(150);
    QColor bandEnd = stop;
    bandEnd.setAlpha(0);
    band.setColorAt(0, bandStart);
    band.setColorAt(1, bandEnd);
    painter.fillRect(QRect(0, 0, width(), kTitleRow), band);

    QLinearGradient line(0, 0, width(), 0);
    line.setColorAt(0, frame);
    line.setColorAt(1, stop);
    painter.fillRect(QRect(0, kTitleRow, width(), 1), line);
}

}  // namespace vellumor
