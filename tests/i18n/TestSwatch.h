#pragma once
// A widget that keeps its own colour and a dialog-like object with a title, the way a window can
// publish properties that are not in the fixed table.
#include <QObject>
#include <QString>
#include <QWidget>

namespace vellumor::test {

class TTestSwatch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(unsigned Color READ color WRITE setColor)
    Q_PROPERTY(bool Flat READ flat WRITE setFlat)
    Q_PROPERTY(double Ratio READ ratio WRITE setRatio)

public:
    unsigned color() const { return color_; }
    void setColor(unsigned c) { color_ = c; }
    bool flat() const { return flat_; }
    void setFlat(bool f) { flat_ = f; }
    double ratio() const { return ratio_; }
    void setRatio(double r) { ratio_ = r; }

private:
    unsigned color_ = 0;
    bool flat_ = false;
    double ratio_ = 0.5;
};

class TTestDialogHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ title WRITE setTitle)
    Q_PROPERTY(int FilterIndex READ filterIndex WRITE setFilterIndex)

public:
    QString title() const { return title_; }
    void setTitle(const QString& t) { title_ = t; }
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int i) { filterIndex_ = i; }

private:
    QString title_;
    int filterIndex_ = 1;
};

}  // namespace vellumor::test
