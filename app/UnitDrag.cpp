/*
 * Turns a drop's URL list into file names: DroppedFileCount counts the URLs, and DroppedFileName
 * maps a 1-based index to a local path.
 */
#include "app/UnitDrag.h"

#include <QUrl>

namespace vellumor {

int DroppedFileCount(const QMimeData& drop) { return drop.hasUrls() ? int(drop.urls().size()) : 0; }

QString DroppedFileName(const QMimeData& drop, int n) {
    if (n < 1 || n > DroppedFileCount(drop)) return {};
    const QUrl url = drop.urls().at(n - 1);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace vellumor
