#pragma once
// A settings group: no box, but an underline below the title row that fades from the frame
// colour into the page, and a soft band behind the title. The title itself is a separate label
// (or check box) placed at the group's top-left corner.
#include <QFrame>

namespace vellumor {

class TRzGroupBox : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TRzGroupBox(QWidget* parent = nullptr);

    // Kept for the published property; the designed caption is a single blank and is not drawn.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_ = QStringLiteral(" ");
};

}  // namespace vellumor
