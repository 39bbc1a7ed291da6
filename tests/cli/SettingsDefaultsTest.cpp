/*
 * Tests the settings defaults: integer parsing for profile values, reading an ini-style settings
 * file into ReflectionSettings with its ranges and ignored values, and turning those settings into
 * reflection parameters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/SettingsDefaults.h"

namespace vellumor {
namespace {

// Decimal takes an optional sign and must fit an int; 0x, 0X and $ mark hex of up to eight digits
// read as 32 bits, so $FFFFFFFF is -1; a sign with hex, trailing text, fractions and bare prefixes
// all give nullopt.
TEST(ParseProfileInteger, DecimalAndHexadecimalForms) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"12", 12},          {"-5", -5},          {"+7", 7},           {"0", 0},
        {"0x1F", 31},        {"0X10", 16},        {"$ff", 255},        {"$FFFFFFFF", -1},
        {"0x00FFFFFF", 16777215},                 {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},                 {"2147483648", std::nullopt},
        {"0x123456789", std::nullopt},            {"abc", std::nullopt},
        {"", std::nullopt},  {"1.5", std::nullopt}, {"0x", std::nullopt}, {"$", std::nullopt},
        {"-", std::nullopt}, {"12a", std::nullopt}, {"-0x5", std::nullopt}, {"0x-5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInteger(c.text), c.value) << "\"" << c.text << "\"";
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vellumor-cli-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = (dir_ / "Options.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Written in binary so the \r\n line ends reach the reader exactly as written.
    void Put(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

    std::filesystem::path dir_;
    std::string file_;
};

// SetUp only names the file without creating it, so this covers the missing-file case.
TEST_F(SettingsFileTest, EmptyOrMissingFileGivesTheDesignedValues) {
    const ReflectionSettings s = ReadReflectionSettings(file_);
    EXPECT_EQ(s.Side, rsBottom);
    EXPECT_EQ(s.Space, 0);
    EXPECT_EQ(s.SizePercent, 100);
    EXPECT_EQ(s.BeginTransparency, 0);
    EXPECT_EQ(s.EndTransparency, 100);
    EXPECT_FALSE(s.Wave);
    EXPECT_EQ(s.Amplitude, 10);
    EXPECT_EQ(s.WaveLength, 30);
    EXPECT_EQ(s.Phase, 0);
    EXPECT_EQ(s.ColorMode, cmColorful);
    EXPECT_FALSE(s.RemoveAlpha);
    EXPECT_EQ(s.BackgroundColor, clWhite);
}

TEST_F(SettingsFileTest, ValuesGoThroughTheControlsRanges) {
    // Section and key names match without regard to case, and CRLF lines are read; out-of-range
    // numbers clamp to the control ranges (900 to 500, 150 to 100, -5 and -4 to 0, 400 to 359),
    // hex is accepted in any key, any nonzero RemoveAlpa counts as true, and keys in other
    // sections are ignored.
    Put("[options]\r\n"
        "pos=0x3\r\n"
        "Dis=900\r\n"
        "Size=150\r\n"
        "TranB=20\r\n"
        "TranE=-5\r\n"
        "Wave=yes\r\n"
        "Amplitude=-4\r\n"
        "WaveLength=$20\r\n"
        "Phase=400\r\n"
        "Color=2\r\n"
        "RemoveAlpa=7\r\n"
        "BkColor=255\r\n"
        "[LANGUAGE]\r\nDefault=1\r\n");
    const ReflectionSettings s = ReadReflectionSettings(file_);
    EXPECT_EQ(s.Side, rsRight);
    EXPECT_EQ(s.Space, 500);
    EXPECT_EQ(s.SizePercent, 100);
    EXPECT_EQ(s.BeginTransparency, 20);
    EXPECT_EQ(s.EndTransparency, 0);
    EXPECT_FALSE(s.Wave) << "a word reads as the default, false";
    EXPECT_EQ(s.Amplitude, 0);
    EXPECT_EQ(s.WaveLength, 32);
    EXPECT_EQ(s.Phase, 359);
    EXPECT_EQ(s.ColorMode, cmBlackWhite);
    EXPECT_TRUE(s.RemoveAlpha);
    // BkColor 255 fills only the low byte, which is red.
    EXPECT_EQ(s.BackgroundColor, MakeColor(255, 0, 0));
}

// Pos 1 is left and Color 1 is gray; Pos 0 and 9 both give bottom, and Color 3 or -1 leaves the
// colourful default.
TEST_F(SettingsFileTest, IgnoredSideAndColourValues) {
    const struct {
        const char* pos;
        const char* color;
        int side, mode;
    } cases[] = {{"0", "1", rsBottom, cmGray}, {"9", "3", rsBottom, cmColorful}, {"1", "-1", rsLeft, cmColorful}};
    for (const auto& c : cases) {
        Put(std::string("[OPTIONS]\nPos=") + c.pos + "\nColor=" + c.color + "\n");
        const ReflectionSettings s = ReadReflectionSettings(file_);
        EXPECT_EQ(s.Side, c.side) << "Pos=" << c.pos;
        EXPECT_EQ(s.ColorMode, c.mode) << "Color=" << c.color;
    }
}

// Transparency 30 and 90 become alpha 178 and 26, RemoveAlpha is inverted into KeepAlpha, and
// ReflectionLayer is set to 1 in the result.
TEST(ToReflectionParams, PercentagesBecomeAlphaAndTheReflectionLayerIsOne) {
    ReflectionSettings s;
    s.BeginTransparency = 30;
    s.EndTransparency = 90;
    s.RemoveAlpha = true;
    s.Wave = true;
    const ReflectionParams p = ToReflectionParams(s);
    EXPECT_EQ(p.BeginAlpha, 178);
    EXPECT_EQ(p.EndAlpha, 26);
    EXPECT_FALSE(p.KeepAlpha);
    EXPECT_TRUE(p.WaveEnabled);
    EXPECT_EQ(p.ReflectionLayer, 1);
}

}  // namespace
}  // namespace vellumor
