/*
 * Checks three extension lookups against tables of names and expected results.
 * FileTypeFromExtension returns a plain number and, as the cases require, also accepts trailing
 * parts of listed extensions. SaveIOTypeFromExtension accepts whole extensions only, and
 * IsReadableImageFile admits video names only when its flag is set. The cases cover dots inside
 * folder names, a bare trailing dot and empty input, where the three functions give different
 * answers that a change must keep.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/FileTypes.h"
#include "export/TIOParams.h"

namespace vellumor {
namespace {

// A file name and the number FileTypeFromExtension must return for it; 0 means no match.
struct TNameCase {
    std::string Name;
    int Code;
};

TEST(FileTypeFromExtension, ClassifiesNamesByTheirExtension) {
    // The expected codes are literal numbers rather than named constants, so the table fixes the
    // numbering itself as well as the matching.
    const std::vector<TNameCase> cases = {
        // Every row of the table by its own names.
        {"a.tif", 1}, {"a.TIFF", 1}, {"a.fax", 1}, {"a.gif", 2}, {"a.jpg", 3}, {"a.jpeg", 3}, {"a.jpe", 3},
        {"a.pcx", 4}, {"a.bmp", 5}, {"a.dib", 5}, {"a.rle", 5}, {"a.ico", 6}, {"a.png", 7}, {"a.tga", 8},
        {"a.targa", 8}, {"a.vda", 8}, {"a.icb", 8}, {"a.vst", 8}, {"a.pix", 8}, {"a.pxm", 9}, {"a.ppm", 9},
        {"a.pgm", 9}, {"a.pbm", 9}, {"a.wbmp", 10}, {"a.jp2", 11}, {"a.j2k", 12}, {"a.jpc", 12},
        {"a.j2c", 12}, {"a.ps", 13}, {"a.eps", 13}, {"a.pdf", 14}, {"a.dcx", 15}, {"a.psd", 16},
        {"a.iev", 17}, {"a.lyr", 18}, {"a.all", 19}, {"a.avi", 20},
        // Case never matters.
        {"photo.JPG", 3}, {"photo.jpg", 3}, {"photo.Jpeg", 3},
        // Tails of listed names are found by containment.
        {"a.ax", 1}, {"a.f", 1}, {"a.ff", 1}, {"a.if", 1}, {"a.iff", 1}, {"a.x", 1},
        {"a.e", 3}, {"a.eg", 3}, {"a.g", 3}, {"a.pe", 3}, {"a.peg", 3}, {"a.pg", 3},
        {"a.b", 5}, {"a.ib", 5}, {"a.le", 5}, {"a.mp", 5}, {"a.p", 5},
        {"a.a", 8}, {"a.arga", 8}, {"a.cb", 8}, {"a.da", 8}, {"a.ga", 8}, {"a.ix", 8}, {"a.rga", 8},
        {"a.st", 8}, {"a.t", 8},
        {"a.bm", 9}, {"a.gm", 9}, {"a.m", 9}, {"a.pm", 9}, {"a.xm", 9},
        {"a.2c", 12}, {"a.2k", 12}, {"a.c", 12}, {"a.k", 12}, {"a.pc", 12},
        {"a.s", 13},
        // Equal rows need the whole name; WBMP is not inside the BMP list.
        {"a.wbmp", 10}, {"a.if2", 0}, {"a.pn", 0}, {"a.ng", 0}, {"a.gi", 0},
        // A bare dot leaves ";", which the first list contains.
        {"a.", 1}, {"C:\\pics\\photo.", 1},
        // Names outside the lists, and no extension at all.
        {"a.jif", 0}, {"a.xif", 0}, {"a.g3n", 0}, {"a.g3f", 0}, {"notes.txt", 0}, {"photo", 0}, {"", 0},
        // Dots that belong to a folder.
        {"C:\\pics.d\\photo", 0}, {"C:\\pics.tif\\photo", 0}, {"/home/pics.png/photo", 0}, {"C:a.png:x", 0},
        {"/home/pics.d/photo.png", 7},
    };
    // The name is printed with a failure, so the failing row can be identified.
    for (const TNameCase& c : cases) EXPECT_EQ(FileTypeFromExtension(c.Name), c.Code) << c.Name;
}

TEST(IsReadableImageFile, AdmitsPicturesAndVideoOnlyWithTheFlag) {
    // Unlike FileTypeFromExtension, which gives 1 for a bare trailing dot and 0 for "xif", this
    // function rejects "photo." and accepts "e.xif". A dot inside a folder name still does not
    // count.
    const std::vector<std::pair<std::string, bool>> withoutVideo = {
        {"x.png", true},      {"X.PNG", true},     {"a/b.jpeg", true}, {"c.jfif", true}, {"d.tif", true},
        {"e.xif", true},      {"f.gif", true},     {"g.bmp", true},    {"h.rle", true},  {"i.ico", true},
        {"j.cur", true},      {"k.pbm", true},     {"clip.avi", false}, {"clip.MPEG", false},
        {"clip.wmv", false},  {"notes.txt", false}, {"photo", false},   {"photo.", false},
        {"dir.png/file", false},
    };
    for (const auto& [name, expected] : withoutVideo) EXPECT_EQ(IsReadableImageFile(name, false), expected) << name;
    // With the flag set, video extensions pass in any letter case, while a non-picture name still
    // fails.
    for (const char* video : {"clip.avi", "clip.MPEG", "clip.mpe", "clip.mpg", "clip.Wmv"})
        EXPECT_TRUE(IsReadableImageFile(video, true)) << video;
    EXPECT_FALSE(IsReadableImageFile("notes.txt", true));
}

TEST(SaveIOTypeFromExtension, MapsTheSaveListExactly) {
    // Some save names are absent from the reading table, such as "xif" and "G3N" for ioTIFF.
    // Because matching is exact, "out.ff" is unknown here even though FileTypeFromExtension gives
    // "a.ff" 1. "cur" is readable but has no save type.
    const std::vector<std::pair<std::string, int>> cases = {
        {"out.xif", ioTIFF}, {"out.G3N", ioTIFF}, {"out.tif", ioTIFF}, {"out.gif", ioGIF},
        {"out.jif", ioJPEG}, {"out.JFIF", ioJPEG}, {"out.pcx", ioPCX}, {"out.dcx", ioDCX},
        {"out.rle", ioBMP},  {"out.png", ioPNG},  {"out.pix", ioTGA},  {"out.win", ioTGA},
        {"out.pbm", ioPXM},  {"out.ico", ioICO},  {"out.wbmp", ioWBMP}, {"out.jp2", ioJP2},
        {"out.j2c", ioJ2K},  {"out.eps", ioPS},   {"out.pdfa", ioPDF}, {"out.psb", ioPSD},
        {"out.jxr", ioHDP},  {"out.dds", ioDDS},  {"out.v2", ioDICOM}, {"out.all", ioALL},
        {"out.imageen", ioLYR}, {"out.iev", ioIEV}, {"out.svg", ioSVG},
        // Exact names only: no containment here.
        {"out.abc", ioUnknown}, {"out.ff", ioUnknown}, {"out.cur", ioUnknown}, {"out", ioUnknown},
        {"out.", ioUnknown},
    };
    // "G3N" and "JFIF" show that letter case is ignored here too.
    for (const auto& [name, type] : cases) EXPECT_EQ(SaveIOTypeFromExtension(name), type) << name;
}

}  // namespace
}  // namespace vellumor
