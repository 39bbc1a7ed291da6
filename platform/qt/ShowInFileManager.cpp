/*
 * Shows a file selected in the desktop's file manager by sending the freedesktop FileManager1
 * ShowItems call over the session bus, or by calling a test override instead. The file's absolute
 * path becomes one fully encoded file URI, and the URL of its folder is the fallback whenever the
 * request is refused or fails. The D-Bus reply is handled later by a watcher, so the return value
 * only says that a request went out.
 */
#include "platform/qt/ShowInFileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

#include "platform/qt/OpenDocument.h"

namespace vellumor {

namespace {

TShowItemsCall& ShowItemsOverride() {
    static TShowItemsCall call;
    return call;
}

}  // namespace

void SetShowItemsCall(TShowItemsCall call) { ShowItemsOverride() = std::move(call); }

bool ShowInFileManager(const QString& fileName) {
    const QFileInfo info(fileName);
    const QStringList uris{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)};
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    // The override answers at once, so a refusal opens the folder straight away.
    if (ShowItemsOverride()) return ShowItemsOverride()(uris) || OpenUrl(folder);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return OpenUrl(folder);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    // The file manager may need a moment to start; the window does not wait for it. When no file
    // manager takes the call, the folder is opened instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), QCoreApplication::instance());
    // The watcher is parented to the application object until deleteLater frees it after the
    // reply.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* w) {
        if (w->isError()) OpenUrl(folder);
        w->deleteLater();
    });
    return true;
}

}  // namespace vellumor
