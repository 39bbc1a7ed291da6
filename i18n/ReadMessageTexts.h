#pragma once
// The texts of the program's own message boxes, read from the [Messages] section of a language file.
// Each key missing from the file (or a missing file or section) gives its built-in English text.
#include <QString>

#include "i18n/MessageTexts.h"

namespace vellumor {

// Values as the file holds them, except that every "/n" of Ms_Save becomes a line feed.
TMessageTexts ReadMessageTexts(const QString& fileName);

}  // namespace vellumor
