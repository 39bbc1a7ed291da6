// Setting the window's published properties by name from a language file.
#include <gtest/gtest.h>

#include <QComboBox>

#include "TestForm.h"
#include "TestSwatch.h"
#include "i18n/PublishedProperties.h"
#include "i18n/TextToInteger.h"
#include "i18n/TranslateForm.h"

namespace vellumor {
namespace {

using test::TScratchFolder;
using test::TTestForm;

// Each test gets its own scratch folder and a freshly built TTestForm, so translations never leak
// between tests.
class TranslateFormTest : public ::testing::Test {
protected:
    // Writes a language file whose window section holds the given lines and translates the form.
    void Translate(const std::string& lines) {
        // The section header is prepended here, so tests only supply "Component.Property=value"
        // lines.
        folder.Write("lang.isl", "[FrmVellumor]\n" + lines);
        // TranslateForm returns true on success; a bad integer makes it throw rather than return
        // false.
        EXPECT_TRUE(TranslateForm(form, FileName()));
    }
    QString FileName() const { return QString::fromStdString(folder.File("lang.isl")); }

    TScratchFolder folder;
    TTestForm form;
};

// "Caption" lands on whatever shows the component's text: a tool button's text, the tab text of a
// page (TabSheet2 is tab 1 of RzPageControl1), a menu's title or an action's text. "Hint" becomes
// a tool tip on buttons but a status tip on actions, and "Title" becomes a dialog's window title.
TEST_F(TranslateFormTest, SetsTextsOfEveryKindOfComponent) {
    Translate(
        "BtnOpen.Caption=Öffnen\n"
        "Label6.Caption=Lage\n"
        "BtnLeft.Hint=Links\n"
        "TabSheet2.Caption=Erweitert\n"
        "M_Files.Caption=&Datei\n"
        "M_Open.Caption=Ö&ffnen...\n"
        "M_Open.Hint=Ein Bild öffnen\n"
        "RadioButtonBW.Caption=Schwarzweiß\n"
        "OpenImageEnDialog1.Title=Bild öffnen\n");
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->text(), QString::fromUtf8("Öffnen"));
    EXPECT_EQ(form.Get<QLabel>("Label6")->text(), "Lage");
    EXPECT_EQ(form.Get<QToolButton>("BtnLeft")->toolTip(), "Links");
    EXPECT_EQ(form.Get<QTabWidget>("RzPageControl1")->tabText(1), "Erweitert");
    // Entries absent from the file leave the designed texts alone, as the first tab, the save
    // dialog and the window title show.
    EXPECT_EQ(form.Get<QTabWidget>("RzPageControl1")->tabText(0), "Standard");
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "&Datei");
    EXPECT_EQ(form.Get<QAction>("M_Open")->text(), QString::fromUtf8("Ö&ffnen..."));
    EXPECT_EQ(form.Get<QAction>("M_Open")->statusTip(), QString::fromUtf8("Ein Bild öffnen"));
    EXPECT_EQ(form.Get<QRadioButton>("RadioButtonBW")->text(), QString::fromUtf8("Schwarzweiß"));
    EXPECT_EQ(form.Get<QDialog>("OpenImageEnDialog1")->windowTitle(), QString::fromUtf8("Bild öffnen"));
    EXPECT_EQ(form.Get<QDialog>("SaveImageEnDialog1")->windowTitle(), QString::fromUtf8("另存为"));
    EXPECT_EQ(form.windowTitle(), test::kTitle);
}

TEST_F(TranslateFormTest, BlanksAroundNamesAndValueAreIgnored) {
    // Blanks and tabs around the component name, the property name and the value are all trimmed
    // before use.
    Translate("  BtnOpen  .  Caption  =  Open  \n\tBtnFit .Hint\t=\tFit it\t\n");
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->text(), "Open");
    EXPECT_EQ(form.Get<QToolButton>("BtnFit")->toolTip(), "Fit it");
}

TEST_F(TranslateFormTest, KeyWithoutComponentNamesTheWindowItself) {
    // With no dot, or nothing before the dot, the key addresses the form itself; Width is read as
    // an integer.
    Translate("Caption=Reflections\nWidth=640\n");
    EXPECT_EQ(form.windowTitle(), "Reflections");
    EXPECT_EQ(form.width(), 640);
    Translate(".Caption=Dot first\n");
    EXPECT_EQ(form.windowTitle(), "Dot first");
}

