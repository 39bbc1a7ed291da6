#pragma once
#include <string>

namespace vellumor {

// The English name of the language of the system's locale ("German", "Dutch", ...), empty when
// there is none. The program never changes Qt's default locale, so the default locale is the
// system's; tests set the default to stand in for another system.
std::string SystemLanguageEnglishName();

}  // namespace vellumor
