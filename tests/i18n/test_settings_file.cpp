// The settings file: thirteen keys read into the controls and written back in order.
#include <gtest/gtest.h>

#include "TestForm.h"
#include "app/SettingsFile.h"
#include "i18n/PublishedProperties.h"
#include "imaging/Color.h"

namespace vellumor {
namespace {

using test::TScratchFolder;
using test::TTestForm;

// The file that saving the designed controls produces: all thirteen keys in fixed order. Each test
// appends its own Default value and line end.
const char kDesignedFile[] =
    "[OPTIONS]\nPos=4\nDis=0\nSize=100\nTranB=0\nTranE=100\nWave=0\nAmplitude=10\nWaveLength=30\nPhase=0\n"
    "Color=0\nRemoveAlpa=0\nBkColor=16777215\n[LANGUAGE]\nDefault=";

class SettingsFileTest : public ::testing::Test {
protected:
    // Loads a file holding the given lines of section OPTIONS (plus any further text).
    void Load(const std::string& text) {
        folder.Write("Options.ini", text);
        LoadSettings(form, folder.Path());
    }
    void LoadOptions(const std::string& lines) { Load("[OPTIONS]\n" + lines); }
    // The value the file holds for a key after saving.
    std::string SavedValue(const std::string& key) {
        SaveSettings(form, folder.Path());
        const std::string text = folder.Read("Options.ini");
        const std::size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) return "<missing>";
        const std::size_t begin = at + key.size() + 2;
        return text.substr(begin, text.find('\n', begin) - begin);
    }
    bool Checked(const char* name) { return form.Get<QAbstractButton>(name)->isChecked(); }
    int Position(const char* name) { return form.Get<QSlider>(name)->value(); }