// An unknown component is skipped before its value is parsed, so even "not a number" raises no
// error. Dotted sub-object paths such as Font.Name and unknown property names are ignored too.
TEST_F(TranslateFormTest, UnknownComponentsAndSubObjectPropertiesChangeNothing) {
    const QFont before = form.Get<QToolButton>("BtnOpen")->font();
    Translate(
        "NoSuchButton.Caption=X\n"
        "NoSuchButton.Width=not a number\n"
        "BtnOpen.Font.Name=Courier\n"
        "BtnOpen.Font.Size=abc\n"
        "BtnOpen.NoSuchProperty=1\n");
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->font(), before);
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->text(), "&Open");
}

TEST_F(TranslateFormTest, ValueKeepsEveryEqualsSignAfterTheFirst) {
    // Only the first "=" splits the key from the value; the later ones stay in the value.
    Translate("BtnFit.Hint=zoom = width / picture = fit\n");
    EXPECT_EQ(form.Get<QToolButton>("BtnFit")->toolTip(), "zoom = width / picture = fit");
}

// Visible, Enabled and Alignment are not published under either spelling, so even valid-looking
// values leave them unchanged.
TEST_F(TranslateFormTest, BooleansAndEnumerationsAreNotTouched) {
    // The alignment is set to a known value first, so the final check proves that nothing changed
    // it.
    form.Get<QLabel>("Label6")->setAlignment(Qt::AlignLeft);
    Translate("BtnOpen.Visible=0\nBtnOpen.Enabled=False\nLabel6.Alignment=taRightJustify\nLabel6.alignment=2\n");
    EXPECT_FALSE(form.Get<QToolButton>("BtnOpen")->isHidden());
    EXPECT_TRUE(form.Get<QToolButton>("BtnOpen")->isEnabled());
    EXPECT_EQ(form.Get<QLabel>("Label6")->alignment(), Qt::AlignLeft);
}

// Lines are applied one at a time with no rollback. The line before the bad one has taken effect,
// the bad integer leaves its property alone, and the exception stops the loop before the last
// line.
TEST_F(TranslateFormTest, NonNumericIntegerStopsAtThatLineAfterEarlierLinesTookEffect) {
    const int widthBefore = form.Get<QLabel>("Label6")->width();
    folder.Write("lang.isl",
                 "[FrmVellumor]\nBtnOpen.Caption=First\nLabel6.Width=wide\nBtnSaveAs.Caption=Never\n");
    try {
        TranslateForm(form, FileName());
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'wide' is not a valid integer value");
    }
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->text(), "First");
    EXPECT_EQ(form.Get<QLabel>("Label6")->width(), widthBefore);
    EXPECT_EQ(form.Get<QToolButton>("BtnSaveAs")->text(), "&Save As");
}

TEST_F(TranslateFormTest, IntegerPropertiesTakeDecimalAndHexadecimal) {
    // Left 0x7, Top -3, Width 40 and Height $12 (18) combine into the geometry (7, -3, 40, 18).
    // Color 255 turns out as pure red, so the low byte of the colour integer is red.
    Translate("Label6.Width=40\nLabel6.Height=$12\nLabel6.Left=0x7\nLabel6.Top=-3\nBtnOpen.Tag=9\n"
              "TrackBarSize.Position=30\nPanelBkColor.Color=255\n");
    QLabel* label = form.Get<QLabel>("Label6");
    EXPECT_EQ(label->geometry(), QRect(7, -3, 40, 18));
    // Tag has no widget counterpart, so it is kept as a dynamic property named "Tag".
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->property("Tag").toInt(), 9);
    EXPECT_EQ(form.Get<QSlider>("TrackBarSize")->value(), 30);
    QFrame* swatch = form.Get<QFrame>("PanelBkColor");
    EXPECT_EQ(swatch->palette().color(swatch->backgroundRole()), QColor(255, 0, 0));
    EXPECT_EQ(GetIntegerProperty(*swatch, "Color"), 255);
}

