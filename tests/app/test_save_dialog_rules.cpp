/*
 * Checks the save dialog's rules: the fixed list of sixteen type filters, which filter is
 * preselected from the name held earlier, how a bare name gains an extension, and how the folder
 * is split off a path.
 */
#include <gtest/gtest.h>

#include "app/SaveDialogRules.h"

namespace vellumor {
namespace {

TEST(SaveDialogRules, TypeListHasTheSixteenEntriesInOrder) {
    const auto& e = SaveDialogFilters();
    ASSERT_EQ(e.size(), 16u);
    EXPECT_EQ(e[0].Description, "TIFF Bitmap (*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif)");
    EXPECT_EQ(e[0].Extensions, (std::vector<std::string>{"tif", "tiff", "fax", "g3n", "g3f", "xif"}));
    // Filter indices passed to the functions below are one-based, so entry 6 here is index 7, the
    // PNG filter.
    EXPECT_EQ(e[6].Patterns, "*.png");
    EXPECT_EQ(e[8].Description, "Portable Pixmap, GrayMap, BitMap (*.pxm;*.ppm;*.pgm;*.pbm)");
    EXPECT_EQ(e[15].Description, "Photoshop PSD (*.psd)");
}

TEST(SaveDialogRules, PreselectionFollowsTheEarlierNameAndFallsBackToPng) {
    struct Case { const char* held; int index; };
    // An empty name selects PNG (7), and a known extension, matched without regard to case,
    // selects its entry; an unknown or absent extension, including a dot that sits only in a
    // folder name, selects the first entry.
    for (const Case& c : {Case{"", 7}, Case{"/tmp/x.jpg", 3}, Case{"/tmp/x.JPEG", 3}, Case{"/tmp/x.png", 7},
                          Case{"/tmp/x.psd", 16}, Case{"/tmp/x.eps", 13}, Case{"/tmp/x.ps", 13},
                          Case{"/tmp/x.pix", 8}, Case{"/tmp/x.g3n", 1}, Case{"/tmp/x.abc", 1},
                          Case{"/tmp/x.j2k", 12}, Case{"/tmp/noext", 1}, Case{"/tmp/a.b/noext", 1}}) {
        EXPECT_EQ(PreselectedFilterIndex(c.held), c.index) << c.held;
    }
}

TEST(SaveDialogRules, NameWithoutExtensionGetsTheEntrysFirstOne) {
    EXPECT_EQ(AppendDefaultExtension("/tmp/out", 3), "/tmp/out.jpg");
    EXPECT_EQ(AppendDefaultExtension("/tmp/out", 2), "/tmp/out.gif");
    EXPECT_EQ(AppendDefaultExtension("/tmp/out", 16), "/tmp/out.psd");
    EXPECT_EQ(AppendDefaultExtension("/tmp/out.bmp", 3), "/tmp/out.bmp");
    EXPECT_EQ(AppendDefaultExtension("/tmp/a.d/out", 7), "/tmp/a.d/out.png");
}

TEST(SaveDialogRules, FolderPartKeepsTheTrailingDelimiter) {
    EXPECT_EQ(FolderPart("/home/me/pics/cat.png"), "/home/me/pics/");
    EXPECT_EQ(FolderPart("cat.png"), "");
}

}  // namespace
}  // namespace vellumor
