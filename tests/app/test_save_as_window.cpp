// Save As from the window: the save dialog's set-up and preselection, the file written for each
// type, the PSD path, cancelling, failed writes and the box that offers to show the file.
#include <cstdlib>
#include <cstring>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "WindowTestSupport.h"
#include "app/DialogSettings.h"
#include "i18n/MessageTexts.h"
#include "app/SaveDialogRules.h"
#include "app/SaveImageDialog.h"
#include "app/SaveOptionsDialog.h"
#include "export/FileTypes.h"
#include "export/TImageEnIO.h"
#include "platform/qt/ShowInFileManager.h"

namespace vellumor::test {
namespace {

// Every expected size below comes from these: the full display is kW x 2 kH, the picture above and
// its mirror below.
constexpr int kW = 16;
constexpr int kH = 16;
const QRgb kPictureColour = qRgb(30, 60, 200);

// A flat picture with one white pixel at (0, 0): the background colour inside the picture.
QString WriteFlatPicture(const QString& path) {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(kPictureColour);
    // GifKeysTheBackgroundColour expects this pixel, and its mirror, to come out transparent.
    image.setPixel(0, 0, qRgb(255, 255, 255));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // An unreadable file reads as empty, so any startsWith check on it fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::uint32_t BigEndian32(const QByteArray& b, qsizetype at) {
    // Bytes are widened as unsigned before shifting, so one of 0x80 or more does not sign-extend
    // into the higher bits.
    auto u = [&](qsizetype i) { return std::uint32_t(std::uint8_t(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// Height, width and layer count recorded in a PSD file.
struct PsdFacts {
    std::uint32_t Height = 0, Width = 0;
    int Layers = 0;
};
PsdFacts ReadPsdFacts(const QString& path) {
    const QByteArray b = ReadBytes(path);
    // A file shorter than 64 bytes or without the PSD signature gives all-zero facts.
    if (b.size() < 64 || !b.startsWith("8BPS")) return {};
    // Height sits at offset 14 and width at 18, after signature, version, reserved bytes and
    // channel count; depth and colour mode end the fixed header at 26.
    PsdFacts facts{BigEndian32(b, 14), BigEndian32(b, 18), 0};
    qsizetype at = 26;
    at += 4 + BigEndian32(b, at);  // colour mode data
    at += 4 + BigEndian32(b, at);  // image resources
    at += 4 + 4;                   // layer and mask section length, layer info length
    // A file cut short before the layer count keeps its size but reports zero layers.
    if (at + 2 > b.size()) return facts;
    // The format allows a negative layer count, so its magnitude is taken.
    facts.Layers = std::abs(std::int16_t(std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1])));
    return facts;
}

class SaveAsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Each test starts with the flat picture opened through the dialog, so a save has
        // something to write.
        picture_ = WriteFlatPicture(TempPath(QStringLiteral("flat.png")));
        OpenThroughDialog(picture_);
        ASSERT_TRUE(form_->ImageLoaded());
        // Requests to show a file in the file manager are caught here; each call's URIs are
        // appended to shownItems_.
        SetShowItemsCall([this](const QStringList& uris) {
            shownItems_ << uris;
            return true;
        });
    }
    void TearDown() override {
        // The hook is cleared before the base tear-down so the next test starts without it.
        SetShowItemsCall({});
        WindowTest::TearDown();
    }

    // Answers the next save dialog with the name and entry and presses "Save As".
    void SaveAs(const QString& fileName, int filterIndex) {
        // The answer must be queued before the click that opens the dialog.
        dialogs_->SaveAnswers.push_back(TSaveDialogResult{fileName, filterIndex});
        QTest::mouseClick(form_->BtnSaveAs, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Layer 1 of the displayed document is the reflection; layer 0 is the picture.
    const TIEBitmap& Reflection() { return form_->DisplayDocument().ImageLayerAt(1).Image(); }
    // Rows are read as packed RGB triples, pixel x being the x-th triple of row y.
    RGB ReflectionColour(int x, int y) { return reinterpret_cast<const RGB*>(Reflection().Scanline(y))[x]; }
    int ReflectionAlpha(int x, int y) {
        const TIEBitmap* plane = Reflection().AlphaPlaneIfAny();
        // Without an alpha plane every pixel counts as opaque, 255.
        return plane ? plane->GetPixel8(x, y) : 255;
    }
    // A byte blended onto the white background: k + floor((c - k) * a / 256).
    static int OnWhite(int c, int a) {
        const int d = (c - 255) * a;
        // Integer division truncates toward zero, so the negative branch rounds away from zero to
        // keep the floor: c = 30, a = 128 gives d = -28800 and 255 - 113 = 142, where d / 256
        // would give 143.
        return 255 + (d >= 0 ? d / 256 : -((-d + 255) / 256));
    }
    QRgb FlattenedReflection(int x, int y) {
        const RGB c = ReflectionColour(x, y);
        const int a = ReflectionAlpha(x, y);
        return qRgb(OnWhite(c.r, a), OnWhite(c.g, a), OnWhite(c.b, a));
    }
    // White at the origin, the flat blue everywhere else.
    QRgb PictureColour(int x, int y) const { return x == 0 && y == 0 ? qRgb(255, 255, 255) : kPictureColour; }

    QString picture_;
    QStringList shownItems_;
};

TEST_F(SaveAsTest, InertUntilAPictureIsLoaded) {
    // Replaces the window the fixture opened a picture in with a fresh empty one; the fixture's
    // TearDown still runs afterwards.
    WindowTest::TearDown();
    WindowTest::SetUp();
    ASSERT_FALSE(form_->ImageLoaded());
    // Both the handler called directly and the menu action must do nothing.
    form_->M_SaveAsClick();
    form_->M_SaveAs->trigger();
    EXPECT_EQ(dialogs_->SaveDialogRuns, 0);
    EXPECT_TRUE(dialogs_->Messages.empty());
}

TEST_F(SaveAsTest, TheFirstDialogIsSetUpFromThePictureAndPreselectsPng) {
    // The picture's own type (BMP by its name) is recorded, but the dialog opens on PNG.
    const QString bmpNamed = TempPath(QStringLiteral("flat.bmp"));
    ASSERT_TRUE(QFile::copy(picture_, bmpNamed));
    OpenThroughDialog(bmpNamed);
    ASSERT_TRUE(form_->ImageLoaded());
    // Stays -1 if the hook never runs.
    int filterIndexWhileOpen = -1;
    dialogs_->DuringSaveDialog = [&](const TSaveDialogRequest&) {
        // Read while the dialog is up: the window's dialog component holds the picture's own type,
        // BMP, while the request asks for entry 7, PNG.
        filterIndexWhileOpen = form_->SaveImageEnDialog1->FilterIndex;
    };
    form_->M_SaveAs->trigger();
    ASSERT_EQ(dialogs_->SaveRequests.size(), 1u);
    const TSaveDialogRequest& r = dialogs_->SaveRequests[0];
    EXPECT_EQ(filterIndexWhileOpen, int(iftBMP));
    EXPECT_EQ(r.FilterIndex, 7);
    EXPECT_EQ(r.Title, QStringLiteral("另存为"));
    // The start folder is the picture's folder with a trailing slash.
    EXPECT_EQ(r.InitialDir, dir_.path() + u'/');
    EXPECT_EQ(r.Filter, QString::fromLatin1(kSaveDialogFilter));
    EXPECT_TRUE(r.FileName.isEmpty());
    // The request points at the document's own writer parameters, so edits made in the dialog land
    // there directly.
    EXPECT_EQ(r.WriterParams, &PictureIO(form_->DisplayDocument()).Params);
    EXPECT_TRUE(bool(r.Preview));
    // Cancelled: nothing written, nothing shown.
    EXPECT_TRUE(dialogs_->Messages.empty());
    // Two files: flat.png and its copy flat.bmp.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(SaveAsTest, TheNextDialogPreselectsTheTypeSavedLast) {
    struct Case {
        const char* name;
        int entryChosen;
        const char* written;
        int nextIndex;
    };
    for (const Case& c : {Case{"x.jpg", 7, "x.jpg", 3}, Case{"y.PSD", 7, "y.PSD", 16}, Case{"z.abc", 7, "z.abc", 1},
                          Case{"w.png", 3, "w.png", 7}, Case{"noext", 3, "noext.jpg", 3},
                          Case{"tga", 8, "tga.tga", 8}}) {
        // Each written name becomes the next dialog's name, and the next entry follows the written
        // extension: .jpg gives 3, .PSD 16 whatever its case, .png 7, an unknown .abc 1, and a
        // name that got its extension from the entry keeps that entry.
        SaveAs(TempPath(QString::fromLatin1(c.name)), c.entryChosen);
        EXPECT_TRUE(QFile::exists(TempPath(QString::fromLatin1(c.written)))) << c.name;
        EXPECT_EQ(form_->SaveImageEnDialog1->FileName, TempPath(QString::fromLatin1(c.written))) << c.name;
        form_->M_SaveAs->trigger();
        EXPECT_EQ(dialogs_->SaveRequests.back().FilterIndex, c.nextIndex) << c.name;
        EXPECT_EQ(dialogs_->SaveRequests.back().FileName, TempPath(QString::fromLatin1(c.written))) << c.name;
    }
}

TEST_F(SaveAsTest, ANameWithoutExtensionGetsTheSelectedEntrysFirstOne) {
    // Entry 3 turns "out" into out.jpg, and the JPEG start bytes show the content is JPEG, not
    // just the name.
    SaveAs(TempPath(QStringLiteral("out")), 3);
    const QString written = TempPath(QStringLiteral("out.jpg"));
    EXPECT_FALSE(QFile::exists(TempPath(QStringLiteral("out"))));
    EXPECT_TRUE(ReadBytes(written).startsWith("\xFF\xD8\xFF"));
    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    // The success text begins with the full written path on a line of its own.
    EXPECT_TRUE(dialogs_->Messages[0].Text.startsWith(written + u'\n'));
}

TEST_F(SaveAsTest, TheSuccessBoxHasTheNameAndTheTwoLinesAndOkShowsTheFile) {
    const QString name = TempPath(QStringLiteral("shown.png"));
    SaveAs(name, 7);
    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    const TShownMessage& box = dialogs_->Messages[0];
    EXPECT_EQ(box.Text.split(u'\n'),
              (QStringList{name, QStringLiteral("The file was saved successfully."),
                           QStringLiteral("Click \"OK\" to open the folder where the file is located.")}));
    EXPECT_EQ(box.Caption, QStringLiteral("Information"));
    EXPECT_EQ(box.Flags, 65);
    // The box got the default answer, OK, from the empty MessageAnswers queue, which leads to one
    // show call with the file's encoded URL.
    EXPECT_EQ(shownItems_, QStringList{QUrl::fromLocalFile(name).toString(QUrl::FullyEncoded)});

    // Cancel leaves the file manager alone.
    dialogs_->MessageAnswers.push_back(kIdCancel);
    SaveAs(TempPath(QStringLiteral("quiet.png")), 7);
    EXPECT_EQ(dialogs_->Messages.size(), 2u);
    EXPECT_EQ(shownItems_.size(), 1);

    // The texts in force are used, as a language file leaves them.
    MessageTexts().Ms_Info = QStringLiteral("Informatie");
    // ExpandLineBreaks turns each /n of the language-file text into a real line break, as the
    // expected text below shows.
    MessageTexts().Ms_Save = ExpandLineBreaks(QStringLiteral("een/ntwee/ndrie"));
    const QString other = TempPath(QStringLiteral("other.png"));
    SaveAs(other, 7);
    // Defaults are restored before the assertions, so a failing check cannot leave changed texts
    // for later tests.
    SetDefaultMessageTexts();
    ASSERT_EQ(dialogs_->Messages.size(), 3u);
    EXPECT_EQ(dialogs_->Messages[2].Text, other + QStringLiteral("\neen\ntwee\ndrie"));
    EXPECT_EQ(dialogs_->Messages[2].Caption, QStringLiteral("Informatie"));
}

TEST_F(SaveAsTest, PngKeepsTheFadeAsAlpha) {
    const QString name = TempPath(QStringLiteral("kept.png"));
    SaveAs(name, 7);
    QImage saved(name);
    // The PNG holds the whole display, picture above reflection: 16 x 32.
    ASSERT_EQ(saved.size(), QSize(kW, 2 * kH));
    ASSERT_TRUE(saved.hasAlphaChannel());
    saved = saved.convertToFormat(QImage::Format_ARGB32);
    // The fade really varies over the reflection, so the rows below say something.
    ASSERT_EQ(ReflectionAlpha(5, 0), 255);
    ASSERT_LT(ReflectionAlpha(5, kH - 1), 64);
    for (int y = 0; y < 2 * kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb got = saved.pixel(x, y);
            if (y < kH) {
                EXPECT_EQ(got, PictureColour(x, y)) << x << "," << y;
                continue;
            }
            const int a = ReflectionAlpha(x, y - kH);
            ASSERT_EQ(qAlpha(got), a) << x << "," << y;
            // A fully transparent pixel has no meaningful colour, so only its alpha is checked.
            if (a == 0) continue;
            const RGB c = ReflectionColour(x, y - kH);
            // PNG keeps the reflection's colour unblended, with the fade in alpha only.
            EXPECT_EQ(qRgb(qRed(got), qGreen(got), qBlue(got)), qRgb(c.r, c.g, c.b)) << x << "," << y;
        }
}

TEST_F(SaveAsTest, BmpAndJpegFlattenTheFadeOntoTheBackground) {
    struct Case {
        const char* name;
        int entry;
        int tolerance;  // JPEG is lossy; a BMP holds the blend exactly
        int firstColumn;
    };
    // Entry 5 writes BMP and entry 3 JPEG; JPEG skips its first 8 columns and allows 8 levels of
    // error.
    for (const Case& c : {Case{"flat.bmp", 5, 0, 0}, Case{"flat.jpg", 3, 8, 8}}) {
        const QString name = TempPath(QString::fromLatin1(c.name));
        SaveAs(name, c.entry);
        const QImage saved = QImage(name).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(saved.size(), QSize(kW, 2 * kH)) << c.name;
        // Columns near the white pixel are left out for JPEG, whose blocks smear the edge.
        for (int y = 0; y < 2 * kH; ++y)
            for (int x = c.firstColumn; x < kW; ++x) {
                const QRgb got = saved.pixel(x, y);
                // Below the picture, the expected colour is the reflection flattened onto white by
                // OnWhite.
                const QRgb want = y < kH ? PictureColour(x, y) : FlattenedReflection(x, y - kH);
                // Neither format keeps alpha, so every pixel reads as opaque.
                ASSERT_EQ(qAlpha(got), 255) << c.name;
                EXPECT_LE(std::abs(qRed(got) - qRed(want)), c.tolerance) << c.name << " " << x << "," << y;
                EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), c.tolerance) << c.name << " " << x << "," << y;
                EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), c.tolerance) << c.name << " " << x << "," << y;
            }
    }
    // The last reflection row is nearly transparent: white in the file, not the picture's blue.
    EXPECT_GT(qBlue(FlattenedReflection(5, kH - 1)), 240);
    EXPECT_GT(qRed(FlattenedReflection(5, kH - 1)), 200);
}

