/*
 * Gives the English name of the default locale's language, or an empty string when that locale
 * names no specific language.
 */
#include "platform/qt/LocaleLanguage.h"

#include <QLocale>

namespace vellumor {

std::string SystemLanguageEnglishName() {
    const QLocale::Language language = QLocale().language();
    if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
    return QLocale::languageToString(language).toStdString();
}

}  // namespace vellumor
