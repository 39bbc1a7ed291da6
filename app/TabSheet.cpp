#include "app/TabSheet.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace vellumor {

namespace {

// The page sits in the tab widget's stack, so the tab widget is two parents up.
QTabWidget* OwningTabWidget(const QWidget* page) {
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs;
    return nullptr;
}

}  // namespace

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_StyledBackground); }

QString TTabSheet::Caption() const {
    if (QTabWidget* tabs = OwningTabWidget(this)) return tabs->tabText(tabs->indexOf(const_cast<TTabSheet*>(this)));
    return windowTitle();
}

void TTabSheet::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    if (QTabWidget* tabs = OwningTabWidget(this)) tabs->setTabText(tabs->indexOf(this), caption);
}

}  // namespace vellumor
