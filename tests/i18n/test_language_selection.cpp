// Choosing the interface language at start-up, applying it, and switching it from the menu.
#include <gtest/gtest.h>

#include <QLocale>

#include "SystemLanguage.h"
#include "TestForm.h"
#include "app/SettingsFile.h"
#include "i18n/LanguageSelection.h"
#include "i18n/TextToInteger.h"

namespace vellumor {
namespace {

using test::TScratchFolder;
using test::TTestForm;

using test::TSystemLanguage;

// Returns the parent of the languages folder with its trailing slash, so "/x/Languages" gives
// "/x/". OwnLanguageFilesTest writes "Languages/..." under appFolder, which shows the
// environment's folder is the one that holds the Languages folder.
QString SourceFolder() {
    QString languages = QString::fromUtf8(VELLUMOR_LANGUAGES_DIR);
    return languages.left(languages.lastIndexOf('/') + 1);
}

TEST(DetectLanguage, FirstNameOfTheTableFoundInTheLowerCasedName) {
    // Matching works on the lower-cased name, so "SWISS GERMAN" finds German. The table's names
    // are tried in order, and the first one contained in the name wins. An empty name, or one
    // naming no table language, gives LanguageNone.
    const std::pair<const char*, TLanguageId> cases[] = {
        {"English", LanguageEnglish},
        {"German", LanguageGerman},
        {"Spanish", LanguageSpanish},
        {"French", LanguageFrench},
        {"Italian", LanguageItalian},
        {"Dutch", LanguageDutch},
        {"SWISS GERMAN", LanguageGerman},
        {"Low German", LanguageGerman},
        {"Dutch or English", LanguageEnglish},  // table order, not position in the name
        {"Japanese", LanguageNone},
        {"Norwegian Bokmal", LanguageNone},
        {"", LanguageNone},
        {"Old and New French", LanguageFrench},   // 18 characters fit the buffer
        {"Old and Newer French", LanguageNone},   // 20 do not
    };
    for (auto [name, id] : cases) EXPECT_EQ(DetectLanguageFromName(name), id) << name;
}

TEST(DetectLanguage, ReadsTheSystemLocale) {
    const std::pair<QLocale::Language, TLanguageId> cases[] = {
        {QLocale::German, LanguageGerman}, {QLocale::Dutch, LanguageDutch},     {QLocale::Spanish, LanguageSpanish},
        {QLocale::French, LanguageFrench}, {QLocale::Italian, LanguageItalian}, {QLocale::English, LanguageEnglish},
        {QLocale::Japanese, LanguageNone},
    };
    for (auto [language, id] : cases) {
        // A TSystemLanguage is built in each pass of the loop, so each case's locale is set alone
        // before DetectSystemLanguage reads it.
        TSystemLanguage system(language);
        EXPECT_EQ(DetectSystemLanguage(), id) << QLocale::languageToString(language).toStdString();
    }
}

// Only 0 to 5 are taken as saved. Every other value, including 6 and 7, which the settings file
// can hold, falls back to detection, which gives Italian here.
TEST(StartupLanguage, SavedChoiceWinsOnlyFromZeroToFive) {
    TSystemLanguage system(QLocale::Italian);
    for (int saved : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(StartupLanguage(saved), saved);
    for (int saved : {6, 7, -1, -30, 12}) EXPECT_EQ(StartupLanguage(saved), LanguageItalian) << saved;
}

// A window started as the program starts it: settings read, then the language chosen and applied.
class LanguageStartTest : public ::testing::Test {
protected:
    // The callback records the last message texts it was given and counts its calls. The tests use
    // messageUpdates to tell whether applying a language published messages at all.
    TLanguageEnvironment Environment() {
        return TLanguageEnvironment{SourceFolder(), QString::fromLatin1(test::kTitle),
                                    [this](const TMessageTexts& t) {
                                        messages = t;
                                        ++messageUpdates;
                                    }};
    }
    // An empty settings string writes no Options.ini. The order matches the program's start:
    // settings are read first, which sets Tag, and then the start-up language is chosen and
    // applied.
    void Start(const std::string& settings) {
        if (!settings.empty()) settingsFolder.Write("Options.ini", settings);
        LoadSettings(form, settingsFolder.Path());
        ApplyStartupLanguage(form, Environment());
    }
    // Saves, then cuts out the text after "Default=" (8 characters) up to the line's end. For
    // "Default=3\n" this gives "3".
    std::string SavedDefault() {
        SaveSettings(form, settingsFolder.Path());
        const std::string text = settingsFolder.Read("Options.ini");
        const std::size_t at = text.find("Default=");
        return text.substr(at + 8, text.find('\n', at) - at - 8);
    }
    bool Marked(const char* item) { return form.Get<QAction>(item)->isChecked(); }
    QString Text(const char* button) { return form.Get<QToolButton>(button)->text(); }

    TScratchFolder settingsFolder;
    TTestForm form;
    TMessageTexts messages;
    int messageUpdates = 0;
};

// A saved 3 means French, and the German system locale is never consulted. Tag and CurrentLanguage
// both take the applied id, and saving writes it back as Default.
TEST_F(LanguageStartTest, SavedFrenchStartsInFrenchWithoutDetection) {
    TSystemLanguage system(QLocale::German);
    Start("[LANGUAGE]\nDefault=3\n");
    EXPECT_EQ(Text("BtnOpen"), "&Ouvrir");
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "  &Fichier  ");
    EXPECT_TRUE(Marked("M_French"));
    EXPECT_FALSE(Marked("M_English"));
    EXPECT_EQ(form.property("Tag").toInt(), 3);
    EXPECT_EQ(CurrentLanguage(), LanguageFrench);
    EXPECT_EQ(messages.Ms_Error, "Erreur");
    EXPECT_EQ(SavedDefault(), "3");
}

TEST_F(LanguageStartTest, OtherSavedValuesDetectTheSystemLanguage) {
    // Each pass uses a fresh form and rewrites Options.ini, so the value saved in one pass never
    // reaches the next.
    for (const char* saved : {"6", "7", "-1", "12"}) {
        TTestForm fresh;
        TSystemLanguage system(QLocale::German);
        settingsFolder.Write("Options.ini", std::string("[LANGUAGE]\nDefault=") + saved + "\n");
        LoadSettings(fresh, settingsFolder.Path());
        ApplyStartupLanguage(fresh, Environment());
        EXPECT_EQ(fresh.Get<QToolButton>("BtnOpen")->text(), QString::fromUtf8("Ö&ffnen")) << saved;
        EXPECT_EQ(fresh.property("Tag").toInt(), LanguageGerman) << saved;
    }
}

// Japanese matches no table language, so nothing is applied. The designed texts remain, "Postion"
// included, the callback is never called, and Tag keeps -1, which saving writes back.
TEST_F(LanguageStartTest, NoneOfTheSixKeepsTheDesignedWindow) {
    TSystemLanguage system(QLocale::Japanese);
    Start("");
    EXPECT_EQ(Text("BtnOpen"), "&Open");
    EXPECT_EQ(form.Get<QLabel>("Label6")->text(), "Postion");
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "  &File  ");
    EXPECT_EQ(form.Get<QMenu>("M_Language")->title(), "  &Languages  ");
    EXPECT_TRUE(Marked("M_English"));
    EXPECT_EQ(messageUpdates, 0);
    EXPECT_EQ(form.property("Tag").toInt(), -1);
    EXPECT_EQ(SavedDefault(), "-1");
}

// Loading reads Default=12 as 7. Start-up does not take 7 as a choice, and when detection finds
// nothing Tag stays 7 and is saved as such.
TEST_F(LanguageStartTest, DefaultTwelveWritesSevenWhenNothingIsDetected) {
    TSystemLanguage system(QLocale::Japanese);
    Start("[LANGUAGE]\nDefault=12\n");
    EXPECT_EQ(form.property("Tag").toInt(), 7);
    EXPECT_EQ(SavedDefault(), "7");
}

// Here detection finds German, so Tag becomes 1 and replaces the loaded 7.
TEST_F(LanguageStartTest, DefaultTwelveWritesTheDetectedLanguage) {
    TSystemLanguage system(QLocale::German);
    Start("[LANGUAGE]\nDefault=12\n");
    EXPECT_EQ(SavedDefault(), "1");
}

TEST_F(LanguageStartTest, ChoosingFromTheMenuMarksTheItemAndIsRemembered) {
    TSystemLanguage system(QLocale::Japanese);
    Start("");
    // M_EnglishClick serves every language item. The action passed in decides the language, and
    // only that item stays checked.
    M_EnglishClick(form, form.Get<QAction>("M_German"), Environment());
    EXPECT_TRUE(Marked("M_German"));
    for (const char* other : {"M_English", "M_Spanish", "M_French", "M_Italian", "M_Dutch"}) EXPECT_FALSE(Marked(other));
    EXPECT_EQ(Text("BtnOpen"), QString::fromUtf8("Ö&ffnen"));
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "  &Datei  ");
    EXPECT_EQ(messages.Ms_OpenError, QString::fromUtf8("Die Datei kann nicht geöffnet werden"));
    EXPECT_EQ(CurrentLanguage(), LanguageGerman);
    EXPECT_EQ(SavedDefault(), "1");

