#pragma once
// Which interface language is in force, how it is chosen at start-up and how it is applied to the
// main window. The choice lives in the window's "Tag" (kept by the settings file): 0 to 5 pick a
// language outright, anything else asks for the system's language at each start.
#include <functional>
#include <span>
#include <string>

#include <QObject>
#include <QString>
#include <QWidget>

#include "i18n/ReadMessageTexts.h"

namespace vellumor {

using TLanguageId = int;
constexpr TLanguageId LanguageEnglish = 0;
constexpr TLanguageId LanguageGerman = 1;
constexpr TLanguageId LanguageSpanish = 2;
constexpr TLanguageId LanguageFrench = 3;
constexpr TLanguageId LanguageItalian = 4;
constexpr TLanguageId LanguageDutch = 5;
constexpr TLanguageId LanguageNone = 7;  // the window keeps its designed texts; 6 is never valid

struct TLanguageInfo {
    TLanguageId id;
    const char* fileName;    // below AppFolder
    const char* menuItem;    // objectName of the language's menu item
    const char* searchName;  // looked for in the lower-cased system language name
};

// The six languages in the order detection tries them; nullptr for an id that is none of them.
const TLanguageInfo* FindLanguage(TLanguageId id);
std::span<const TLanguageInfo> Languages();

// What applying a language needs from the program around the window.
struct TLanguageEnvironment {
    QString appFolder;         // the executable's folder, ending in "/"
    QString applicationTitle;  // given to the window's caption before the file is applied
    // Receives the message texts read from the language file, for the program's message boxes.
    std::function<void(const TMessageTexts&)> setMessageTexts;
};

// The language whose search name occurs first (in table order) in the lower-cased English language
// name; LanguageNone when none does. A name longer than 18 characters counts as no name at all: the
// system call this stands in for fills a 19-character buffer and fails on anything longer.
TLanguageId DetectLanguageFromName(const std::string& englishLanguageName);

// DetectLanguageFromName of the system locale's language.
TLanguageId DetectSystemLanguage();

// The language to apply at start-up for a saved setting: the setting itself when it is 0 to 5,
// otherwise the detected one.
TLanguageId StartupLanguage(int savedSetting);

// The language in force in this process; LanguageNone until one is applied.
TLanguageId CurrentLanguage();

// Applies a language to the window: caption and font, the language's menu item marked, the dialogs'
// and menus' fonts, the language file's properties (TranslateForm) and message texts, two blanks
// around the File and Languages menu captions, and finally the window's Tag and CurrentLanguage.
// LanguageNone changes nothing at all. An id that is none of the six reads English.isl but is still
// stored in Tag. A failing translation (EConvertError) leaves message texts, captions, Tag and
// CurrentLanguage as they were and propagates.
void ApplyLanguage(QWidget& form, TLanguageId id, const TLanguageEnvironment& env);

// Start-up: the language for the window's Tag (as the settings file left it), applied.
void ApplyStartupLanguage(QWidget& form, const TLanguageEnvironment& env);

// The Languages menu: applies the language held in the clicked item's Tag.
void M_EnglishClick(QWidget& form, QObject* sender, const TLanguageEnvironment& env);

}  // namespace vellumor
