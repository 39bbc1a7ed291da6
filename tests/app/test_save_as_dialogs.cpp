// The save dialog and its options page on their own: the type list, the appended extension, the
// question before replacing a file, the options button and the preview.
#include <algorithm>
#include <cstring>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/SaveDialogRules.h"
#include "app/SaveImageDialog.h"
#include "app/SaveOptionsDialog.h"
#include "export/FileTypes.h"

namespace vellumor::test {
namespace {

// Runs `answer` on the next dialog of that class that the event loop shows. The check repeats
// until such a dialog is up, looking at every visible window rather than at the active modal one
// (which a platform without a window manager may not have settled yet), so it does not matter
// which loop reaches it first.
template <typename Dialog>
void AnswerNextModal(std::function<void(Dialog&)> answer) {
    // Parented to the application so the timer outlives this call; it schedules its own deletion
    // once a dialog is found.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The lambda copies timer and answer because it runs later, from inside the dialog's modal
    // loop, after AnswerNextModal has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        Dialog* dialog = nullptr;
        // If several visible dialogs of the class are up, the last one listed is answered.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        // The timer is stopped before answering, since answer may end a modal loop and a further
        // tick must not answer the same dialog again.
        answer(*dialog);
    });
    // Started before the caller opens the dialog; the ticks that find it come from the dialog's
    // own loop.
    timer->start();
}

class SaveImageDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Each test gets a fresh dialog with the program's full filter string, opened on the
        // temporary folder.
        dialog_ = std::make_unique<TSaveImageDialog>(QStringLiteral("Save As"), QString::fromLatin1(kSaveDialogFilter));
        dialog_->setDirectory(dir_.path());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A one-byte file, enough for the dialog's replace question to find an existing name.
    void Touch(const QString& name) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QTemporaryDir dir_;
    std::unique_ptr<TSaveImageDialog> dialog_;
};

TEST_F(SaveImageDialogTest, ShowsTheSixteenEntriesAndSelectsTheOneAsked) {
    const QStringList filters = dialog_->nameFilters();
    // FilterIndex counts from 1 while nameFilters() counts from 0: filters[6], the PNG entry, is
    // index 7, and filters[15] is index 16.
    ASSERT_EQ(filters.size(), 16);
    EXPECT_EQ(filters[0], QStringLiteral("TIFF Bitmap (*.tif *.tiff *.fax *.g3n *.g3f *.xif)"));
    EXPECT_EQ(filters[6], QStringLiteral("Portable Network Graphics (*.png)"));
    EXPECT_EQ(filters[8], QStringLiteral("Portable Pixmap, GrayMap, BitMap (*.pxm *.ppm *.pgm *.pbm)"));
    EXPECT_EQ(filters[15], QStringLiteral("Photoshop PSD (*.psd)"));
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Save As"));
    EXPECT_EQ(dialog_->acceptMode(), QFileDialog::AcceptSave);
    for (int index : {1, 3, 7, 13, 16}) {
        dialog_->SetFilterIndex(index);
        EXPECT_EQ(dialog_->FilterIndex(), index);
    }
    dialog_->SetFilterIndex(17);  // outside the list: unchanged
    // It stays at 16, the last index the loop set.
    EXPECT_EQ(dialog_->FilterIndex(), 16);
}

TEST_F(SaveImageDialogTest, ANameWithoutExtensionGetsTheEntrysFirstOne) {
    ASSERT_NE(dialog_->NameEdit(), nullptr);
    struct Case {
        int index;
        const char* typed;
        const char* chosen;
    };
    for (const Case& c : {Case{3, "out", "out.jpg"}, Case{1, "out", "out.tif"}, Case{9, "out", "out.pxm"},
                          Case{7, "out", "out.png"}, Case{3, "out.bmp", "out.bmp"}, Case{16, "out", "out.psd"}}) {
        // The typed name comes back from selectedFiles() completed with the entry's first
        // extension: index 1 turns "out" into out.tif, while a name that has an extension, even of
        // another type, is kept.
        dialog_->SetFilterIndex(c.index);
        dialog_->NameEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog_->selectedFiles(), QStringList{Path(QString::fromLatin1(c.chosen))}) << c.typed;
        // The same rule the window applies to whatever name comes back.
        EXPECT_EQ(AppendDefaultExtension(std::string(c.typed), c.index), std::string(c.chosen));
    }
}