    TScratchFolder folder;
    TTestForm form;
};

// The sliders sit at 0 yet Size and TranE are written as 100. Those two keys are stored as 100
// minus the slider position (Size=40 loads as 60 below), while TranB is stored as it stands.
TEST_F(SettingsFileTest, NoFileKeepsTheDesignedValuesAndWritesAllThirteenKeysInOrder) {
    LoadSettings(form, folder.Path());
    EXPECT_TRUE(Checked("BtnBottom"));
    EXPECT_EQ(form.Get<QSpinBox>("SpinEditSpc")->value(), 0);
    EXPECT_EQ(Position("TrackBarSize"), 0);
    EXPECT_EQ(Position("TrackBarTranBegin"), 0);
    EXPECT_EQ(Position("TrackBarTranEnd"), 0);
    EXPECT_FALSE(Checked("CheckBoxWave"));
    EXPECT_EQ(form.Get<QSpinBox>("SpinEditZF")->value(), 10);
    EXPECT_EQ(form.Get<QSpinBox>("SpinEditBC")->value(), 30);
    EXPECT_EQ(form.Get<QSpinBox>("SpinEditXW")->value(), 0);
    EXPECT_TRUE(Checked("RadioButtonColor"));
    EXPECT_FALSE(Checked("CheckBoxRemoveAlpa"));
    // 16777215 is 0xFFFFFF, the designed panel colour.
    EXPECT_EQ(GetIntegerProperty(*form.Get<QFrame>("PanelBkColor"), "Color"), 16777215);
    EXPECT_EQ(form.property("Tag").toInt(), -1);

    SaveSettings(form, folder.Path());
    EXPECT_EQ(folder.Read("Options.ini"), std::string(kDesignedFile) + "-1\n");
}

TEST_F(SettingsFileTest, GermanAppliedWritesDefaultOne) {
    LoadSettings(form, folder.Path());
    form.setProperty("Tag", 1);
    SaveSettings(form, folder.Path());
    EXPECT_EQ(folder.Read("Options.ini"), std::string(kDesignedFile) + "1\n");
}

TEST_F(SettingsFileTest, EveryKeyReachesItsControlAndComesBack) {
    // Section and key names match without regard to case, and "$" marks a hexadecimal value:
    // $0000FF00 gives 65280. RemoveAlpa=7 checks the box, and it is written back as 1.
    Load("[options]\npos=1\nDis=-25\nSize=40\nTranB=15\nTranE=70\nWave=1\nAmplitude=22\nWaveLength=44\n"
         "Phase=180\nColor=1\nRemoveAlpa=7\nBkColor=$0000FF00\n[Language]\nDEFAULT=5\n");
    EXPECT_TRUE(Checked("BtnLeft"));
    EXPECT_FALSE(Checked("BtnBottom"));
    EXPECT_EQ(form.Get<QSpinBox>("SpinEditSpc")->value(), -25);
    EXPECT_EQ(Position("TrackBarSize"), 60);
    EXPECT_EQ(Position("TrackBarTranBegin"), 15);
    EXPECT_EQ(Position("TrackBarTranEnd"), 30);
    EXPECT_TRUE(Checked("CheckBoxWave"));
    EXPECT_EQ(form.Get<QSpinBox>("SpinEditZF")->value(), 22);
    EXPECT_EQ(form.Get<QSpinBox>("SpinEditBC")->value(), 44);
    EXPECT_EQ(form.Get<QSpinBox>("SpinEditXW")->value(), 180);
    EXPECT_TRUE(Checked("RadioButtonH"));
    EXPECT_FALSE(Checked("RadioButtonColor"));
    EXPECT_TRUE(Checked("CheckBoxRemoveAlpa"));
    EXPECT_EQ(GetIntegerProperty(*form.Get<QFrame>("PanelBkColor"), "Color"), 0x00FF00);
    EXPECT_EQ(form.property("Tag").toInt(), 5);

    // Written back in the file's own sections, keys replaced where they stand.
    SaveSettings(form, folder.Path());
    // Saving keeps the file's own section names, "[options]" and "[Language]", but writes each key
    // in its standard spelling, replacing it where it stands.
    EXPECT_EQ(folder.Read("Options.ini"),
              "[options]\nPos=1\nDis=-25\nSize=40\nTranB=15\nTranE=70\nWave=1\nAmplitude=22\nWaveLength=44\n"
              "Phase=180\nColor=1\nRemoveAlpa=1\nBkColor=65280\n[Language]\nDefault=5\n");
}

struct TKeyCase {
    const char* name;
    const char* lines;      // section OPTIONS
    const char* control;    // the control to look at
    int expected;           // its position or value, or 1/0 for checked
    const char* key;        // the key written back
    const char* writtenBack;
};

class SettingsKeyCases : public SettingsFileTest, public ::testing::WithParamInterface<TKeyCase> {};

// The control's type decides what is compared: a slider's or spin box's value, or else whether a
// button is checked, with any non-zero expected value meaning checked.
TEST_P(SettingsKeyCases, ControlTakesTheValueAndWritesItsOwn) {
    const TKeyCase& c = GetParam();
    LoadOptions(c.lines);
    QObject* control = FindComponent(form, c.control);
    ASSERT_NE(control, nullptr);
    if (auto* slider = qobject_cast<QSlider*>(control)) EXPECT_EQ(slider->value(), c.expected);
    else if (auto* spin = qobject_cast<QSpinBox*>(control)) EXPECT_EQ(spin->value(), c.expected);
    else EXPECT_EQ(qobject_cast<QAbstractButton*>(control)->isChecked(), c.expected != 0);
    EXPECT_EQ(SavedValue(c.key), c.writtenBack);
}

// Out-of-range values are clamped: Size to 0..100 (so -2147483648 gives 0, slider 100), Dis to
// ±500, Phase to 359. Pos outside 1..4 keeps the designed bottom button, and "0x3" and "$2" parse
// as hexadecimal. "yes" and "1.5" are not integers and leave the designed values, while -1 counts
// as checked. Color 5 leaves RadioButtonColor, written as 0.
INSTANTIATE_TEST_SUITE_P(
    Examples, SettingsKeyCases,
    ::testing::Values(TKeyCase{"SizeZero", "Size=0\n", "TrackBarSize", 100, "Size", "0"},
                      TKeyCase{"Size150", "Size=150\n", "TrackBarSize", 0, "Size", "100"},
                      TKeyCase{"SizeMostNegative", "Size=-2147483648\n", "TrackBarSize", 100, "Size", "0"},
                      TKeyCase{"TranEMinus5", "TranE=-5\n", "TrackBarTranEnd", 100, "TranE", "0"},
                      TKeyCase{"TranB200", "TranB=200\n", "TrackBarTranBegin", 100, "TranB", "100"},
                      TKeyCase{"Dis900", "Dis=900\n", "SpinEditSpc", 500, "Dis", "500"},
                      TKeyCase{"DisMinus900", "Dis=-900\n", "SpinEditSpc", -500, "Dis", "-500"},
                      TKeyCase{"Phase400", "Phase=400\n", "SpinEditXW", 359, "Phase", "359"},
                      TKeyCase{"Pos0", "Pos=0\n", "BtnBottom", 1, "Pos", "4"},
                      TKeyCase{"Pos9", "Pos=9\n", "BtnBottom", 1, "Pos", "4"},
                      TKeyCase{"PosHex3", "Pos=0x3\n", "BtnRight", 1, "Pos", "3"},
                      TKeyCase{"PosDollar2", "Pos=$2\n", "BtnTop", 1, "Pos", "2"},
                      TKeyCase{"WaveAsWord", "Wave=yes\n", "CheckBoxWave", 0, "Wave", "0"},
                      TKeyCase{"WaveMinusOne", "Wave=-1\n", "CheckBoxWave", 1, "Wave", "1"},
                      TKeyCase{"AmplitudeNotANumber", "Amplitude=1.5\n", "SpinEditZF", 10, "Amplitude", "10"},
                      TKeyCase{"ColorOther", "Color=5\n", "RadioButtonColor", 1, "Color", "0"},
                      TKeyCase{"EmptyValue", "WaveLength=\n", "SpinEditBC", 30, "WaveLength", "30"}),
    [](const ::testing::TestParamInfo<TKeyCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, ColorTwoSelectsTheHiddenButtonAlone) {
    // Color 2 checks only the hidden RadioButtonBW. Saving reads the buttons at that moment, so
    // checking RadioButtonH afterwards writes 1.
    LoadOptions("Color=2\n");
    EXPECT_TRUE(Checked("RadioButtonBW"));
    EXPECT_FALSE(Checked("RadioButtonColor"));
    EXPECT_FALSE(Checked("RadioButtonH"));
    EXPECT_TRUE(form.Get<QRadioButton>("RadioButtonBW")->isHidden());
    EXPECT_EQ(SavedValue("Color"), "2");
    form.Get<QRadioButton>("RadioButtonH")->setChecked(true);
    EXPECT_EQ(SavedValue("Color"), "1");
}

TEST_F(SettingsFileTest, BackgroundColourIsTakenWithoutCheck) {
    LoadOptions("BkColor=-16777201\n");  // a system colour value (button face), drawn as it resolves
    // The panel's Color holds the RGB value of clBtnFace, split and rebuilt with MakeColor, not
    // the negative number from the file. 0x123456 is written back in decimal as 1193046.
    const RGB face = SplitColor(clBtnFace);
    EXPECT_EQ(GetIntegerProperty(*form.Get<QFrame>("PanelBkColor"), "Color"), int(MakeColor(face.r, face.g, face.b)));
    LoadOptions("BkColor=0x123456\n");
    EXPECT_EQ(SavedValue("BkColor"), "1193046");
}

TEST_F(SettingsFileTest, LanguageDefaultAbove7ReadsAs7AndNegativesStay) {
    // Defaults above 7 read as 7, while negatives and 0 to 7 are kept as they are. A value that is
    // not a number, such as "x", leaves Tag at -1.
    const std::pair<const char*, int> cases[] = {{"12", 7}, {"8", 7}, {"7", 7}, {"6", 6}, {"3", 3},
                                                 {"-1", -1}, {"-20", -20}, {"x", -1}};
    for (auto [value, tag] : cases) {
        Load(std::string("[LANGUAGE]\nDefault=") + value + "\n");
        EXPECT_EQ(form.property("Tag").toInt(), tag) << value;
    }
}

TEST_F(SettingsFileTest, NoSideButtonDownWritesZero) {
    LoadSettings(form, folder.Path());
    auto* group = form.Get<QToolButton>("BtnBottom")->group();
    // Exclusivity is switched off so that unchecking BtnBottom leaves no side button down. Saving
    // then writes Pos as 0.
    group->setExclusive(false);
    form.Get<QToolButton>("BtnBottom")->setChecked(false);
    EXPECT_EQ(SavedValue("Pos"), "0");
}

TEST_F(SettingsFileTest, LinesTheProgramDoesNotWriteAreKept) {
    // Comments, unknown keys, the blank line and other sections all survive. Size is replaced in
    // place, the missing keys are appended after the section's last key and before the blank line,
    // and the missing [LANGUAGE] section is appended at the end of the file.
    Load("; written by hand\n[OPTIONS]\nSize=50\nMine=kept\n\n[Other]\nA=1\n");
    SaveSettings(form, folder.Path());
    EXPECT_EQ(folder.Read("Options.ini"),
              "; written by hand\n[OPTIONS]\nSize=50\nMine=kept\nPos=4\nDis=0\nTranB=0\nTranE=100\nWave=0\n"
              "Amplitude=10\nWaveLength=30\nPhase=0\nColor=0\nRemoveAlpa=0\nBkColor=16777215\n\n[Other]\nA=1\n"
              "[LANGUAGE]\nDefault=-1\n");
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenNamesItsFullPath) {
    // The message names the whole path, folder plus "no such folder/" plus "Options.ini".
    const QString missingFolder = folder.Path() + "no such folder/";
    try {
        SaveSettings(form, missingFolder);
        FAIL() << "no error raised";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (missingFolder + "Options.ini").toStdString());
    }
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheFileAsItWas) {
    // Options.ini is a folder here: nothing can replace it, and nothing in it may be lost.
    folder.Write("Options.ini/keep.txt", "precious");
    // Saving must throw, and the folder's file must survive unchanged.
    EXPECT_THROW(SaveSettings(form, folder.Path()), EIniFileException);
    EXPECT_EQ(folder.Read("Options.ini/keep.txt"), "precious");
}

}  // namespace
}  // namespace vellumor