TEST_F(SaveAsTest, GifKeysTheBackgroundColour) {
    const QString name = TempPath(QStringLiteral("keyed.gif"));
    // Every pixel that flattens to pure white must be transparent; every other one must come back
    // exactly.
    SaveAs(name, 2);
    const QImage saved = QImage(name).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(saved.size(), QSize(kW, 2 * kH));
    int transparent = 0;
    for (int y = 0; y < 2 * kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb want = y < kH ? PictureColour(x, y) : FlattenedReflection(x, y - kH);
            const QRgb got = saved.pixel(x, y);
            if (want == qRgb(255, 255, 255)) {
                EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
                ++transparent;
            } else {
                EXPECT_EQ(got, want) << x << "," << y;
            }
        }
    // The picture's own white pixel and its mirror are among them.
    EXPECT_EQ(qAlpha(saved.pixel(0, 0)), 0);
    // A white reflection pixel flattens to white at any alpha, since OnWhite(255, a) is 255, so
    // the mirrored white pixel in the bottom row is keyed too.
    EXPECT_EQ(qAlpha(saved.pixel(0, 2 * kH - 1)), 0);
    EXPECT_GE(transparent, 2);
}

TEST_F(SaveAsTest, PsdWithTheAlphaKeptWritesTheLayeredDisplayAndShowsNoBox) {
    form_->TrackBarSize->setValue(50);  // a merged save would be trimmed to 16 x 24
    const QString layered = TempPath(QStringLiteral("layers.psd"));
    SaveAs(layered, 16);
    const PsdFacts facts = ReadPsdFacts(layered);
    // Two layers, picture and reflection, at the full 16 x 32, untouched by the slider.
    EXPECT_EQ(facts.Layers, 2);
    EXPECT_EQ(facts.Width, std::uint32_t(kW));
    EXPECT_EQ(facts.Height, std::uint32_t(2 * kH));
    // This save shows no success box and asks the file manager for nothing.
    EXPECT_TRUE(dialogs_->Messages.empty());
    EXPECT_TRUE(shownItems_.isEmpty());

    // With the alpha removed it is one merged, trimmed picture, and the box follows.
    form_->CheckBoxRemoveAlpa->setChecked(true);
    const QString merged = TempPath(QStringLiteral("merged.psd"));
    SaveAs(merged, 16);
    const PsdFacts flat = ReadPsdFacts(merged);
    // kH + kH / 2 = 24 rows: the picture plus the half of the reflection the slider keeps.
    EXPECT_EQ(flat.Height, std::uint32_t(kH + kH / 2));
    // A merged file records one layer or none, so both are accepted.
    EXPECT_LE(flat.Layers, 1);
    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    EXPECT_TRUE(dialogs_->Messages[0].Text.startsWith(merged + u'\n'));
}

