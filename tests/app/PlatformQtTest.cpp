// The desktop stand-ins: opening documents, showing a file in the file manager, system colours.
#include <QFileInfo>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "app/AppFolder.h"
#include "platform/qt/OpenDocument.h"
#include "platform/qt/ShowInFileManager.h"
#include "platform/qt/SystemColors.h"

namespace vellumor {
namespace {

// Replaces the URL opener with one that records each URL and answers accept_, so no outside
// program is launched. TearDown clears both hooks so that no recorder outlives the test.
class UrlRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        SetUrlOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return accept_;
        });
    }
    void TearDown() override {
        SetUrlOpener(nullptr);
        SetShowItemsCall(nullptr);
    }
    std::vector<QUrl> opened_;
    bool accept_ = true;
};

using OpenDocumentTest = UrlRecorder;

// Names that are empty or hold only whitespace or control characters return false and never reach
// the opener.
TEST_F(OpenDocumentTest, BlankNamesDoNothing) {
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral("\t\r\n "), QStringLiteral("\x01 \x02")}) {
        EXPECT_FALSE(OpenDocument(name));
    }
    EXPECT_TRUE(opened_.empty());
}

// A string with a scheme is passed on as that URL, and a plain path becomes a local-file URL. The
// opener's false answer is returned unchanged.
TEST_F(OpenDocumentTest, AddressesAndFiles) {
    EXPECT_TRUE(OpenDocument(QStringLiteral("https://example.org/guide.html")));
    EXPECT_TRUE(OpenDocument(QStringLiteral("/tmp/some file.htm")));
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[0], QUrl(QStringLiteral("https://example.org/guide.html")));
    EXPECT_EQ(opened_[1], QUrl::fromLocalFile(QStringLiteral("/tmp/some file.htm")));
    accept_ = false;
    EXPECT_FALSE(OpenDocument(QStringLiteral("/tmp/x.htm")));
}

using ShowInFileManagerTest = UrlRecorder;

// The path is sent as one percent-encoded file URI: the space becomes %20 while ';' stays. The URL
// opener is not used when this call succeeds.
TEST_F(ShowInFileManagerTest, AsksTheFileManagerForTheFile) {
    std::vector<QStringList> calls;
    SetShowItemsCall([&](const QStringList& uris) {
        calls.push_back(uris);
        return true;
    });
    EXPECT_TRUE(ShowInFileManager(QStringLiteral("/tmp/a folder/x;y.png")));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], QStringList{QStringLiteral("file:///tmp/a%20folder/x;y.png")});
    EXPECT_TRUE(opened_.empty());
}

// When the show-items call answers false, the file's folder is opened through the URL opener
// instead.
TEST_F(ShowInFileManagerTest, FallsBackToOpeningTheFolder) {
    SetShowItemsCall([](const QStringList&) { return false; });
    EXPECT_TRUE(ShowInFileManager(QStringLiteral("/tmp/pictures/out.png")));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QStringLiteral("/tmp/pictures")));
}

TEST(SystemColors, ButtonFaceComesFromThePalette) {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(4, 5, 6));
    EXPECT_EQ(PaletteSystemColor(palette, COLOR_BTNFACE), MakeColor(1, 2, 3));
    EXPECT_EQ(PaletteSystemColor(palette, COLOR_HIGHLIGHT), MakeColor(4, 5, 6));
    // Roles the palette does not supply, such as the scroll bar, fall back to ClassicSystemColor.
    EXPECT_EQ(PaletteSystemColor(palette, COLOR_SCROLLBAR), ClassicSystemColor(COLOR_SCROLLBAR));
    InstallPaletteColorProvider(palette);
    // After installing, the clBtnFace components come back as {3, 2, 1}, the palette's 1, 2, 3 in
    // reverse order, while ResolveColor yields MakeColor(1, 2, 3). A default QPalette is installed
    // afterwards so later tests do not see this one.
    EXPECT_EQ(SplitColor(clBtnFace), (RGB{3, 2, 1}));
    EXPECT_EQ(ResolveColor(clBtnFace), MakeColor(1, 2, 3));
    InstallPaletteColorProvider(QPalette());
}

class HelpButtonTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        SetUrlOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        SetUrlOpener(nullptr);
        test::WindowTest::TearDown();
    }
    std::vector<QUrl> opened_;
};

// The help button opens guide/index.html under AppFolder() as a local file and shows no message.
TEST_F(HelpButtonTest, OpensTheGuideBesideTheProgram) {
    QTest::mouseClick(form_->BtnNewVer, Qt::LeftButton);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QUrl::fromLocalFile(AppFolder() + QStringLiteral("guide/index.html")));
    EXPECT_TRUE(dialogs_->Messages.empty());
}

// The guide must sit next to the test executable and mention every listed term.
TEST(GuidePage, IsInstalledNextToTheExecutable) {
    const QFileInfo guide(QCoreApplication::applicationDirPath() + QStringLiteral("/guide/index.html"));
    ASSERT_TRUE(guide.isFile());
    QFile file(guide.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // It explains the controls, the file types and the command line.
    for (const char* word : {"Remove Alpha Channel", "Wave Length", "Real size", "Photoshop PSD", "vellumor-reflect",
                             "--begin-transparency", "--jobs", "Options.ini"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(word))) << word;
}

}  // namespace
}  // namespace vellumor
