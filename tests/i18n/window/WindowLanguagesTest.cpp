// The shipped language files on the real main window: every text it shows is covered, every entry
// names one of its texts, and every translated caption fits its control. Each language's window is
// also written to screenshots/ in the build folder for review.
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "../SystemLanguage.h"
#include "../VisibleTexts.h"
#include "app/AppFolder.h"
#include "app/DialogService.h"
#include "i18n/MessageTexts.h"
#include "app/TFrmVellumor.h"
#include "i18n/LanguageSelection.h"

namespace vellumor {
namespace {

// Dialogs answered at once: boxes are recorded, file and colour dialogs cancelled.
class TRecordingDialogs final : public TDialogService {
public:
    // Records the message text and answers OK at once, so no box ever blocks the test.
    int MessageBox(QWidget*, const QString& text, const QString&, int) override {
        messages << text;
        return kIdOk;
    }
    // An empty optional stands for a dialog the user cancelled; the save and colour dialogs below
    // behave the same way.
    std::optional<TOpenDialogResult> RunOpenDialog(QWidget*, const TOpenDialogRequest&) override { return {}; }
    std::optional<TSaveDialogResult> RunSaveDialog(QWidget*, const TSaveDialogRequest&) override { return {}; }
    std::optional<TColor> RunColorDialog(QWidget*, const QString&, TColor) override { return {}; }
    QStringList messages;
};

// The caption a label or button shows, mnemonic marks included; empty for anything else.
QString CaptionOf(QWidget& w) {
    // Labels that wrap are left out, so only single-line label captions are measured.
    if (auto* label = qobject_cast<QLabel*>(&w); label && !label->wordWrap()) return label->text();
    // Only check boxes, radio buttons and tool buttons are treated as captioned buttons; other
    // widgets give an empty caption.
    if (qobject_cast<QCheckBox*>(&w) || qobject_cast<QRadioButton*>(&w) || qobject_cast<QToolButton*>(&w))
        return qobject_cast<QAbstractButton*>(&w)->text();
    return {};
}

// Where the caption's text is drawn, in the parent's coordinates: a label's text by its alignment,
// a check box's or radio button's text right of its indicator, a tool button's whole face.
QRect TextExtent(QWidget& w, const QString& caption) {
    QString shown = caption;
    // Mnemonic marks are removed as they would be drawn. "&&" is first parked as \x01, then every
    // single "&" is dropped, and the parked marks become a literal "&". For example, "Save &&
    // E&xit" becomes "Save & Exit".
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
    const int textWidth = w.fontMetrics().horizontalAdvance(shown);
    const QRect g = w.geometry();
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        const int inset = label->margin() + label->contentsMargins().left();
        // QRect::right() is x + width - 1, hence the +1. With x = 10, width 100, inset 2 and a
        // text 30 wide, the text starts at 110 - 2 - 30 = 78.
        if (label->alignment() & Qt::AlignRight) return QRect(g.right() + 1 - inset - textWidth, g.y(), textWidth, g.height());
        return QRect(g.x() + inset, g.y(), textWidth, g.height());
    }
    if (qobject_cast<QCheckBox*>(&w) || qobject_cast<QRadioButton*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(&w);
        option.text = caption;
        const auto element = qobject_cast<QCheckBox*>(&w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        // The style reports where the text area begins inside the widget, after the indicator;
        // that offset is shifted into parent coordinates.
        const int left = w.style()->subElementRect(element, &option, &w).left();
        return QRect(g.x() + left, g.y(), textWidth, g.height());
    }
    // A tool button's text may fill its whole face, so its entire geometry is used.
    return g;
}

// A main window started in a folder of its own that holds the shipped language files, on a system
// whose language is none of the six.
class WindowFixture {
protected:
    void StartWindow() {
        // The recording service is installed before any window exists, so every box shown from
        // start-up onward is captured.
        auto dialogs = std::make_unique<TRecordingDialogs>();
        // A raw pointer is kept because ownership moves to the service registry on the next line.
        dialogs_ = dialogs.get();
        SetDialogService(std::move(dialogs));
        // The window finds its language files (and keeps its settings) beside "the executable".
        QDir(appFolder_.path()).mkpath("Languages");
        for (const char* file : test::kLanguageFiles)
            QFile::copy(QString::fromStdString(test::ShippedLanguageFile(file)),
                        appFolder_.path() + "/Languages/" + file);
        // The application then resolves its language files and Options.ini inside the temporary
        // folder.
        OverrideAppFolder(appFolder_.path());
        Restart();
    }
    // The window before writes its settings as it goes, before the next one reads them.
    void Restart() {
        // The old window is destroyed first, which makes it write its settings before the new one
        // is constructed and reads them.
        form_.reset();
        form_ = std::make_unique<TFrmVellumor>();
        form_->show();
        // Events queued while the window was being shown are delivered before the test inspects
        // it.
        QCoreApplication::processEvents();
    }
    void StopWindow() {
        // The window is destroyed while the recording service is still installed, so messages
        // raised at shutdown are recorded. The service and the folder override are cleared only
        // afterwards.
        form_.reset();
        SetDialogService(nullptr);
        OverrideAppFolder(QString());
    }
    void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(appFolder_.path() + "/" + name);
        // ASSERT_TRUE inside a void helper returns from the helper on failure; the test itself
        // carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray ReadFile(const QString& name) {
        QFile file(appFolder_.path() + "/" + name);
        // A file that cannot be opened reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    template <class T>
    T* Get(const char* name) {
        T* w = form_->findChild<T*>(QString::fromLatin1(name));
        // Throwing makes a missing control fail the test with its name, instead of a null
        // dereference.
        if (!w) throw std::runtime_error(std::string("window has no ") + name);
        return w;
    }

