#pragma once
// The background colour swatch: a small panel with a flat border showing one platform colour,
// clicked to choose another. Its colour is the published property "Color".
#include <QFrame>

#include "imaging/Color.h"

namespace vellumor {

class TColorSwatch : public QFrame {
    Q_OBJECT
    Q_PROPERTY(uint Color READ Color WRITE SetColor NOTIFY ColorChanged)
public:
    explicit TColorSwatch(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

signals:
    void Clicked();
    void ColorChanged(uint color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TColor color_ = clWhite;
    bool pressed_ = false;
};

}  // namespace vellumor
