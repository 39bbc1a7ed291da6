/*
 * Tests the helpers that read file names out of drop data, counted from one, and the open dialog's
 * type filter list built from the available image readers.
 */
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/OpenPictureDialog.h"
#include "app/UnitDrag.h"

namespace vellumor {
namespace {

TEST(UnitDrag, CountAndNamesCountingFromOne) {
    QMimeData drop;
    // A file name of over 300 characters checks that names come back whole, without any length
    // cut.
    const QString longName = QStringLiteral("/tmp/") + QString(300, u'x') + QStringLiteral(".png");
    drop.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), QUrl::fromLocalFile(longName),
                  QUrl(QStringLiteral("https://example.org/c.png"))});
    // The count includes the web URL, so it counts every URL. DroppedFileName returns empty for a
    // non-local URL and for any index outside 1..count.
    EXPECT_EQ(DroppedFileCount(drop), 3);
    EXPECT_EQ(DroppedFileName(drop, 1), QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(DroppedFileName(drop, 2), longName);
    EXPECT_TRUE(DroppedFileName(drop, 3).isEmpty());  // not a local file
    EXPECT_TRUE(DroppedFileName(drop, 0).isEmpty());
    EXPECT_TRUE(DroppedFileName(drop, 4).isEmpty());
}

TEST(UnitDrag, DropWithoutFiles) {
    QMimeData drop;
    drop.setText(QStringLiteral("just text"));
    EXPECT_EQ(DroppedFileCount(drop), 0);
    EXPECT_TRUE(DroppedFileName(drop, 1).isEmpty());
}

TEST(OpenPictureDialog, TypeListComesFromTheReaders) {
    const QStringList filters = TOpenPictureDialog::ReadableNameFilters();
    // The first filter must gather the common picture patterns, and the last one matches any file.
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters.front().startsWith(QStringLiteral("All pictures (")));
    for (const char* pattern : {"*.png", "*.jpg", "*.bmp"}) EXPECT_TRUE(filters.front().contains(QString::fromLatin1(pattern)));
    EXPECT_EQ(filters.back(), QStringLiteral("All files (*)"));
}

}  // namespace
}  // namespace vellumor