    // Declared first, so the system language is already Japanese (none of the shipped languages)
    // before the window starts.
    test::TSystemLanguage system_{QLocale::Japanese};
    // The temporary folder and everything copied into it are deleted when the fixture is
    // destroyed.
    QTemporaryDir appFolder_;
    TRecordingDialogs* dialogs_ = nullptr;
    std::unique_ptr<TFrmVellumor> form_;
};

class WindowLanguages : public WindowFixture, public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { StartWindow(); }
    void TearDown() override { StopWindow(); }
    // The language is identified by matching the end of each known language's file name against
    // the test parameter; LanguageNone is returned when nothing matches.
    TLanguageId Id() const {
        for (const TLanguageInfo& language : Languages())
            if (QString::fromLatin1(language.fileName).endsWith(QString::fromLatin1(GetParam()))) return language.id;
        return LanguageNone;
    }
    TLanguageEnvironment Environment() const {
        // The callback copies the four message texts of the applied language into the global
        // MessageTexts.
        return {AppFolder(), QStringLiteral("Vellumor Image 2.5.2.0 Free version"), [](const TMessageTexts& t) {
                    MessageTexts() = TMessageTexts{t.Ms_Error, t.Ms_OpenError, t.Ms_Info, t.Ms_Save};
                }};
    }
};

TEST_P(WindowLanguages, EveryVisibleTextOfTheWindowHasAnEntry) {
    const auto entries = test::WindowEntries(GetParam());
    const std::set<QString> keys = test::VisibleTextKeys(*form_);
    // A lower bound on the key count stops an empty collection of keys from passing this test
    // vacuously.
    ASSERT_GE(keys.size(), 40u);
    for (const QString& key : keys) {
        // Entries are keyed in lower case, so each visible-text key is lowered before lookup.
        auto it = entries.find(key.toLower());
        EXPECT_TRUE(it != entries.end() && !TrimControls(it->second).isEmpty())
            << GetParam() << " lacks " << key.toStdString();
    }
}

TEST_P(WindowLanguages, EveryEntryNamesATextOfTheWindow) {
    for (const auto& [key, value] : test::WindowEntries(GetParam())) {
        // The component name is the part before the first dot, and the property name is the part
        // after it.
        const qsizetype dot = key.indexOf('.');
        QObject* component = FindComponent(*form_, key.left(dot));
        ASSERT_NE(component, nullptr) << GetParam() << ": " << key.toStdString();
        auto property = FindPublishedProperty(*component, key.mid(dot + 1));
        // Every entry must name a published text property; an integer property or an unpublished
        // name fails here.
        EXPECT_TRUE(property && property->kind == TPropertyKind::Text) << GetParam() << ": " << key.toStdString();
    }
}

// A caption wider than its control is cut off on screen.
TEST_P(WindowLanguages, AppliedCaptionsFitTheirControls) {
    // The language is applied directly, as opposed to through the menu, and must raise no message
    // box.
    ApplyLanguage(*form_, Id(), Environment());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs_->messages.isEmpty());
    const auto entries = test::WindowEntries(GetParam());
    EXPECT_EQ(form_->findChild<QToolButton*>("BtnOpen")->text(), entries.at("btnopen.caption"));
    // Message texts are checked against the file's own [Messages] entry, read directly.
    EXPECT_EQ(MessageTexts().Ms_Error, QString::fromUtf8(GetPrivateProfileString(
                                           "Messages", "Ms_Error", "", test::ShippedLanguageFile(GetParam()))));

