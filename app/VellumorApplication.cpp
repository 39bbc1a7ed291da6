/*
 * Keeps the application title, formats error text and turns exceptions that escape event delivery
 * into error boxes. Every event passes through notify, so a std::exception or any other throw from
 * a handler becomes a report on the active window, and the event counts as unhandled. The title
 * lives in a function-local static that SetApplicationTitle writes and each report reads. The
 * palette colour provider is installed at construction and again whenever the application palette
 * changes.
 */
#include "app/VellumorApplication.h"

#include <new>

#include "app/DialogService.h"
#include "platform/qt/SystemColors.h"

namespace vellumor {

namespace {
QString& TitleStorage() {
    static QString title;
    return title;
}
}  // namespace

QString ApplicationTitle() { return TitleStorage(); }
void SetApplicationTitle(const QString& title) { TitleStorage() = title; }

QString ErrorReportText(const QString& message) {
    // Empty text comes back as it is; "Disk full" becomes "Disk full." and "Done." is left alone.
    if (message.isEmpty() || message.endsWith(u'.')) return message;
    return message + u'.';
}

QString ErrorReportText(const std::exception& error) {
    // Out of memory gets a fixed text instead of what(), so the report does not depend on the
    // exception's message.
    if (dynamic_cast<const std::bad_alloc*>(&error)) return ErrorReportText(QStringLiteral("Out of memory"));
    return ErrorReportText(QString::fromUtf8(error.what()));
}

void ShowErrorReport(const QString& message) {
    Dialogs().MessageBox(QApplication::activeWindow(), ErrorReportText(message), ApplicationTitle(), kMbOk | kMbIconError);
}

void ShowErrorReport(const std::exception& error) {
    Dialogs().MessageBox(QApplication::activeWindow(), ErrorReportText(error), ApplicationTitle(), kMbOk | kMbIconError);
}

TVellumorApplication::TVellumorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    InstallPaletteColorProvider(palette());
}

bool TVellumorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorReport(error);
    } catch (...) {
        ShowErrorReport(QStringLiteral("Unknown error"));
    }
    return false;
}

bool TVellumorApplication::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange) InstallPaletteColorProvider(palette());
    return QApplication::event(event);
}

}  // namespace vellumor
