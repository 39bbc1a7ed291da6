#include "platform/qt/ShowInFileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

#include "platform/qt/OpenDocument.h"

namespace vellumor {

namespace {

TShowItemsCall& ShowItemsOverride() {
    static TShowItemsCall call;
    return call;
}

bool CallShowItems(const QStringList& uris) {
    if (ShowItemsOverride()) return ShowItemsOverride()(uris);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

void SetShowItemsCall(TShowItemsCall call) { ShowItemsOverride() = std::move(call); }

bool ShowInFileManager(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    if (CallShowItems({uri})) return true;
    return OpenUrl(QUrl::fromLocalFile(info.absolutePath()));
}

}  // namespace vellumor