TEST_F(SaveImageDialogTest, AsksBeforeReplacingTheFileReallyWritten) {
    // With out.jpg on disk, accepting "out" under entry 3 writes onto out.jpg, so the question
    // must name that file, not "out".
    Touch(QStringLiteral("out.jpg"));
    dialog_->SetFilterIndex(3);
    dialog_->NameEdit()->setText(QStringLiteral("out"));
    QString question;
    // Queued before accept(), since the timer has to answer the question box while accept() is
    // still inside it.
    AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        question = box.text();
        box.button(QMessageBox::No)->click();
    });
    static_cast<QDialog&>(*dialog_).accept();
    EXPECT_TRUE(question.contains(QStringLiteral("out.jpg"))) << question.toStdString();
    EXPECT_NE(dialog_->result(), QDialog::Accepted);

    // The same accept, now answered Yes, completes and may replace the file.
    AnswerNextModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    static_cast<QDialog&>(*dialog_).accept();
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);

}

TEST_F(SaveImageDialogTest, ANameThatExistsOnlyWithoutTheExtensionIsNotAskedAbout) {
    // A dialog of its own: after an accepted save the file list selects the file written, and
    // that selection may come back into the name field while the list is reloaded.
    Touch(QStringLiteral("fresh"));
    dialog_ = std::make_unique<TSaveImageDialog>(QStringLiteral("Save As"), QString::fromLatin1(kSaveDialogFilter));
    dialog_->setDirectory(dir_.path());
    dialog_->SetFilterIndex(3);
    dialog_->NameEdit()->setText(QStringLiteral("fresh"));
    // Only "fresh" exists, not fresh.jpg, so no answer is queued; a question box here would block
    // accept() with nothing to close it.
    ASSERT_EQ(dialog_->selectedFiles(), QStringList{Path(QStringLiteral("fresh.jpg"))});
    static_cast<QDialog&>(*dialog_).accept();
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    // The name is still fresh.jpg after acceptance, not the bare name the reloaded list could put
    // back.
    EXPECT_EQ(dialog_->selectedFiles(), QStringList{Path(QStringLiteral("fresh.jpg"))});
}

TEST_F(SaveImageDialogTest, TheOptionsButtonEditsTheChosenTypesOptions) {
    TIOParams params;
    EXPECT_FALSE(dialog_->OptionsButton()->isEnabled());  // nothing to edit yet
    // The button needs writer parameters to edit and a type that has options; entry 3 gives JPEG.
    dialog_->SetWriterParams(&params);
    dialog_->SetFilterIndex(3);
    EXPECT_TRUE(dialog_->OptionsButton()->isEnabled());

    AnswerNextModal<TSaveOptionsDialog>([](TSaveOptionsDialog& page) {
        // Controls are found by object name, which the options page sets for each of them.
        page.findChild<QSpinBox*>(QStringLiteral("JpegQuality"))->setValue(35);
        page.accept();
    });
    QTest::mouseClick(dialog_->OptionsButton(), Qt::LeftButton);
    // Accepting the page writes its values into the very TIOParams given to SetWriterParams.
    EXPECT_EQ(params.JPEG_Quality, 35);

    // Cancelling the page keeps the values.
    AnswerNextModal<TSaveOptionsDialog>([](TSaveOptionsDialog& page) {
        page.findChild<QSpinBox*>(QStringLiteral("JpegQuality"))->setValue(80);
        page.reject();
    });
    QTest::mouseClick(dialog_->OptionsButton(), Qt::LeftButton);
    EXPECT_EQ(params.JPEG_Quality, 35);

    // The typed name's type decides which page opens.
    dialog_->NameEdit()->setText(QStringLiteral("out.png"));
    // The typed extension overrides the selected entry, still 3 (JPEG), when the type is chosen.
    EXPECT_EQ(dialog_->ChosenFileType(), int(iftPNG));
    AnswerNextModal<TSaveOptionsDialog>([](TSaveOptionsDialog& page) {
        // The PNG page has no JPEG control, and the JPEG quality chosen earlier is left as it was.
        EXPECT_EQ(page.findChild<QSpinBox*>(QStringLiteral("JpegQuality")), nullptr);
        page.findChild<QSpinBox*>(QStringLiteral("PngCompression"))->setValue(2);
        page.accept();
    });
    QTest::mouseClick(dialog_->OptionsButton(), Qt::LeftButton);
    EXPECT_EQ(params.PNG_Compression, 2);
    EXPECT_EQ(params.JPEG_Quality, 35);

    // A type without options leaves the button disabled.
    dialog_->NameEdit()->setText(QStringLiteral("out.bmp"));
    // BMP has no options, so the button turns off as soon as the typed name's type becomes BMP.
    EXPECT_FALSE(dialog_->OptionsButton()->isEnabled());
}