    // The next start takes German without asking the system.
    TTestForm next;
    // The same settings folder is reused, so the next window reads Default=1 and starts in German.
    LoadSettings(next, settingsFolder.Path());
    ApplyStartupLanguage(next, Environment());
    EXPECT_EQ(next.Get<QToolButton>("BtnOpen")->text(), QString::fromUtf8("Ö&ffnen"));
    EXPECT_TRUE(next.Get<QAction>("M_German")->isChecked());

    // Switching on: texts of the new language, mark moves, English brings designed-like texts back.
    M_EnglishClick(form, form.Get<QAction>("M_Dutch"), Environment());
    EXPECT_EQ(Text("BtnSaveAs"), "Op&slaan als");
    EXPECT_TRUE(Marked("M_Dutch"));
    EXPECT_FALSE(Marked("M_German"));
    M_EnglishClick(form, form.Get<QAction>("M_English"), Environment());
    EXPECT_EQ(Text("BtnOpen"), "&Open");
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "  &File  ");
    // The English file's Ms_Save has its "/n" expanded, which makes it equal to the built-in
    // default text.
    EXPECT_EQ(messages.Ms_Save, "The file was saved successfully.\nClick \"OK\" to open the folder where the file is located.");
    EXPECT_EQ(SavedDefault(), "0");
}