TEST_F(SaveAsTest, CancelChangesNothingAndPutsTheOptionsBack) {
    // A reference to the document's live writer parameters, so the checks below see what the
    // cancel left there.
    TIOParams& params = PictureIO(form_->DisplayDocument()).Params;
    params.JPEG_Quality = 77;
    const auto base = PixelBytes(form_->DisplayDocument().ImageLayerAt(0).Image());
    const auto reflection = PixelBytes(Reflection());
    // The hook changes the parameters while the dialog is up; the empty SaveAnswers queue then
    // cancels it.
    dialogs_->DuringSaveDialog = [](const TSaveDialogRequest& r) {
        r.WriterParams->JPEG_Quality = 12;  // as the options page would
        r.WriterParams->PNG_Compression = 1;
    };
    form_->M_SaveAs->trigger();
    EXPECT_EQ(dialogs_->SaveDialogRuns, 1);
    // Cancelling takes back both edits: the 77 set before returns and the PNG level is the default
    // again.
    EXPECT_EQ(params.JPEG_Quality, 77);
    EXPECT_EQ(params.PNG_Compression, TIOParams{}.PNG_Compression);
    EXPECT_TRUE(form_->SaveImageEnDialog1->FileName.isEmpty());
    EXPECT_TRUE(dialogs_->Messages.empty());
    // Only the opened picture remains in the folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("flat.png")});
    EXPECT_EQ(PixelBytes(form_->DisplayDocument().ImageLayerAt(0).Image()), base);
    EXPECT_EQ(PixelBytes(Reflection()), reflection);
    // The button stays usable after a cancel.
    EXPECT_TRUE(form_->BtnSaveAs->isEnabled());
}

