#pragma once
// A whole-number spin edit. Its value never leaves its range: a keystroke that would make the
// number fall outside it is refused, so a huge typed gap never reaches the reflection build.
// Buttons, arrow keys and the wheel step by 1; Page Up/Down and Ctrl with the wheel by 10.
// A field left blank reads as 0 and stays blank until something is typed or set.
#include <QSpinBox>

namespace vellumor {

class TRzSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TRzSpinEdit(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace vellumor
