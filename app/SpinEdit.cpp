#include "app/SpinEdit.h"

#include <QLineEdit>

namespace vellumor {

TRzSpinEdit::TRzSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAccelerated(false);
}

QValidator::State TRzSpinEdit::validate(QString& text, int& pos) const {
    // Blank reads as 0, which lies inside every range this window uses.
    if (text.trimmed().isEmpty() && minimum() <= 0 && maximum() >= 0) return QValidator::Acceptable;
    return QSpinBox::validate(text, pos);
}

int TRzSpinEdit::valueFromText(const QString& text) const {
    if (text.trimmed().isEmpty()) return 0;
    return QSpinBox::valueFromText(text);
}

void TRzSpinEdit::focusOutEvent(QFocusEvent* event) {
    if (lineEdit()->text().trimmed().isEmpty()) {
        // Keep the field blank: the base class would write "0" into it.
        QWidget::focusOutEvent(event);
        emit editingFinished();
        return;
    }
    QSpinBox::focusOutEvent(event);
}

}  // namespace vellumor
