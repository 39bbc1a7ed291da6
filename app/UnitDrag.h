#pragma once
// File names out of a drop from the file manager.
#include <QMimeData>
#include <QString>

namespace vellumor {

// The number of items dropped.
int DroppedFileCount(const QMimeData& drop);

// The full path of the n-th item (counting from 1), whatever its length; empty when n is out of
// range or the item is not a local file.
QString DroppedFileName(const QMimeData& drop, int n);

}  // namespace vellumor
