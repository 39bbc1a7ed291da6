/*
 * Tests for the INI-style profile functions on a file in a fresh temporary folder. The fixture
 * creates only the folder, so tests that never call Put start with no file. Reads cover
 * case-insensitive section and key lookup, trimming, quote stripping, comments and duplicate keys.
 * Writes must keep every byte they do not replace, place new keys and sections predictably, and
 * refuse text that would break the format. A failed write must leave the old file, its permissions
 * and the folder without leftovers.
 */
#include "platform/ProfileStrings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vellumor {
namespace {

namespace fs = std::filesystem;

class ProfileStringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX with a unique name and creates the folder.
        char tmpl[] = "/tmp/vellumor-profile-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = (dir_ / "Options.ini").string();
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0700);
        fs::remove_all(dir_);
    }

    void Put(const std::string& bytes) {
        // Binary mode keeps CR LF pairs and arbitrary bytes exactly as given.
        std::ofstream out(file_, std::ios::binary);
        out << bytes;
    }
    std::string Contents() const {
        std::ifstream in(file_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string Get(const std::string& section, const std::string& key) const {
        // The "<default>" sentinel tells a missing key apart from an empty value.
        return GetPrivateProfileString(section, key, "<default>", file_);
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(ProfileStringsTest, ReadsValuesWithoutRegardToCaseAndTrimsBlanks) {
    // The file covers these cases: a header with inner spaces, blanks and a tab around key and
    // value, quoted values, a lone quote, an empty value, a second '=' inside a value, a
    // commented-out key, and a last line with no line break.
    Put("; settings\r\n"
        "[Other]\r\n"
        "Pos=9\r\n"
        "  [ options ]  \r\n"
        "Pos=3\r\n"
        "  Dis \t=  -12  \r\n"
        "Quoted=\"a b\"\r\n"
        "Single='x'\r\n"
        "Lone\"=\"\r\n"
        "Empty=\r\n"
        "Eq=a=b\r\n"
        ";Size=5\r\n"
        "[LANGUAGE]\r\n"
        "Default=1");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // "Lone\"" keeps its quote because only a matching pair is stripped. The value "a=b" shows the
    // split is at the first '='. Default is not found under OPTIONS because a section ends at the
    // next header.
    const Case cases[] = {
        {"OPTIONS", "Pos", "3"},       {"options", "POS", "3"},       {"Options", "dis", "-12"},
        {"OPTIONS", "Quoted", "a b"},  {"OPTIONS", "Single", "x"},    {"OPTIONS", "Lone\"", "\""},
        {"OPTIONS", "Empty", ""},      {"OPTIONS", "Eq", "a=b"},      {"OPTIONS", "Size", "<default>"},
        {"OPTIONS", "Default", "<default>"}, {"Other", "Pos", "9"},   {"language", "default", "1"},
        {"Missing", "Pos", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileStringsTest, MissingFileGivesDefaultsAndEmptySection) {
    EXPECT_EQ(Get("OPTIONS", "Pos"), "<default>");
    EXPECT_TRUE(GetPrivateProfileSection("OPTIONS", file_).empty());
}

TEST_F(ProfileStringsTest, SectionListsEntriesInFileOrder) {
    // Comments, blank lines and a line with no '=' are skipped. Keys keep their spelling from the
    // file even though the section is looked up case-insensitively.
    Put("[A]\nx=1\n; note\n\nY = two\nnoequals\n[B]\nz=3\n");
    auto entries = GetPrivateProfileSection("a", file_);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(std::string("x"), std::string("1")));
    EXPECT_EQ(entries[1], std::make_pair(std::string("Y"), std::string("two")));
    EXPECT_TRUE(GetPrivateProfileSection("C", file_).empty());
}

TEST_F(ProfileStringsTest, WritingIntoNoFileCreatesSectionsInOrder) {
    // Keys added to an existing section go after its last entry, not at the end of the file. A new
    // file uses "\n" line endings.
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "Pos", "4", file_));
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "Dis", "0", file_));
    ASSERT_TRUE(WritePrivateProfileString("LANGUAGE", "Default", "1", file_));
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "Size", "100", file_));
    EXPECT_EQ(Contents(), "[OPTIONS]\nPos=4\nDis=0\nSize=100\n[LANGUAGE]\nDefault=1\n");
}

