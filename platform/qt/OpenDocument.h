#pragma once
// Opens a document or web address with the desktop's associated program.
#include <functional>

#include <QString>
#include <QUrl>

namespace vellumor {

// A name with a scheme ("https://...", "file:///...") is taken as an address, anything else as a
// local file. A name that is empty once blanks and control characters are trimmed does nothing.
// Returns whether the desktop accepted the request; a failure is not reported to the user.
bool OpenDocument(const QString& name);

// The URL OpenDocument hands to the desktop for a name (empty for a blank name).
QUrl DocumentUrl(const QString& name);

// Replaces the desktop call (tests record the URL instead of starting a browser); an empty
// function restores QDesktopServices::openUrl.
using TUrlOpener = std::function<bool(const QUrl&)>;
void SetUrlOpener(TUrlOpener opener);
bool OpenUrl(const QUrl& url);

}  // namespace vellumor
