/*
 * Applies an interface language to a main window and keeps the table of six languages. The
 * start-up choice comes from the window's Tag, or from the system language name when the Tag holds
 * no valid language. ApplyLanguage sets the caption and font, marks the language's menu item and
 * carries the font to the two file dialogs and the menus. It then hands the language file to
 * TranslateForm and ReadMessageTexts and pads two menu captions. Only after all that does it store
 * the id in the Tag and in the process-wide current language. Components are found by objectName,
 * and any that are absent are skipped.
 */
#include "i18n/LanguageSelection.h"

#include <QAction>
#include <QFont>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "i18n/PublishedProperties.h"
#include "i18n/TranslateForm.h"
#include "platform/qt/LocaleLanguage.h"

namespace vellumor {

namespace {

// Table order is the order in which detection tries the languages; each id equals its index, and
// entry 0 (English) is the fallback for unknown ids.
constexpr TLanguageInfo kLanguages[6] = {
    {LanguageEnglish, "Languages/English.isl", "M_English", "english"},
    {LanguageGerman, "Languages/German.isl", "M_German", "german"},
    {LanguageSpanish, "Languages/Spanish.isl", "M_Spanish", "spanish"},
    {LanguageFrench, "Languages/French.isl", "M_French", "french"},
    {LanguageItalian, "Languages/Italian.isl", "M_Italian", "italian"},
    {LanguageDutch, "Languages/Dutch.isl", "M_Dutch", "dutch"},
};

// Written only by ApplyLanguage, and only after the translation has succeeded.
TLanguageId currentLanguage = LanguageNone;

// The language items are one radio group; marking one clears the others whether or not the window
// put them into an exclusive action group.
void MarkLanguageItem(QWidget& form, const TLanguageInfo& chosen) {
    for (const TLanguageInfo& language : kLanguages) {
        QObject* item = FindComponent(form, QString::fromLatin1(language.menuItem));
        if (!item) continue;
        // This compares addresses, so chosen must be an element of kLanguages itself, as
        // ApplyLanguage passes it.
        const bool mark = &language == &chosen;
        if (auto* action = qobject_cast<QAction*>(item)) {
            // An action is made checkable only when it is the chosen one; an unchecked sibling
            // that was never checkable is left alone.
            if (mark) action->setCheckable(true);
            if (action->isCheckable()) action->setChecked(mark);
        } else {
            // For an object that declares no "checked" property, setProperty creates a dynamic
            // one.
            item->setProperty("checked", mark);
        }
    }
}

void GiveDialogsTheWindowFont(QWidget& form) {
    // findChild searches all descendants, so these parts are found however deeply they are nested
    // inside each dialog.
    for (const char* dialogName : {"SaveImageEnDialog1", "OpenImageEnDialog1"}) {
        QObject* dialog = FindComponent(form, QString::fromLatin1(dialogName));
        if (!dialog) continue;
        for (const char* part : {"InfoPanel", "PicturePanel", "PreviewCheck"})
            if (auto* w = dialog->findChild<QWidget*>(QString::fromLatin1(part))) w->setFont(form.font());
    }
}

// The menus take the window's font name and size; their weight and style stay their own.
void GiveMenusTheWindowFontNameAndSize(QWidget& form) {
    const QFont windowFont = form.font();
    QList<QWidget*> menus;
    // The main window's menu widget comes first; the contains check keeps it from being added a
    // second time when findChildren returns it too.
    if (auto* main = qobject_cast<QMainWindow*>(&form); main && main->menuWidget()) menus << main->menuWidget();
    for (QMenuBar* bar : form.findChildren<QMenuBar*>())
        if (!menus.contains(bar)) menus << bar;
    for (QMenu* menu : form.findChildren<QMenu*>()) menus << menu;
    for (QWidget* menu : menus) {
        QFont font = menu->font();
        font.setFamilies(windowFont.families());
        // A font set in pixels reports a point size of -1, so its pixel size is copied instead.
        if (windowFont.pointSizeF() > 0) font.setPointSizeF(windowFont.pointSizeF());
        else font.setPixelSize(windowFont.pixelSize());
        menu->setFont(font);
    }
}

void PadMenuCaption(QWidget& form, const char* name) {
    QObject* menu = FindComponent(form, QString::fromLatin1(name));
    if (!menu) return;
    SetTextProperty(*menu, QStringLiteral("Caption"),
                    QStringLiteral("  ") + GetTextProperty(*menu, QStringLiteral("Caption")) + QStringLiteral("  "));
}

}  // namespace

std::span<const TLanguageInfo> Languages() { return kLanguages; }

const TLanguageInfo* FindLanguage(TLanguageId id) {
    for (const TLanguageInfo& language : kLanguages)
        if (language.id == id) return &language;
    return nullptr;
}

TLanguageId DetectLanguageFromName(const std::string& englishLanguageName) {
    constexpr std::size_t kBufferCharacters = 19;
    // Worked example: "English" needs 8 characters with its terminator and passes; a name of 19
    // characters needs 20 and returns LanguageNone.
    if (englishLanguageName.size() + 1 > kBufferCharacters) return LanguageNone;
    // Anything after an embedded NUL is ignored, just as a C buffer would be read.
    std::string name = englishLanguageName.substr(0, englishLanguageName.find('\0'));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const TLanguageInfo& language : kLanguages)
        if (name.find(language.searchName) != std::string::npos) return language.id;
    return LanguageNone;
}

