#pragma once
// A page of the settings page control whose published "Caption" is its tab's text.
#include <QWidget>

namespace vellumor {

class TTabSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TTabSheet(QWidget* parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
};

}  // namespace vellumor