TEST_F(SaveImageDialogTest, ThePreviewFollowsTheChosenType) {
    std::vector<int> asked;
    dialog_->SetFilterIndex(7);
    // Installing the preview draws it at once for the current entry; the fake reports a saved size
    // of 640 x (480 + type), so the label shows which type was asked for.
    dialog_->SetPreview([&](int type, QSize bound) {
        asked.push_back(type);
        QImage image(bound.width() / 2, bound.height() / 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        return TSavePreviewPicture{image, QSize(640, 480 + type)};
    });
    ASSERT_EQ(asked, std::vector<int>{iftPNG});
    EXPECT_EQ(dialog_->PreviewInfo()->text(), QStringLiteral("640 × 487"));
    // The fake returns half the bound's width and a quarter of its height, so 100 x 50 means the
    // bound was 200 x 200.
    EXPECT_EQ(dialog_->PreviewPicture()->pixmap().size(), QSize(100, 50));
    dialog_->NameEdit()->setText(QStringLiteral("a.gif"));
    dialog_->NameEdit()->setText(QStringLiteral("a.GIF"));  // same type: not drawn again
    EXPECT_EQ(asked, (std::vector<int>{iftPNG, iftGIF}));
    // Another entry puts its extension on the typed name, and the preview follows.
    dialog_->SetFilterIndex(5);
    // Entry 5 gives BMP: the extension of a.gif is replaced, not appended to.
    EXPECT_EQ(dialog_->NameEdit()->text(), QStringLiteral("a.bmp"));
    EXPECT_EQ(asked, (std::vector<int>{iftPNG, iftGIF, iftBMP}));
    EXPECT_EQ(dialog_->PreviewInfo()->text(), QStringLiteral("640 × 485"));
    dialog_->NameEdit()->setText(QStringLiteral("a"));  // the entry's type still
    // No redraw: the bare name resolves to entry 5's BMP, the type already shown.
    EXPECT_EQ(asked, (std::vector<int>{iftPNG, iftGIF, iftBMP}));
}

// ---- The options page ----

struct OptionsCase {
    // Object names of the controls the page should show for the type; an empty list means the type
    // has no writer options.
    int fileType;
    std::vector<const char*> controls;
};

TEST(SaveOptionsDialog, EachTypeShowsItsOwnControls) {
    // Every control name the page can create; each is checked for presence or absence on every
    // type.
    const std::vector<const char*> all = {"JpegQuality", "PngCompression", "TiffCompression",
                                          "GifQuality",  "J2000Rate",      "PsCompression"};
    const std::vector<OptionsCase> cases = {
        {iftTIFF, {"TiffCompression", "JpegQuality"}}, {iftGIF, {"GifQuality"}},
        {iftJPEG, {"JpegQuality"}},                    {iftPNG, {"PngCompression"}},
        {iftJP2, {"J2000Rate"}},                       {iftJ2K, {"J2000Rate"}},
        {iftPS, {"PsCompression", "JpegQuality"}},     {iftPDF, {"PsCompression", "JpegQuality"}},
        {iftPCX, {}}, {iftBMP, {}}, {iftICO, {}}, {iftTGA, {}}, {iftPXM, {}}, {iftWBMP, {}}, {iftDCX, {}},
        {iftPSD, {}},
    };
    for (const OptionsCase& c : cases) {
        // HasWriterOptions must agree with the page: true for exactly the types that show at least
        // one control.
        EXPECT_EQ(HasWriterOptions(c.fileType), !c.controls.empty()) << c.fileType;
        // Default parameters are enough, since only which controls exist is checked.
        TSaveOptionsDialog page(c.fileType, TIOParams{});
        for (const char* name : all) {
            // strcmp compares the texts, not the addresses of the two literals.
            const bool expected = std::find_if(c.controls.begin(), c.controls.end(), [&](const char* n) {
                                      return std::strcmp(n, name) == 0;
                                  }) != c.controls.end();
            EXPECT_EQ(page.findChild<QWidget*>(QString::fromLatin1(name)) != nullptr, expected)
                << c.fileType << " " << name;
        }
    }
}

TEST(SaveOptionsDialog, ValuesShownAreTheParametersAndEditsComeBack) {
    TIOParams given;
    given.JPEG_Quality = 55;
    given.TIFF_Compression = ioTIFF_PackBits;
    given.PNG_Compression = 3;
    given.FrameIndex = 4;  // not a writer option: passes through

    TSaveOptionsDialog tiff(iftTIFF, given);
    auto* compression = tiff.findChild<QComboBox*>(QStringLiteral("TiffCompression"));
    auto* quality = tiff.findChild<QSpinBox*>(QStringLiteral("JpegQuality"));
    // The combo's item index is the compression value itself.
    EXPECT_EQ(compression->currentIndex(), int(ioTIFF_PackBits));
    EXPECT_EQ(quality->value(), 55);
    EXPECT_FALSE(quality->isEnabled());  // the quality matters only to JPEG compression
    // Switching to JPEG compression enables the quality box at once.
    compression->setCurrentIndex(ioTIFF_JPEG);
    EXPECT_TRUE(quality->isEnabled());
    quality->setValue(70);
    // Params() returns the given parameters with the page's edits on top; fields this page does
    // not show, the PNG level and the frame index, pass through.
    TIOParams back = tiff.Params();
    EXPECT_EQ(back.TIFF_Compression, int(ioTIFF_JPEG));
    EXPECT_EQ(back.JPEG_Quality, 70);
    EXPECT_EQ(back.PNG_Compression, 3);
    EXPECT_EQ(back.FrameIndex, 4);

    TSaveOptionsDialog pdf(iftPDF, given);
    auto* ps = pdf.findChild<QComboBox*>(QStringLiteral("PsCompression"));
    // Not set in given, the PostScript compression shows as item 0.
    EXPECT_EQ(ps->currentIndex(), 0);
    ps->setCurrentIndex(1);
    EXPECT_EQ(pdf.Params().PS_Compression, 1);

    TSaveOptionsDialog j2k(iftJ2K, given);
    j2k.findChild<QSpinBox*>(QStringLiteral("J2000Rate"))->setValue(20);
    EXPECT_EQ(j2k.Params().J2000_Rate, 20);

    TSaveOptionsDialog gif(iftGIF, given);
    gif.findChild<QSpinBox*>(QStringLiteral("GifQuality"))->setValue(60);
    EXPECT_EQ(gif.Params().GIF_Quality, 60);
    // The GIF page changes only GIF_Quality; JPEG_Quality keeps the 55 given.
    EXPECT_EQ(gif.Params().JPEG_Quality, 55);

    // Ranges follow the writers: JPEG quality 1..100, PNG level 0..9.
    TSaveOptionsDialog jpeg(iftJPEG, given);
    auto* q = jpeg.findChild<QSpinBox*>(QStringLiteral("JpegQuality"));
    EXPECT_EQ(q->minimum(), 1);
    EXPECT_EQ(q->maximum(), 100);
    TSaveOptionsDialog png(iftPNG, given);
    auto* level = png.findChild<QSpinBox*>(QStringLiteral("PngCompression"));
    EXPECT_EQ(level->minimum(), 0);
    EXPECT_EQ(level->maximum(), 9);
}

}  // namespace
}  // namespace vellumor::test