TEST_F(LanguageStartTest, ApplyingTheSameLanguageTwiceGivesTheSameWindow) {
    // The Spanish file sets the menu title, so a second apply gives "  &Archivo  " again. Compare
    // the growing padding when a file leaves a title unset.
    ApplyLanguage(form, LanguageSpanish, Environment());
    const QString files = form.Get<QMenu>("M_Files")->title();
    const QString open = Text("BtnOpen");
    ApplyLanguage(form, LanguageSpanish, Environment());
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), files);
    EXPECT_EQ(files, "  &Archivo  ");
    EXPECT_EQ(Text("BtnOpen"), open);
}

TEST_F(LanguageStartTest, ApplyingSetsTitleFontsAndMenuFonts) {
    // Applying resets the title to kTitle. It replaces the family and size of the window's and
    // menus' fonts with Tahoma 8 but keeps bold, so the 14-point bold menu becomes 8-point bold.
    // The dialogs' inner panels take the window's font, and the save dialog's title comes from the
    // Italian file.
    form.setWindowTitle("changed");
    QMenu* files = form.Get<QMenu>("M_Files");
    QFont bold = files->font();
    bold.setBold(true);
    bold.setPointSize(14);
    files->setFont(bold);
    ApplyLanguage(form, LanguageItalian, Environment());
    EXPECT_EQ(form.windowTitle(), test::kTitle);
    EXPECT_EQ(form.font().families().value(0), "Tahoma");
    EXPECT_EQ(form.font().pointSize(), 8);
    EXPECT_EQ(files->font().pointSize(), 8);
    EXPECT_EQ(files->font().families().value(0), "Tahoma");
    EXPECT_TRUE(files->font().bold());
    for (const char* dialog : {"OpenImageEnDialog1", "SaveImageEnDialog1"})
        for (const char* part : {"InfoPanel", "PicturePanel", "PreviewCheck"})
            EXPECT_EQ(form.Get<QDialog>(dialog)->findChild<QWidget*>(part)->font(), form.font()) << dialog << part;
    EXPECT_EQ(form.Get<QDialog>("SaveImageEnDialog1")->windowTitle(), "Salva con nome");
}

