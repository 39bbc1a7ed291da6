#pragma once
// A picture from our resources, stretched over the widget (the top bar's gradient, the small
// landscape between the side buttons).
#include <QSvgRenderer>
#include <QWidget>

namespace vellumor {

class TPictureBox : public QWidget {
    Q_OBJECT
public:
    TPictureBox(const QString& resource, QWidget* parent = nullptr);

    // Keeps the picture stretched over the whole parent, behind its other children.
    void FillParent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer picture_;
};

}  // namespace vellumor
