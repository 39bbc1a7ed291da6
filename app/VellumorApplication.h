#pragma once
// The application object. An exception that escapes an event handler ends up here and becomes
// the default error report: a box with the error's message (a full stop added when it lacks
// one) under the application title, with the error icon; then the program goes on.
#include <exception>

#include <QApplication>

namespace vellumor {

class TVellumorApplication : public QApplication {
    Q_OBJECT
public:
    TVellumorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
};

// The title shown on the error report and the main window.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The message as the error report shows it.
QString ErrorReportText(const QString& message);
QString ErrorReportText(const std::exception& error);
// Shows the error report for an exception caught at a boundary.
void ShowErrorReport(const std::exception& error);
void ShowErrorReport(const QString& message);

}  // namespace vellumor
