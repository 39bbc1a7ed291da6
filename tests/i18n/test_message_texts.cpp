// The message-box texts of a language file and their built-in defaults.
#include <gtest/gtest.h>

#include "TestForm.h"
#include "i18n/ReadMessageTexts.h"

namespace vellumor {
namespace {

// The built-in Ms_Save, whose "\n" is a real line break. The parameter cases below reuse it where
// a file does not expand or set Ms_Save.
const char kSaveDefault[] = "The file was saved successfully.\nClick \"OK\" to open the folder where the file is located.";

TEST(ReadMessageTexts, NoFileGivesTheBuiltInTexts) {
    test::TScratchFolder folder;
    // A missing file gives all four built-in texts, the same values DefaultMessageTexts returns.
    const TMessageTexts texts = ReadMessageTexts(QString::fromStdString(folder.File("missing.isl")));
    EXPECT_EQ(texts.Ms_Error, "Error");
    EXPECT_EQ(texts.Ms_OpenError, "Can not open file");
    EXPECT_EQ(texts.Ms_Info, "Information");
    EXPECT_EQ(texts.Ms_Save, kSaveDefault);
    const TMessageTexts defaults = DefaultMessageTexts();
    EXPECT_EQ(defaults.Ms_Save, kSaveDefault);
    EXPECT_EQ(defaults.Ms_Error, "Error");
}

struct TMessageCase {
    const char* name;
    std::string messages;  // the [Messages] section's lines
    const char* error;
    const char* openError;
    const char* info;
    const char* save;
};

class MessageTexts : public ::testing::TestWithParam<TMessageCase> {};

TEST_P(MessageTexts, ReadAsTheFileHoldsThem) {
    const TMessageCase& c = GetParam();
    test::TScratchFolder folder;
    // The FrmVellumor section also holds an Ms_Info line. Only the [Messages] section is read, so
    // "not here" never appears in the results.
    folder.Write("lang.isl", "[FrmVellumor]\nMs_Info=not here\n[Messages]\n" + c.messages);
    const TMessageTexts texts = ReadMessageTexts(QString::fromStdString(folder.File("lang.isl")));
    EXPECT_EQ(texts.Ms_Error, QString::fromUtf8(c.error));
    EXPECT_EQ(texts.Ms_OpenError, QString::fromUtf8(c.openError));
    EXPECT_EQ(texts.Ms_Info, QString::fromUtf8(c.info));
    EXPECT_EQ(texts.Ms_Save, QString::fromUtf8(c.save));
}

// "/n" becomes a line break only in Ms_Save, and "//n" keeps one slash, so "path//nnext" gives
// "path/\nnext". Keys match without regard to case, and spaces inside values are kept. A file that
// is not UTF-8 is read as Windows-1252, and keys that are not set keep their built-in texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageTexts,
    ::testing::Values(
        TMessageCase{"ThreeWordsOnThreeLines", "Ms_Save=one/ntwo/nthree\n", "Error", "Can not open file",
                     "Information", "one\ntwo\nthree"},
        TMessageCase{"SlashBeforeLineBreakStays", "Ms_Save=path//nnext\n", "Error", "Can not open file", "Information",
                     "path/\nnext"},
        TMessageCase{"OnlySaveIsExpanded", "Ms_Error=Er/nror\nMs_OpenError=a/nb\nMs_Info=i/nj\n", "Er/nror", "a/nb",
                     "i/nj", kSaveDefault},
        TMessageCase{"OnlyInfoSetLeavesTheOthers", "Ms_Info=Hinweis\n", "Error", "Can not open file", "Hinweis",
                     kSaveDefault},
        TMessageCase{"KeysWithoutCaseValuesUntrimmedInside", "ms_error=Fehler  beim Lesen\nMS_OPENERROR=Kaputt\n",
                     "Fehler  beim Lesen", "Kaputt", "Information", kSaveDefault},
        TMessageCase{"Windows1252", "Ms_OpenError=Impossible d'ouvrir le fichier \xAB\xE9t\xE9\xBB\n", "Error",
                     "Impossible d'ouvrir le fichier «été»", "Information", kSaveDefault},
        TMessageCase{"Utf8", "Ms_Error=Fehler\nMs_Save=Gespeichert./nKlicken Sie auf \xE2\x80\x9EOK\xE2\x80\x9C.\n",
                     "Fehler", "Can not open file", "Information", "Gespeichert.\nKlicken Sie auf „OK“."}),
    [](const ::testing::TestParamInfo<TMessageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellumor
