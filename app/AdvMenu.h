#pragma once
// A drop-down menu in the window's menu look: white, with an icon bar down the left side in a
// gradient from white into light blue, and no border.
#include <QMenu>

namespace vellumor {

class TAdvMenu : public QMenu {
    Q_OBJECT
public:
    TAdvMenu(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vellumor