TEST_F(TranslateFormTest, NamesCompareWithoutCase) {
    // Both the component name and the property name match regardless of case.
    Translate("btnopen.CAPTION=lower\nm_files.caption=Menu\n");
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->text(), "lower");
    EXPECT_EQ(form.Get<QMenu>("M_Files")->title(), "Menu");
}

TEST_F(TranslateFormTest, StringListsTakeTheirLinesFromDoubleBars) {
    // The combo box is parented into the form, so FindComponent can reach it and Qt deletes it
    // with the form.
    auto* combo = new QComboBox(form.centralWidget());
    combo->setObjectName("ComboZoom");
    combo->addItems({"old"});
    // The value is trimmed as a whole but split on "||" without trimming the parts, so "Fit " and
    // " 100 % " keep their inner blanks. The new items replace the old one instead of adding to
    // it.
    Translate("ComboZoom.Items=Fit || 100 % ||Twice\n");
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Fit ");
    EXPECT_EQ(combo->itemText(1), " 100 % ");
    EXPECT_EQ(combo->itemText(2), "Twice");
    // A value without "||" gives a single item and again drops the earlier ones.
    Translate("ComboZoom.Items=Alone\n");
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), "Alone");
}

TEST_F(TranslateFormTest, MissingFileOrSectionChangesNothing) {
    // A missing file counts as success and changes nothing.
    EXPECT_TRUE(TranslateForm(form, FileName()));  // not written yet
    // Only the [FrmVellumor] section is read; a same-named key under another section is ignored.
    folder.Write("lang.isl", "[Messages]\nMs_Error=Fehler\n[OtherForm]\nBtnOpen.Caption=Other\n");
    EXPECT_TRUE(TranslateForm(form, FileName()));
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->text(), "&Open");
}

TEST_F(TranslateFormTest, Windows1252FilesAreDecoded) {
    // These bytes are not valid UTF-8, so the file is decoded as Windows-1252.
    folder.Write("lang.isl", "[FrmVellumor]\nLabel7.Caption=Gr\xF6\xDF" "e\nBtnOpen.Caption=\x84Offen\x93\n");
    TranslateForm(form, FileName());
    EXPECT_EQ(form.Get<QLabel>("Label7")->text(), QString::fromUtf8("Größe"));
    EXPECT_EQ(form.Get<QToolButton>("BtnOpen")->text(), QString::fromUtf8("„Offen“"));
}

TEST(SetPropertyByName, NoComponentDoesNothing) {
    // A null component returns at once, before the value is looked at.
    EXPECT_NO_THROW(SetPropertyByName(nullptr, "Width", "not a number"));
}

// Properties declared by a class are published according to their kind. Integers are set from
// text, Flat (a boolean) and Ratio (not an integer) are left as they were, and a bad integer
// throws.
TEST(SetPropertyByName, ClassDeclaredPropertiesArePublishedByKind) {
    test::TTestSwatch swatch;
    SetPropertyByName(&swatch, "Color", "$FF00000F");
    // The swatch stores the colour unsigned, while GetIntegerProperty returns the same 32 bits
    // read as signed.
    EXPECT_EQ(swatch.color(), 0xFF00000Fu);
    EXPECT_EQ(GetIntegerProperty(swatch, "Color"), std::int32_t(0xFF00000Fu));
    SetPropertyByName(&swatch, "Flat", "1");
    EXPECT_FALSE(swatch.flat());
    SetPropertyByName(&swatch, "Ratio", "2");
    EXPECT_EQ(swatch.ratio(), 0.5);
    EXPECT_THROW(SetPropertyByName(&swatch, "Color", "white"), EConvertError);

    test::TTestDialogHolder dialog;
    // The lower-case "title" still reaches Title, because names match without case.
    SetPropertyByName(&dialog, "title", "Bild speichern");
    EXPECT_EQ(dialog.title(), "Bild speichern");
    SetPropertyByName(&dialog, "FilterIndex", "4");
    EXPECT_EQ(dialog.filterIndex(), 4);
    // Qt's own properties start in lower case and are not published.
    SetPropertyByName(&dialog, "objectName", "Renamed");
    EXPECT_EQ(dialog.objectName(), "");
}

