/*
 * Checks the shared message texts and the line-break expander. MessageTexts() hands out assignable
 * strings that keep their values between calls. SetDefaultMessageTexts puts back the built-in
 * English strings, whatever was changed before. ExpandLineBreaks turns each two-character "/n"
 * into a newline and leaves every other slash as it is.
 */
#include <gtest/gtest.h>

#include "i18n/MessageTexts.h"

namespace vellumor {
namespace {

TEST(MessageTexts, BuiltInDefaults) {
    SetDefaultMessageTexts();
    EXPECT_EQ(MessageTexts().Ms_Error, QStringLiteral("Error"));
    EXPECT_EQ(MessageTexts().Ms_OpenError, QStringLiteral("Can not open file"));
    EXPECT_EQ(MessageTexts().Ms_Info, QStringLiteral("Information"));
    EXPECT_EQ(MessageTexts().Ms_Save, QStringLiteral("The file was saved successfully.\n"
                                                     "Click \"OK\" to open the folder where the file is located."));
}

// The texts persist between calls, so this changes two of them first and then proves the reset
// overwrites both.
TEST(MessageTexts, SetDefaultsRestoresEveryText) {
    MessageTexts().Ms_Info = QStringLiteral("Info");
    MessageTexts().Ms_Save = QStringLiteral("x");
    SetDefaultMessageTexts();
    EXPECT_EQ(MessageTexts().Ms_Info, QStringLiteral("Information"));
    EXPECT_TRUE(MessageTexts().Ms_Save.startsWith(QStringLiteral("The file was saved")));
}

// Each row pairs an input with its expected output. The "a//nb" row shows that only the slash
// right before n makes a break, so "//n" gives a slash followed by a newline.
TEST(ExpandLineBreaks, Cases) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"no breaks", "no breaks"},
        {"one/ntwo/nthree", "one\ntwo\nthree"},
        {"/n", "\n"},
        {"end/n", "end\n"},
        {"a//nb", "a/\nb"},      // a slash before "/n" stays at the end of its line
        {"a/n/nb", "a\n\nb"},
        {"/N stays", "/N stays"},
        {"n/ and /", "n/ and /"},
    };
    // Streaming c.in names the row that failed.
    for (const auto& c : cases)
        EXPECT_EQ(ExpandLineBreaks(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

}  // namespace
}  // namespace vellumor
