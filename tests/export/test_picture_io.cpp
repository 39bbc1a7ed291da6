/*
 * Tests the picture I/O object a document hands out, covering loads from files and memory and
 * saves to files. On a load, the extension picks the reader, and content detection can take over
 * when that reader refuses the data. On a save, the extension or an explicit type picks the
 * writer. Each test fetches the I/O object of a fresh document through PictureIO and checks
 * Params.FileType after each call, because loads and saves both record the type they used. Every
 * file goes into the fixture's temporary folder, so FolderEntries can show that a refused or
 * failed save leaves no extra file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "export/FileTypes.h"
#include "export/TImageEnIO.h"

namespace vellumor {
namespace {

using namespace vellumor::testing;
using Bytes = std::vector<std::uint8_t>;

// Holds one temporary folder for each test; every path a test writes is made with folder.File.
class PictureIOTest : public ::testing::Test {
protected:
    TTempFolder folder;

    // Always writes PNG bytes whatever the name's extension, so a test can see how the extension
    // alone steers the reader; the true argument gives the ramp an alpha plane, and the full path
    // is returned.
    std::string SavePng(const std::string& name, int width = 7, int height = 5) {
        const std::string path = folder.File(name);
        WriteBytes(path, WriteAs(ioPNG, MakeRampPicture(width, height, true)));
        return path;
    }
    // Sorted so that comparing with an expected list does not depend on the order of directory
    // iteration.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.Path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PictureIOTest, LoadsByExtensionAndRecordsTheType) {
    TImageEnView doc;
    TImageEnIO& io = PictureIO(doc);
    // The same document must give back the same I/O object each time, which lets Params carry over
    // between calls in the later tests.
    EXPECT_EQ(&io, &PictureIO(doc));
    ASSERT_TRUE(io.LoadImageFile(SavePng("a.PNG")));
    EXPECT_EQ(io.Params.FileType, ioPNG);
    EXPECT_EQ(io.Params.ImageCount, 1);
    EXPECT_EQ(doc.CurrentBitmap().Width(), 7);
    EXPECT_TRUE(doc.CurrentBitmap().HasAlphaPlane());
}

TEST_F(PictureIOTest, FallsBackToTheContentWhenTheExtensionLies) {
    struct TCase {
        std::string Name;
        bool DetectByContent;
        bool Loaded;
    };
    // The second argument turns content detection on; without it, a PNG named as a JPEG or with an
    // unknown extension must fail to load.
    const std::vector<TCase> cases = {
        {"lies.jpg", true, true},   // a JPEG reader refuses it, the content says PNG
        {"lies.jpg", false, false},
        {"noext", true, true},
        {"other.dat", true, true},
        {"other.dat", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name + (c.DetectByContent ? " detect" : " no detect"));
        TImageEnView doc;
        TImageEnIO& io = PictureIO(doc);
        EXPECT_EQ(io.LoadImageFile(SavePng(c.Name), c.DetectByContent), c.Loaded);
        // A failed load on a fresh document leaves FileType at 0 and the bitmap empty, with width
        // 0.
        EXPECT_EQ(io.Params.FileType, c.Loaded ? ioPNG : 0);
        EXPECT_EQ(doc.CurrentBitmap().Width(), c.Loaded ? 7 : 0);
    }
}

TEST_F(PictureIOTest, AFailedLoadChangesNothing) {
    TImageEnView doc;
    TImageEnIO& io = PictureIO(doc);
    ASSERT_TRUE(io.LoadImageFile(SavePng("good.png", 3, 2)));
    const TIEBitmap before = doc.CurrentBitmap();

    // Cut to half its length, so the data end partway through a valid file.
    Bytes truncated = WriteAs(ioPNG, MakeRampPicture(40, 40, false));
    truncated.resize(truncated.size() / 2);
    WriteBytes(folder.File("half.png"), truncated);
    WriteBytes(folder.File("junk.png"), Bytes(100, 0x42));
    io.Params.FileType = ioGIF;  // as if the last file had been a GIF
    // Truncated data, filler bytes, an absent file and a directory must each fail through both
    // entry points without touching FileType or the 3 x 2 picture loaded first.
    for (const char* name : {"half.png", "junk.png", "missing.png", "."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(io.LoadImageFile(folder.File(name)));
        EXPECT_FALSE(ReadPictureFile(doc, folder.File(name)));
        EXPECT_EQ(io.Params.FileType, ioGIF);
        ASSERT_EQ(doc.CurrentBitmap().Width(), 3);
        // Nine bytes is the whole of row 1 at three bytes a pixel.
        EXPECT_EQ(std::memcmp(doc.CurrentBitmap().Scanline(1), before.Scanline(1), 9), 0);
    }
}

TEST_F(PictureIOTest, ReadPictureFileSetsTheRawSwitchesAndLoads) {
    TImageEnView doc;
    // ReadPictureFile must leave these raw-decoding settings on the document's params even for a
    // PNG, including the 800 x 800 minimum preview size.
    EXPECT_TRUE(ReadPictureFile(doc, SavePng("x.png")));
    const TIOParams& p = PictureIO(doc).Params;
    EXPECT_TRUE(p.RawDecodeFlag);
    EXPECT_TRUE(p.MatchRawToPreview);
    EXPECT_TRUE(p.PreferEmbeddedPreview);
    EXPECT_EQ(p.PreviewMinWidth, 800);
    EXPECT_EQ(p.PreviewMinHeight, 800);
}

TEST_F(PictureIOTest, ProgressClimbsToOneHundred) {
    TImageEnView doc;
    TImageEnIO& io = PictureIO(doc);
    std::vector<int> seen;
    io.OnProgress = [&](int percent) { seen.push_back(percent); };
    // 250 rows give the reader room to report many steps while it reads.
    ASSERT_TRUE(io.LoadImageFile(SavePng("p.png", 30, 250)));
    ASSERT_GE(seen.size(), 10u);  // reported while reading, not only at the end
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0);

    seen.clear();
    EXPECT_FALSE(io.LoadImageFile(folder.File("missing.png")));
    EXPECT_EQ(seen, std::vector<int>{100});  // the work finished, even though nothing was read
}

TEST_F(PictureIOTest, LoadsFromMemoryWithANameHint) {
    TImageEnView doc;
    TImageEnIO& io = PictureIO(doc);
    const Bytes png = WriteAs(ioPNG, MakeRampPicture(4, 4, false));
    // The name hint says GIF, but the bytes decide, so FileType records PNG; ten bytes, or a null
    // buffer of length zero, must fail.
    EXPECT_TRUE(io.LoadImageBuffer(png.data(), png.size(), "wrong.gif"));
    EXPECT_EQ(io.Params.FileType, ioPNG);
    EXPECT_FALSE(io.LoadImageBuffer(png.data(), 10));
    EXPECT_FALSE(io.LoadImageBuffer(nullptr, 0));
}

TEST_F(PictureIOTest, SavesWithTheWriterTheExtensionNames) {
    struct TCase {
        std::string Name;
        std::string Magic;
        int Type;
    };
    // Each extension alias must choose its writer, checked by the file's leading bytes and by the
    // recorded FileType; the ICO magic is built with an explicit length because it holds NUL
    // bytes.
    const std::vector<TCase> cases = {
        {"out.xif", "II*", ioTIFF},          {"out.G3N", "II*", ioTIFF},   {"out.JPE", "\xff\xd8\xff", ioJPEG},
        {"out.jfif", "\xff\xd8\xff", ioJPEG}, {"out.rle", "BM", ioBMP},     {"out.dib", "BM", ioBMP},
        {"out.pbm", "P4", ioPXM},            {"out.pgm", "P5", ioPXM},     {"out.pxm", "P6", ioPXM},
        {"out.ico", std::string("\0\0\1\0", 4), ioICO}, {"out.gif", "GIF8", ioGIF},
        {"out.png", "\x89PNG", ioPNG},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImageEnView doc;
        doc.CurrentBitmap() = MakeRampPicture(9, 4, true);
        TImageEnIO& io = PictureIO(doc);
        io.SaveImageFile(folder.File(c.Name));
        const Bytes bytes = ReadBytes(folder.File(c.Name));
        ASSERT_GE(bytes.size(), c.Magic.size());
        // Only the first Magic.size() bytes are compared.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.Magic.size())), c.Magic);
        EXPECT_EQ(io.Params.FileType, c.Type);
    }
}

// For an extension no writer claims, the save falls back to the last recorded type, or to JPEG
// when none is recorded; an explicit type argument beats both.
TEST_F(PictureIOTest, AnUnknownExtensionTakesTheLastTypeElseJpeg) {
    TImageEnView doc;
    doc.CurrentBitmap() = MakeRampPicture(9, 4, false);
    TImageEnIO& io = PictureIO(doc);
    io.SaveImageFile(folder.File("out.abc"));
    EXPECT_EQ(ReadBytes(folder.File("out.abc"))[0], 0xFF);  // JPEG
    EXPECT_EQ(io.Params.FileType, ioJPEG);

    io.SaveImageFile(folder.File("x.bmp"));
    io.SaveImageFile(folder.File("out.abc"));
    // The .bmp save recorded BMP, and the next unknown extension reuses it.
    EXPECT_EQ(ReadBytes(folder.File("out.abc"))[0], 'B');

    ASSERT_TRUE(io.LoadImageFile(SavePng("in.png")));
    io.SaveImageFile(folder.File("next.abc"));
    // Byte 1 is the 'P' of the PNG signature: the type recorded by the load carries over to the
    // save.
    EXPECT_EQ(ReadBytes(folder.File("next.abc"))[1], 'P');

    io.SaveImageFile(folder.File("explicit.abc"), ioGIF);
    EXPECT_EQ(ReadBytes(folder.File("explicit.abc"))[0], 'G');
}

TEST_F(PictureIOTest, RefusesTypesItCannotWriteAndCreatesNothing) {
    TImageEnView doc;
    doc.CurrentBitmap() = MakeRampPicture(9, 4, false);
    TImageEnIO& io = PictureIO(doc);
    // Each of these extensions names a type that cannot be written; the save must throw before any
    // file is created, so the folder stays empty.
    for (const char* name : {"out.iev", "out.all", "out.lyr", "out.ien", "out.svg", "out.dds"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(io.SaveImageFile(folder.File(name)), EPictureIOError);
    }
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(PictureIOTest, AFailedSaveLeavesTheEarlierFileAsItWas) {
    const std::string path = folder.File("keep.png");
    WriteBytes(path, Bytes{'o', 'l', 'd'});
    ::chmod(path.c_str(), 0640);

    // The failed save must keep the old bytes of keep.png and leave no other entry in the folder.
    TImageEnView doc;  // an empty picture cannot be written
    TImageEnIO& io = PictureIO(doc);
    EXPECT_THROW(io.SaveImageFile(path), EPictureIOError);
    EXPECT_EQ(ReadBytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"keep.png"});
    // A path inside a folder that does not exist must throw as well.
    EXPECT_THROW(io.SaveImageFile(folder.File("no-such-folder/x.png")), EPictureIOError);

    // A successful save replaces it and keeps its permissions.
    doc.CurrentBitmap() = MakeRampPicture(3, 3, false);
    io.SaveImageFile(path);
    EXPECT_EQ(ReadBytes(path)[1], 'P');
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The replaced file must keep mode 0640, set before the failed attempt.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"keep.png"});
}

}  // namespace
}  // namespace vellumor
