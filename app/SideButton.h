#pragma once
// A two-state picture button: drawn from our own pictures for the up, hot (under the mouse) and
// down states. The window puts the four side buttons in one exclusive group.
#include <QAbstractButton>
#include <QSvgRenderer>

namespace vellumor {

class TSideButton : public QAbstractButton {
    Q_OBJECT
public:
    // side is "left", "top", "right" or "bottom": it picks the pictures.
    TSideButton(const QString& side, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {33, 23}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSvgRenderer up_;
    QSvgRenderer hot_;
    QSvgRenderer down_;
};

}  // namespace vellumor
