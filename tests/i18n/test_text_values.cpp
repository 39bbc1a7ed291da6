// Whole-number reading, SplitText and the decoding of language-file bytes.
#include <gtest/gtest.h>

#include "i18n/FileTextEncoding.h"
#include "i18n/SplitText.h"
#include "i18n/TextToInteger.h"
#include "i18n/TranslateForm.h"

namespace vellumor {
namespace {

// Each case pairs an input text with the integer it must give; std::nullopt marks a text that
// TryTextToInteger has to reject.
struct TIntegerCase {
    const char* text;
    std::optional<std::int32_t> expected;
};

// Decimal is range-checked as a signed 32-bit number, so "2147483648" fails, but hexadecimal
// (after "0x", "0X" or "$") may fill all 32 bits and is read back as signed. For example,
// 0xFF00000F is 4278190095, and subtracting 2^32 gives -16777201. A sign may come before the
// prefix but not after it. Nine hexadecimal digits overflow. Blanks, bare prefixes, hex letters
// without a prefix, fractions and doubled signs are all rejected.
TEST(TextToInteger, AcceptsDecimalAndPrefixedHexadecimalOnly) {
    const TIntegerCase cases[] = {
        {"0", 0},
        {"42", 42},
        {"-5", -5},
        {"+7", 7},
        {"0x3", 3},
        {"0X1f", 31},
        {"$FF", 255},
        {"-$10", -16},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$FFFFFFFF", -1},          // hexadecimal uses all 32 bits
        {"$FF00000F", -16777201},   // a system colour value
        {"0x00FFFFFF", 16777215},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"FF", std::nullopt},
        {"--5", std::nullopt},
        {"$-5", std::nullopt},
    };
    // The text is quoted in the failure message so that empty and blank-padded inputs can be told
    // apart.
    for (const auto& c : cases) EXPECT_EQ(TryTextToInteger(c.text), c.expected) << '"' << c.text << '"';
}

// StrToInt is the throwing form: it returns the value, or raises EConvertError whose message
// quotes the offending text.
TEST(TextToInteger, StrToIntNamesTheTextInItsError) {
    EXPECT_EQ(StrToInt("-12"), -12);
    try {
        StrToInt("wide");
        // This is reached only when StrToInt returned instead of throwing.
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'wide' is not a valid integer value");
    }
    // EXPECT_THROW with EVellumorError also accepts any type derived from it, so this checks the
    // base type of the error raised for empty text.
    EXPECT_THROW(StrToInt(""), EVellumorError);
}

// SplitText cuts only at the first occurrence of the delimiter and puts the part after it first,
// then the part before. With no delimiter it yields the whole text as a single element, even when
// the text is empty.
TEST(SplitText, PutsThePartAfterTheFirstDelimiterFirst) {
    struct TCase {
        const char* text;
        const char* delimiter;
        QStringList expected;
    };
    const TCase cases[] = {
        {"key=value", "=", {"value", "key"}},
        {"BtnOpen.Hint=a=b=c", "=", {"a=b=c", "BtnOpen.Hint"}},
        {"=value", "=", {"value", ""}},
        {"key=", "=", {"", "key"}},
        {"no delimiter", "=", {"no delimiter"}},
        {"", "=", {""}},
        {"one||two||three", "||", {"two||three", "one"}},
    };
    // The list starts non-empty and is reused for every case, so each expectation also proves that
    // SplitText replaces the list's contents instead of appending to them.
    QStringList lines{"left over"};
    for (const auto& c : cases) {
        SplitText(QString::fromUtf8(c.text), QString::fromUtf8(c.delimiter), lines);
        EXPECT_EQ(lines, c.expected) << c.text;
    }
}

// Only the double bar "||" separates items; a single "|" stays inside an item, as "a|b" shows.
TEST(SplitListValue, CutsAtEverySeparatorInOrder) {
    EXPECT_EQ(SplitListValue("one"), QStringList{"one"});
    EXPECT_EQ(SplitListValue("one||two||three"), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(SplitListValue("a|b||c"), (QStringList{"a|b", "c"}));
}

// Trimming removes blanks and control characters such as tab, \x01, CR and LF from both ends only;
// the blank inside "Open it" survives.
TEST(TrimControls, DropsBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(TrimControls("  Open  "), "Open");
    EXPECT_EQ(TrimControls("\t\x01Open it\r\n"), "Open it");
    EXPECT_EQ(TrimControls(" \t "), "");
    // U+00A0 is a non-breaking space rather than a control character, so it is kept at the start.
    EXPECT_EQ(TrimControls(QString::fromUtf8("\u00A0Open")), QString::fromUtf8("\u00A0Open"));  // not a control
}

// Strict means that truncated sequences, overlong forms, encoded surrogates, values above U+10FFFF
// and lone continuation bytes all make the whole text invalid.
TEST(FileTextEncoding, ValidUtf8IsRecognisedStrictly) {
    struct TCase {
        std::string bytes;
        bool valid;
    };
    const TCase cases[] = {
        {"plain ASCII", true},
        {"Gr\xC3\xB6\xC3\x9F" "e", true},              // Größe
        {"\xE2\x80\x9EOK\xE2\x80\x9C", true},           // „OK“
        {"\xF0\x9F\x98\x80", true},                     // U+1F600
        {"Gr\xF6\xDF" "e", false},                      // Größe in Windows-1252
        {"\xC3", false},                                // cut short
        {"\xC0\xAF", false},                            // overlong "/"
        {"\xE0\x80\xAF", false},                        // overlong "/"
        {"\xED\xA0\x80", false},                        // a surrogate
        {"\xF4\x90\x80\x80", false},                    // past U+10FFFF
        {"\x80", false},                                // stray continuation byte
    };
    // The raw bytes are streamed on failure to show which case broke.
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

// Windows-1252 maps its bytes to their own letters and punctuation, including the 0x80–0x9F range.
TEST(FileTextEncoding, Windows1252MapsItsOwnPunctuationAndLetters) {
    EXPECT_EQ(DecodeFileText("Gr\xF6\xDF" "e", TFileTextEncoding::Windows1252), QString::fromUtf8("Größe"));
    EXPECT_EQ(DecodeFileText("\x80 \x84OK\x93 \x9C", TFileTextEncoding::Windows1252),
              QString::fromUtf8("€ „OK“ œ"));
    // 0x81 has no Windows-1252 assignment, and the decoder turns it into the character with the
    // same code, U+0081.
    EXPECT_EQ(DecodeFileText("\x81", TFileTextEncoding::Windows1252), QString(QChar(0x81)));
    // The same word, stored as UTF-8 and decoded with the Utf8 choice, gives the identical string.
    EXPECT_EQ(DecodeFileText("Gr\xC3\xB6\xC3\x9F" "e", TFileTextEncoding::Utf8), QString::fromUtf8("Größe"));
}

}  // namespace
}  // namespace vellumor