TEST_F(ProfileStringsTest, ReplacingAKeyKeepsEveryOtherByte) {
    // Windows-1252 and UTF-8 bytes, comments, unknown keys, CRLF endings and a byte-order mark.
    const std::string before =
        "\xEF\xBB\xBF; caf\xC3\xA9 \xE9t\xE9\r\n[options]\r\nPOS = 2\r\nUnknown=\xFF\xFE\r\n\r\n[x]\r\nk=v";
    Put(before);
    // Only the replaced line changes, and it is written in the caller's spelling with no spaces.
    // The byte-order mark, non-UTF-8 bytes, CR LF endings and the unknown key stay byte for byte.
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "Pos", "3", file_));
    EXPECT_EQ(Contents(),
              "\xEF\xBB\xBF; caf\xC3\xA9 \xE9t\xE9\r\n[options]\r\nPos=3\r\nUnknown=\xFF\xFE\r\n\r\n[x]\r\nk=v");
    EXPECT_EQ(Get("OPTIONS", "unknown"), "\xFF\xFE");
}

TEST_F(ProfileStringsTest, NewKeyJoinsItsSectionAfterTheLastEntry) {
    // The new key is inserted before the blank line and uses the file's CR LF ending. The last
    // line, which had no break, gains one.
    Put("[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    ASSERT_TRUE(WritePrivateProfileString("a", "new", "n", file_));
    ASSERT_TRUE(WritePrivateProfileString("B", "z", "3", file_));
    EXPECT_EQ(Contents(), "[A]\r\nx=1\r\nnew=n\r\n\r\n[B]\r\ny=2\r\nz=3\r\n");
}

TEST_F(ProfileStringsTest, MissingSectionIsAppendedAfterALastLineWithoutBreak) {
    Put("[A]\nx=1");
    // A line break is added to the unterminated last line before the new section is appended.
    ASSERT_TRUE(WritePrivateProfileString("B", "y", "2", file_));
    EXPECT_EQ(Contents(), "[A]\nx=1\n[B]\ny=2\n");
}

TEST_F(ProfileStringsTest, OnlyTheFirstOfDuplicateKeysIsReadAndReplaced) {
    Put("[A]\nk=1\nk=2\n");
    EXPECT_EQ(Get("A", "k"), "1");
    // Only the first k is replaced, in the new spelling K, and the second duplicate is left as it
    // was.
    ASSERT_TRUE(WritePrivateProfileString("A", "K", "9", file_));
    EXPECT_EQ(Contents(), "[A]\nK=9\nk=2\n");
}

TEST_F(ProfileStringsTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
    Put("[A]\nk=1\n");
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } bad[] = {
        {"A", "k", "1\n[B]"}, {"A", "k=x", "1"}, {"A", "k\r", "1"}, {"A]", "k", "1"},
        {"", "k", "1"},       {"A", "", "1"},    {"A", "[B]", "1"}, {"A", ";c", "1"},
    };
    for (const auto& b : bad) EXPECT_FALSE(WritePrivateProfileString(b.section, b.key, b.value, file_)) << b.key;
    EXPECT_EQ(Contents(), "[A]\nk=1\n");
}

TEST_F(ProfileStringsTest, UnwritableFolderFailsAndLeavesTheFileAsItWas) {
    // A process running as root is not stopped by folder permissions, so the test cannot produce
    // the failure and is skipped.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    Put("[A]\nk=1\n");
    // With the folder set to 0500 the write must fail and the old bytes must stay.
    ASSERT_EQ(::chmod(dir_.c_str(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", file_));
    EXPECT_EQ(Contents(), "[A]\nk=1\n");
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    // No temporary file is left behind.
    int count = 0;
    // Only Options.ini itself may remain in the folder.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(ProfileStringsTest, TargetThatCannotBeReplacedFailsWithoutLeftovers) {
    // A target whose parent folder does not exist also fails.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "1", (dir_ / "no" / "Options.ini").string()));
    // A folder of that name cannot be replaced by the rewritten file.
    fs::create_directory(dir_ / "Options.ini");
    std::ofstream(dir_ / "Options.ini" / "keep") << "x";
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "1", file_));
    EXPECT_TRUE(fs::is_directory(file_));
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(ProfileStringsTest, RewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    Put("[A]\nk=1\n");
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", file_));
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    // The rewritten file keeps the mode 0640 set before the write.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++count;
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace vellumor
