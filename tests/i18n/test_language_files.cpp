// The six shipped language files against the window: every text the user sees has an entry in
// every file, every entry names something the window has, and each file applies cleanly.
#include <gtest/gtest.h>

#include <set>

#include "TestForm.h"
#include "VisibleTexts.h"
#include "i18n/FileTextEncoding.h"
#include "i18n/LanguageSelection.h"
#include "i18n/PublishedProperties.h"
#include "i18n/TranslateForm.h"
#include "platform/ProfileStrings.h"

namespace vellumor {
namespace {

using test::TTestForm;

using test::VisibleTextKeys;
using test::WindowEntries;

// Builds the full path of a shipped file, for the calls that take a file name rather than the map
// WindowEntries returns.
std::string LanguageFile(const char* name) { return test::ShippedLanguageFile(name); }

class LanguageFile_ : public ::testing::TestWithParam<const char*> {};

// WindowEntries lower-cases the file's keys, so each "Component.Property" key is looked up
// lower-cased. An entry that is present but blank after TrimControls counts as missing.
TEST_P(LanguageFile_, SetsEveryVisibleTextOfTheWindow) {
    TTestForm form;
    const auto entries = WindowEntries(GetParam());
    const std::set<QString> keys = VisibleTextKeys(form);
    ASSERT_GE(keys.size(), 40u);  // the walk found the window's texts at all
    for (const QString& key : keys) {
        auto it = entries.find(key.toLower());
        EXPECT_TRUE(it != entries.end() && !TrimControls(it->second).isEmpty())
            << GetParam() << " lacks " << key.toStdString();
    }
}

// Each key is split at its first dot, so "btnopen.caption" gives dot 7, component "btnopen" and
// property "caption". The test passes only if FindComponent and FindPublishedProperty match these
// lower-cased names.
TEST_P(LanguageFile_, NamesOnlyTextsTheWindowHas) {
    TTestForm form;
    for (const auto& [key, value] : WindowEntries(GetParam())) {
        const qsizetype dot = key.indexOf('.');
        // indexOf gives -1 when there is no dot and 0 when the key starts with one; either case
        // stops this key.
        ASSERT_GT(dot, 0) << key.toStdString();
        QObject* component = FindComponent(form, key.left(dot));
        ASSERT_NE(component, nullptr) << GetParam() << ": " << key.toStdString();
        auto property = FindPublishedProperty(*component, key.mid(dot + 1));
        EXPECT_TRUE(property && property->kind == TPropertyKind::Text) << GetParam() << ": " << key.toStdString();
    }
}

TEST_P(LanguageFile_, IsUtf8AndHasTheFourMessages) {
    EXPECT_EQ(DetectFileTextEncoding(LanguageFile(GetParam())), TFileTextEncoding::Utf8);
    for (const char* key : {"Ms_Error", "Ms_OpenError", "Ms_Info", "Ms_Save"})
        EXPECT_NE(GetPrivateProfileString("Messages", key, "", LanguageFile(GetParam())), "") << key;
    // Ms_Save must hold the two characters "/n". ReadMessageTexts turns them into a line break, as
    // the message-text tests show.
    EXPECT_NE(GetPrivateProfileString("Messages", "Ms_Save", "", LanguageFile(GetParam())).find("/n"), std::string::npos);
}

// Compares the sets of lower-cased keys, so an entry missing from either file fails, as does an
// extra one. English.isl checked against itself passes trivially.
TEST_P(LanguageFile_, SameKeysAsTheEnglishFile) {
    std::set<QString> keys, english;
    for (const auto& entry : WindowEntries(GetParam())) keys.insert(entry.first);
    for (const auto& entry : WindowEntries("English.isl")) english.insert(entry.first);
    EXPECT_EQ(keys, english);
}

// Alt and a letter must reach one thing only: the two menus and the top bar's buttons share the
// window, the File menu's items share their menu.
TEST_P(LanguageFile_, HotKeysDoNotCollide) {
    const auto entries = WindowEntries(GetParam());
    // Returns the lower-cased letter after the first single '&'. "&&" is a literal ampersand, so i
    // skips past the second one: "Op&slaan als" gives 's' and "A&&B" gives a null QChar. A '&' as
    // the last character is never read because the loop stops one short of the end. at() throws
    // std::out_of_range if the key is absent.
    auto hotKey = [&](const char* key) {
        const QString text = entries.at(QString(key).toLower());
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
        return QChar();
    };
    for (const auto& scope : {std::vector<const char*>{"m_files.caption", "m_language.caption", "btnopen.caption",
                                                       "btnsaveas.caption"},
                              std::vector<const char*>{"m_open.caption", "m_saveas.caption", "m_close.caption"}}) {
        // seen is rebuilt for each scope, so the same letter may appear once in each of the two
        // scopes.
        std::set<QChar> seen;
        for (const char* key : scope) {
            const QChar letter = hotKey(key);
            if (letter.isNull()) continue;
            EXPECT_TRUE(seen.insert(letter).second) << GetParam() << ": " << key << " repeats a hot key";
        }
    }
}

TEST_P(LanguageFile_, AppliesToTheWindowWithoutError) {
    TTestForm form;
    const QString source = QString::fromUtf8(VELLUMOR_LANGUAGES_DIR);
    EXPECT_NO_THROW(TranslateForm(form, source + "/" + GetParam()));
    const auto entries = WindowEntries(GetParam());
    // After translation the button and the menu item hold exactly the file's captions, untrimmed.
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->text(), entries.at("btnopen.caption"));
    EXPECT_EQ(form.Get<QAction>("M_Dutch")->text(), entries.at("m_dutch.caption"));
}

// Each instance is named after the file name up to its first dot: "German.isl" becomes "German".
INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFile_, ::testing::ValuesIn(test::kLanguageFiles),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vellumor