// Dynamic properties count only when their names are capitalised. Even then, Mode keeps true
// because booleans are never set, while Tag is created although the object had no such property
// before.
TEST(SetPropertyByName, DynamicPropertiesWithCapitalNamesArePublished) {
    QObject holder;
    holder.setProperty("Title", QString("Open"));
    holder.setProperty("Mode", true);
    SetPropertyByName(&holder, "Title", "Ouvrir");
    SetPropertyByName(&holder, "Mode", "0");
    EXPECT_EQ(holder.property("Title").toString(), "Ouvrir");
    EXPECT_EQ(holder.property("Mode").toBool(), true);
    SetPropertyByName(&holder, "Tag", "-4");
    EXPECT_EQ(holder.property("Tag").toInt(), -4);
}

TEST(PublishedProperties, KindsOfTheMappedNames) {
    TTestForm form;
    struct TCase {
        QObject* component;
        const char* name;
        std::optional<TPropertyKind> kind;
    };
    // Each case gives a component, a property name and the kind FindPublishedProperty must report;
    // nullopt means the name is not published for that component. The same name can be published
    // on one kind of object and not on another, as Width on a tool button versus an action shows.
    const TCase cases[] = {
        {form.Get<QToolButton>("BtnOpen"), "Caption", TPropertyKind::Text},
        {form.Get<QToolButton>("BtnOpen"), "Hint", TPropertyKind::Text},
        {form.Get<QToolButton>("BtnOpen"), "Width", TPropertyKind::Integer},
        {form.Get<QToolButton>("BtnOpen"), "Title", std::nullopt},
        {form.Get<QToolButton>("BtnOpen"), "Visible", std::nullopt},
        {form.Get<QAction>("M_Open"), "Caption", TPropertyKind::Text},
        {form.Get<QAction>("M_Open"), "Width", std::nullopt},
        {form.Get<QAction>("M_Open"), "Tag", TPropertyKind::Integer},
        {form.Get<QMenu>("M_Files"), "Left", std::nullopt},
        {form.Get<QMenu>("M_Files"), "Color", std::nullopt},
        {form.Get<QDialog>("SaveImageEnDialog1"), "Title", TPropertyKind::Text},
        {form.Get<QDialog>("SaveImageEnDialog1"), "Caption", std::nullopt},
        {form.Get<QSlider>("TrackBarSize"), "Position", TPropertyKind::Integer},
        {form.Get<QSlider>("TrackBarSize"), "Caption", std::nullopt},
        {form.Get<QFrame>("PanelBkColor"), "Color", TPropertyKind::Integer},
        {form.Get<QWidget>("TabSheet1"), "Caption", TPropertyKind::Text},
        {&form, "Caption", TPropertyKind::Text},
    };
    for (const auto& c : cases) {
        auto found = FindPublishedProperty(*c.component, c.name);
        // The found entry is narrowed to its kind so that the absent and present cases compare in
        // a single expectation.
        EXPECT_EQ(found ? std::optional(found->kind) : std::nullopt, c.kind)
            << c.component->objectName().toStdString() << "." << c.name;
    }
}

// The search goes down through all descendants and ignores case, but an exact-case match is
// preferred when both exist. An empty name finds nothing. The dialogs themselves are found, but
// not the children inside them.
TEST(FindComponent, FindsAtAnyDepthWithoutCaseExactMatchFirst) {
    TTestForm form;
    EXPECT_EQ(FindComponent(form, "M_Dutch"), form.Get<QAction>("M_Dutch"));
    EXPECT_EQ(FindComponent(form, "spineditspc"), form.Get<QSpinBox>("SpinEditSpc"));
    EXPECT_EQ(FindComponent(form, ""), nullptr);
    EXPECT_EQ(FindComponent(form, "Nothing"), nullptr);
    // The dialogs are the window's; their inner parts are not.
    EXPECT_EQ(FindComponent(form, "OpenImageEnDialog1"), form.Get<QDialog>("OpenImageEnDialog1"));
    EXPECT_EQ(FindComponent(form, "PreviewCheck"), nullptr);
}

}  // namespace
}  // namespace vellumor