TEST_F(LanguageStartTest, LanguageNoneChangesNothing) {
    // LanguageNone returns before touching anything: Tag keeps 6 although 6 is no table language,
    // titles keep their design, and no messages are published.
    form.setProperty("Tag", 6);
    ApplyLanguage(form, LanguageNone, Environment());
    EXPECT_EQ(form.property("Tag").toInt(), 6);
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "  &File  ");
    EXPECT_EQ(messageUpdates, 0);
}

// Language files made for the test, in a folder standing in for the executable's.
class OwnLanguageFilesTest : public LanguageStartTest {
protected:
    // Only appFolder changes. It points at the scratch folder, so Languages/ is read from there,
    // while the title and the callback stay the same.
    TLanguageEnvironment OwnEnvironment() {
        TLanguageEnvironment env = Environment();
        env.appFolder = languageFolder.Path();
        return env;
    }
    TScratchFolder languageFolder;
};

// The file sets only BtnOpen. Every apply adds two blanks on each side of the menu titles it
// leaves unset: "  &File  " becomes "    &File    ", and after two applies "  &Languages  " has
// six blanks on each side.
TEST_F(OwnLanguageFilesTest, MenuCaptionsNotSetByTheFileGrowByTwoBlanksEachTime) {
    languageFolder.Write("Languages/German.isl", "[FrmVellumor]\nBtnOpen.Caption=Auf\n");
    ApplyLanguage(form, LanguageGerman, OwnEnvironment());
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "    &File    ");
    ApplyLanguage(form, LanguageGerman, OwnEnvironment());
    EXPECT_EQ(form.Get<QMenu>("M_Language")->title(), "      &Languages      ");
}

// With no Dutch.isl the texts stay as designed. The callback is still called once, with the
// built-in texts, and padding, Tag and the check mark are all set.
TEST_F(OwnLanguageFilesTest, MissingFileStillPadsAndStores) {
    ApplyLanguage(form, LanguageDutch, OwnEnvironment());
    EXPECT_EQ(Text("BtnOpen"), "&Open");
    EXPECT_EQ(messageUpdates, 1);
    EXPECT_EQ(messages.Ms_Error, "Error");
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "    &File    ");
    EXPECT_EQ(form.property("Tag").toInt(), LanguageDutch);
    EXPECT_TRUE(Marked("M_Dutch"));
}

// Tag 6 has no file of its own, so English.isl is read and M_English is marked, yet Tag stores the
// 6 from the clicked action.
TEST_F(OwnLanguageFilesTest, AnIdOutsideTheTableReadsEnglishButIsStored) {
    languageFolder.Write("Languages/English.isl", "[FrmVellumor]\nBtnOpen.Caption=From English\n");
    QAction* odd = form.Get<QMenu>("M_Language")->addAction("Odd");
    odd->setProperty("Tag", 6);
    M_EnglishClick(form, odd, OwnEnvironment());
    EXPECT_EQ(Text("BtnOpen"), "From English");
    EXPECT_TRUE(Marked("M_English"));
    EXPECT_EQ(form.property("Tag").toInt(), 6);
}

// Translation sets BtnOpen before it reaches Label6.Width. "largo" is not a number, so
// EConvertError is thrown there. Messages, padding, Tag and CurrentLanguage come later and keep
// the French state, while the Italian mark, set before reading, stays.
TEST_F(OwnLanguageFilesTest, AFailedTranslationStopsBeforeMessagesCaptionsAndTag) {
    ApplyLanguage(form, LanguageFrench, OwnEnvironment());  // no file: French in force, Tag 3
    languageFolder.Write("Languages/Italian.isl",
                         "[FrmVellumor]\nBtnOpen.Caption=Apri\nLabel6.Width=largo\n[Messages]\nMs_Error=Errore\n");
    const int updates = messageUpdates;
    EXPECT_THROW(ApplyLanguage(form, LanguageItalian, OwnEnvironment()), EConvertError);
    EXPECT_EQ(Text("BtnOpen"), "Apri");
    EXPECT_TRUE(Marked("M_Italian"));  // marked before the file is read
    EXPECT_EQ(messageUpdates, updates);
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "    &File    ");
    EXPECT_EQ(form.property("Tag").toInt(), LanguageFrench);
    EXPECT_EQ(CurrentLanguage(), LanguageFrench);
}

}  // namespace
}  // namespace vellumor