TLanguageId DetectSystemLanguage() { return DetectLanguageFromName(SystemLanguageEnglishName()); }

TLanguageId StartupLanguage(int savedSetting) {
    // 6, 7, negative and larger values all fall through to detection.
    if (savedSetting >= LanguageEnglish && savedSetting <= LanguageDutch) return savedSetting;
    return DetectSystemLanguage();
}

TLanguageId CurrentLanguage() { return currentLanguage; }

void ApplyLanguage(QWidget& form, TLanguageId id, const TLanguageEnvironment& env) {
    if (id == LanguageNone) return;

    if (!env.applicationTitle.isEmpty()) form.setWindowTitle(env.applicationTitle);

    // Tahoma first, keeping whatever fallbacks the window already names for systems without it.
    QFont font = form.font();
    QStringList families = font.families();
    families.removeAll(QStringLiteral("Tahoma"));
    families.prepend(QStringLiteral("Tahoma"));
    font.setFamilies(families);
    // The size is always 8 points, whatever size the window had.
    font.setPointSize(8);
    form.setFont(font);

    const TLanguageInfo* language = FindLanguage(id);
    // An unknown id reads English.isl, yet it is still stored in the Tag below.
    if (!language) language = &kLanguages[0];
    MarkLanguageItem(form, *language);

    GiveDialogsTheWindowFont(form);
    GiveMenusTheWindowFontNameAndSize(form);

    const QString fileName = env.appFolder + QString::fromLatin1(language->fileName);
    // If the translation throws, the steps that follow do not run, so the Tag and currentLanguage
    // keep their old values.
    TranslateForm(form, fileName);
    const TMessageTexts texts = ReadMessageTexts(fileName);
    if (env.setMessageTexts) env.setMessageTexts(texts);

    // Language files cannot give a caption outer blanks (values are trimmed); the two top-level
    // menus get theirs here.
    PadMenuCaption(form, "M_Files");
    PadMenuCaption(form, "M_Language");

    SetIntegerProperty(form, QStringLiteral("Tag"), id);
    currentLanguage = id;
}

void ApplyStartupLanguage(QWidget& form, const TLanguageEnvironment& env) {
    ApplyLanguage(form, StartupLanguage(GetIntegerProperty(form, QStringLiteral("Tag"))), env);
}

void M_EnglishClick(QWidget& form, QObject* sender, const TLanguageEnvironment& env) {
    if (!sender) return;
    // The id comes from the clicked item's own Tag, so each language item must carry its
    // language's id there.
    ApplyLanguage(form, GetIntegerProperty(*sender, QStringLiteral("Tag")), env);
}

}  // namespace vellumor
