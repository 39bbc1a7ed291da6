#pragma once
// The four process-wide message texts, named after their keys in a language file's [Messages]
// section. They hold their built-in English defaults from start-up until a language file
// replaces them.
#include <QString>

namespace vellumor {

struct TMessageTexts {
    QString Ms_Error;      // caption of the box shown when a picture cannot be read
    QString Ms_OpenError;  // its text
    QString Ms_Info;       // caption of the box shown after a save
    QString Ms_Save;       // text after the file name in that box; line breaks already expanded
};

// Every "/n" becomes one line feed. The search restarts from the beginning after each
// replacement, so "//n" turns into "/" followed by a line feed.
inline QString ExpandLineBreaks(QString text) {
    const QString marker = QStringLiteral("/n");
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker))
        text.replace(at, 2, QStringLiteral("\n"));
    return text;
}

inline const QString kDefaultMsError = QStringLiteral("Error");
inline const QString kDefaultMsOpenError = QStringLiteral("Can not open file");
inline const QString kDefaultMsInfo = QStringLiteral("Information");
inline const QString kDefaultMsSave = QStringLiteral(
    "The file was saved successfully./nClick \"OK\" to open the folder where the file is located.");

// The built-in English texts.
inline TMessageTexts DefaultMessageTexts() {
    return TMessageTexts{kDefaultMsError, kDefaultMsOpenError, kDefaultMsInfo, ExpandLineBreaks(kDefaultMsSave)};
}

inline TMessageTexts& MessageTexts() {
    static TMessageTexts texts = DefaultMessageTexts();
    return texts;
}

// Start-up: every text back to its built-in default.
inline void SetDefaultMessageTexts() { MessageTexts() = DefaultMessageTexts(); }

}  // namespace vellumor