TEST_F(SaveAsTest, OptionsChosenInTheDialogAreWrittenAndKept) {
    // Level 0 stores the data uncompressed and 9 compresses most, so the two files show the
    // options reached the writer.
    dialogs_->DuringSaveDialog = [](const TSaveDialogRequest& r) { r.WriterParams->PNG_Compression = 0; };
    SaveAs(TempPath(QStringLiteral("stored.png")), 7);
    dialogs_->DuringSaveDialog = [](const TSaveDialogRequest& r) { r.WriterParams->PNG_Compression = 9; };
    SaveAs(TempPath(QStringLiteral("packed.png")), 7);
    const qint64 stored = QFileInfo(TempPath(QStringLiteral("stored.png"))).size();
    const qint64 packed = QFileInfo(TempPath(QStringLiteral("packed.png"))).size();
    // 16 x 32 pixels x 4 bytes = 2048, which an uncompressed file must at least hold.
    EXPECT_GE(stored, qint64(kW) * 2 * kH * 4);  // raw colour and alpha bytes at least
    EXPECT_LT(packed, stored);
    // The options stay with the window for the next save.
    EXPECT_EQ(PictureIO(form_->DisplayDocument()).Params.PNG_Compression, 9);
}

TEST_F(SaveAsTest, AFailedWriteShowsTheErrorReportAndNoSuccessBox) {
    // Running as root, no folder is unwritable; a regular file where a folder should be is.
    const QString plain = TempPath(QStringLiteral("plain.txt"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    // Writing below a regular file fails whatever the user's rights.
    const QString inside = plain + QStringLiteral("/out.png");
    SaveAs(inside, 7);
    ASSERT_EQ(dialogs_->Messages.size(), 1u);
    // The error text names the path and the system's reason.
    EXPECT_EQ(dialogs_->Messages[0].Text, QStringLiteral("Cannot create file \"%1\": Not a directory.").arg(inside));
    EXPECT_EQ(dialogs_->Messages[0].Caption, QStringLiteral("Vellumor Image 2.5.2.0 Free version"));
    EXPECT_EQ(dialogs_->Messages[0].Flags, 16);
    EXPECT_TRUE(shownItems_.isEmpty());

    // A missing folder fails the same way.
    const QString missing = TempPath(QStringLiteral("missing/out.png"));
    SaveAs(missing, 7);
    ASSERT_EQ(dialogs_->Messages.size(), 2u);
    EXPECT_EQ(dialogs_->Messages[1].Text,
              QStringLiteral("Cannot create file \"%1\": No such file or directory.").arg(missing));
    EXPECT_FALSE(QFile::exists(missing));

    // A file of that name written before is left as it was.
    const QString earlier = TempPath(QStringLiteral("earlier.iev"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier content");
    }
    // This save fails as well, and the failed write must leave the earlier bytes in place instead
    // of truncating the file.
    SaveAs(earlier, 7);
    ASSERT_EQ(dialogs_->Messages.size(), 3u);
    EXPECT_EQ(dialogs_->Messages[2].Flags, 16);
    EXPECT_EQ(ReadBytes(earlier), QByteArray("earlier content"));
    EXPECT_TRUE(shownItems_.isEmpty());
    // The window goes on working.
    EXPECT_TRUE(form_->ImageLoaded());
    // A normal save afterwards still succeeds and shows the Information box.
    SaveAs(TempPath(QStringLiteral("after.png")), 7);
    EXPECT_EQ(dialogs_->Messages.size(), 4u);
    EXPECT_EQ(dialogs_->Messages[3].Caption, QStringLiteral("Information"));
}

TEST_F(SaveAsTest, ThePreviewShowsThePictureTheChosenTypeWrites) {
    // Half the reflection kept, as in the PSD test.
    form_->TrackBarSize->setValue(50);
    form_->M_SaveAs->trigger();
    ASSERT_EQ(dialogs_->SaveRequests.size(), 1u);
    const TSavePreview& preview = dialogs_->SaveRequests[0].Preview;
    // Trimmed to the picture and half the reflection; a small picture is not enlarged.
    const TSavePreviewPicture png = preview(iftPNG, QSize(200, 200));
    EXPECT_EQ(png.SavedSize, QSize(kW, kH + kH / 2));
    EXPECT_EQ(png.Picture.size(), QSize(kW, kH + kH / 2));
    // Pixel (5, 5) lies inside the picture, away from the white corner.
    EXPECT_EQ(png.Picture.pixel(5, 5), kPictureColour);
    // The layered PSD is the whole display.
    EXPECT_EQ(preview(iftPSD, QSize(200, 200)).SavedSize, QSize(kW, 2 * kH));
    // Fitted into a smaller bound.
    EXPECT_EQ(preview(iftBMP, QSize(12, 12)).Picture.size(), QSize(8, 12));
}

TEST_F(SaveAsTest, ScreenshotsOfTheDialogAndItsOptionsPage) {
    OpenThroughDialog(WriteScenePicture(TempPath(QStringLiteral("scene.png")), 480, 300));
    ASSERT_TRUE(form_->ImageLoaded());
    form_->TrackBarSize->setValue(60);  // 40 % of the reflection
    form_->TrackBarTranBegin->setValue(20);
    // Screenshots go into a folder next to the test program.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    dialogs_->DuringSaveDialog = [&](const TSaveDialogRequest& r) {
        // The desktop's dialog, set up from the request as the real service does.
        TSaveImageDialog dialog(r.Title, r.Filter, form_.get());
        dialog.setDirectory(r.InitialDir);
        dialog.SetFilterIndex(r.FilterIndex);
        dialog.SetWriterParams(r.WriterParams);
        dialog.SetPreview(r.Preview);
        dialog.resize(820, 440);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog.PreviewPicture()->pixmap().isNull());
        // 480 x 300 plus 40 % of its 300-row reflection, 120 rows, gives 480 x 420.
        EXPECT_EQ(dialog.PreviewInfo()->text(), QStringLiteral("480 × 420"));
        EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/save-dialog.png")));
        // The TIFF options page, opened on the request's parameters and parented to the dialog,
        // for the second screenshot.
        TSaveOptionsDialog page(iftTIFF, *r.WriterParams, &dialog);
        page.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.grab().save(folder + QStringLiteral("/save-options-tiff.png")));
    };
    form_->M_SaveAs->trigger();
    // The dialog ran once; with no queued answer it ends cancelled and nothing is saved.
    EXPECT_EQ(dialogs_->SaveDialogRuns, 1);
}

}  // namespace
}  // namespace vellumor::test
