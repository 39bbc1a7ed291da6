#pragma once
// The four process-wide message texts, named after their keys in a language file's [Messages]
// section. They hold their built-in English defaults from start-up until a language file
// replaces them. Header-only, so the language code can fill them without linking the window.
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

inline TMessageTexts& MessageTexts() {
    static TMessageTexts texts{kDefaultMsError, kDefaultMsOpenError, kDefaultMsInfo,
                               ExpandLineBreaks(kDefaultMsSave)};
    return texts;
}

// Start-up step 2: every text back to its built-in default.
inline void SetDefaultMessageTexts() {
    MessageTexts() = TMessageTexts{kDefaultMsError, kDefaultMsOpenError, kDefaultMsInfo,
                                   ExpandLineBreaks(kDefaultMsSave)};
}

}  // namespace vellumor
