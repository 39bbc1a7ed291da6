#include "platform/qt/OpenDocument.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace vellumor {

namespace {

TUrlOpener& Opener() {
    static TUrlOpener opener;
    return opener;
}

bool IsBlankOrControl(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

QString Trimmed(const QString& name) {
    qsizetype begin = 0, end = name.size();
    while (begin < end && IsBlankOrControl(name[begin])) ++begin;
    while (end > begin && IsBlankOrControl(name[end - 1])) --end;
    return name.mid(begin, end - begin);
}

}  // namespace

void SetUrlOpener(TUrlOpener opener) { Opener() = std::move(opener); }

bool OpenUrl(const QUrl& url) {
    if (Opener()) return Opener()(url);
    return QDesktopServices::openUrl(url);
}

QUrl DocumentUrl(const QString& name) {
    const QString trimmed = Trimmed(name);
    if (trimmed.isEmpty()) return {};
    // A drive-less absolute path or a relative one is a file; "x:" with a one-letter scheme would
    // be a Windows drive, which we never see here, so any scheme of two or more letters counts.
    const QUrl asUrl(trimmed, QUrl::StrictMode);
    if (asUrl.isValid() && asUrl.scheme().size() >= 2) return asUrl;
    return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
}

bool OpenDocument(const QString& name) {
    const QUrl url = DocumentUrl(name);
    if (url.isEmpty()) return false;
    return OpenUrl(url);
}

}  // namespace vellumor