    auto* pages = form_->findChild<QTabWidget*>("RzPageControl1");
    ASSERT_NE(pages, nullptr);
    for (int page = 0; page < pages->count(); ++page) {
        // Each page is made current so that its controls are laid out and drawn before the grab.
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        // For example, German.isl and page 0 give "language-German-page1.png"; only the part of
        // the name before the first dot is used.
        const QString shot = QString::fromUtf8(VELLUMOR_SCREENSHOT_DIR) + "/language-" +
                             QString::fromLatin1(GetParam()).section('.', 0, 0) + "-page" + QString::number(page + 1) +
                             ".png";
        QDir().mkpath(QString::fromUtf8(VELLUMOR_SCREENSHOT_DIR));
        form_->grab().save(shot);
    }
    // Every control showing a caption: the caption fits the control's width, does not leave its
    // parent sideways, and its drawn text does not run into another caption beside it.
    std::vector<std::pair<QWidget*, QRect>> captioned;
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        // Hidden controls, controls without a name and controls whose text the program sets are
        // skipped.
        if (w->isHidden() || w->objectName().isEmpty() || test::SetByTheProgram(*w)) continue;
        const QString text = CaptionOf(*w);
        if (text.trimmed().isEmpty()) continue;
        const std::string what = std::string(GetParam()) + ": " + w->objectName().toStdString() + " \"" +
                                 text.toStdString() + "\"";
        // A size hint wider than the control means the caption would be clipped.
        EXPECT_LE(w->sizeHint().width(), w->width()) << what;
        EXPECT_GE(w->x(), 0) << what;
        // right() is x + width - 1, so the last column inside the parent is width - 1.
        EXPECT_LE(w->geometry().right(), w->parentWidget()->width() - 1) << what;
        captioned.emplace_back(w, TextExtent(*w, text));
    }
    for (const auto& [a, inkA] : captioned) {
        for (const auto& [b, inkB] : captioned) {
            // Comparing pointers visits each pair once and never a control with itself. Only
            // siblings are compared, because the extents are in parent coordinates.
            if (a < b && a->parentWidget() == b->parentWidget()) {
                EXPECT_FALSE(inkA.intersects(inkB)) << GetParam() << ": " << a->objectName().toStdString()
                                                    << " runs into " << b->objectName().toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, WindowLanguages, ::testing::ValuesIn(test::kLanguageFiles),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

class WindowStartAndSwitch : public WindowFixture, public ::testing::Test {
protected:
    // There is no SetUp: each test writes its files first and then calls StartWindow itself.
    void TearDown() override { StopWindow(); }
    bool Marked(const char* item) { return Get<QAction>(item)->isChecked(); }
    QString Caption(const char* button) { return Get<QAbstractButton>(button)->text(); }
    // A menu click, delivered as an event so that an error takes the program's own way to the
    // error report.
    void Click(const char* item) {
        // A queued invocation makes trigger run from the event loop, as a real click would;
        // processEvents then delivers it.
        QMetaObject::invokeMethod(Get<QAction>(item), "trigger", Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
};

TEST_F(WindowStartAndSwitch, SavedFrenchStartsInFrench) {
    // Default=3 selects French at start-up.
    WriteFile("Options.ini", "[LANGUAGE]\nDefault=3\n");
    StartWindow();
    EXPECT_EQ(Caption("BtnOpen"), "&Ouvrir");
    EXPECT_EQ(Get<QMenu>("M_Files")->title(), "  &Fichier  ");
    EXPECT_TRUE(Marked("M_French"));
    EXPECT_FALSE(Marked("M_English"));
    EXPECT_EQ(MessageTexts().Ms_OpenError, "Impossible d'ouvrir le fichier");
    EXPECT_EQ(FindComponent(*form_, "ColorDialog1")->property("Title").toString(), "Couleur de fond");
    EXPECT_EQ(form_->windowTitle(), "Vellumor Image 2.5.2.0 Free version");
}

TEST_F(WindowStartAndSwitch, ForeignSystemKeepsTheDesignedTextsAndAsksAgainNextTime) {
    // With a Japanese system and no saved choice, the designed English texts stay in place,
    // including "Postion" as designed.
    StartWindow();
    EXPECT_EQ(Caption("BtnOpen"), "&Open");
    EXPECT_EQ(Get<QLabel>("Label6")->text(), "Postion");
    EXPECT_EQ(Get<QMenu>("M_Files")->title(), "  &File  ");
    EXPECT_TRUE(Marked("M_English"));
    form_.reset();
    // On shutdown the window saves -1, so the language is asked for again at the next start.
    EXPECT_TRUE(ReadFile("Options.ini").endsWith("[LANGUAGE]\nDefault=-1\n")) << ReadFile("Options.ini").toStdString();
    EXPECT_TRUE(dialogs_->messages.isEmpty());
}

TEST_F(WindowStartAndSwitch, MenuChoiceMarksItAndIsTheNextStartsLanguage) {
    StartWindow();
    Click("M_German");
    EXPECT_TRUE(Marked("M_German"));
    EXPECT_FALSE(Marked("M_English"));
    EXPECT_EQ(Caption("BtnOpen"), QString::fromUtf8("Ö&ffnen"));
    EXPECT_EQ(Get<QMenu>("M_Language")->title(), "  Spr&achen  ");
    EXPECT_EQ(MessageTexts().Ms_Error, "Fehler");
    // After a restart the menu choice is still in effect, because the previous window saved it
    // when it was destroyed.
    Restart();
    EXPECT_EQ(Caption("BtnOpen"), QString::fromUtf8("Ö&ffnen"));
    EXPECT_TRUE(Marked("M_German"));
    Click("M_English");
    EXPECT_EQ(Caption("BtnOpen"), "&Open");
    EXPECT_EQ(MessageTexts().Ms_Error, "Error");
    form_.reset();
    // Switching back to English saves Default=0.
    EXPECT_TRUE(ReadFile("Options.ini").endsWith("Default=0\n"));
    EXPECT_TRUE(dialogs_->messages.isEmpty());
}

TEST_F(WindowStartAndSwitch, ABrokenLanguageFileReachesTheErrorReport) {
    StartWindow();
    // Dutch is made current first, so the test can see what survives the failed switch.
    Click("M_Dutch");
    // The Italian file is overwritten with a bad Width in the middle of the section, after the
    // window has started.
    WriteFile("Languages/Italian.isl", "[FrmVellumor]\nBtnOpen.Caption=Apri\nLabel6.Width=largo\nBtnSaveAs.Caption=Salva\n");
    Click("M_Italian");
    ASSERT_EQ(dialogs_->messages.size(), 1);
    // The error reaches the report as the conversion message with a period added.
    EXPECT_EQ(dialogs_->messages.front(), "'largo' is not a valid integer value.");
    // Lines before the bad one were applied, while BtnSaveAs keeps its Dutch text and the form's
    // Tag still records Dutch as the current language.
    EXPECT_EQ(Caption("BtnOpen"), "Apri");
    EXPECT_EQ(Caption("BtnSaveAs"), "Op&slaan als");
    EXPECT_EQ(form_->property("Tag").toInt(), LanguageDutch);
    EXPECT_EQ(MessageTexts().Ms_Error, "Fout");
}

TEST_F(WindowStartAndSwitch, ASettingsFileThatCannotBeWrittenIsReportedAtShutdown) {
    StartWindow();
    // The folder "gone" is never created, so Options.ini cannot be written there at shutdown.
    const QString folder = appFolder_.path() + "/gone/";
    OverrideAppFolder(folder);
    // Destroying the window triggers the settings write, and the failure must arrive as exactly
    // one message.
    form_.reset();
    ASSERT_EQ(dialogs_->messages.size(), 1);
    EXPECT_EQ(dialogs_->messages.front(), "Unable to write to " + folder + "Options.ini.");
}

}  // namespace
}  // namespace vellumor
