#pragma once
// The texts of the program's own message boxes, read from the [Messages] section of a language file.
// Each key missing from the file (or a missing file or section) gives its built-in English text.
#include <QString>

namespace vellumor {

struct TMessageTextSet {
    QString Ms_Error;      // caption of the box shown when a picture cannot be read
    QString Ms_OpenError;  // its text
    QString Ms_Info;       // caption of the box shown after a save
    QString Ms_Save;       // text after the file name in that box; "/n" in the file is a line feed
};

// The built-in English texts.
TMessageTextSet DefaultMessageTexts();

// Values as the file holds them, except that every "/n" of Ms_Save becomes a line feed.
TMessageTextSet ReadMessageTexts(const QString& fileName);

}  // namespace vellumor
