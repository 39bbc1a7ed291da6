#include "i18n/ReadMessageTexts.h"

#include "i18n/FileTextEncoding.h"
#include "platform/ProfileStrings.h"

namespace vellumor {

namespace {

const char kDefaultSave[] =
    "The file was saved successfully./nClick \"OK\" to open the folder where the file is located.";

// Always searching again from the start keeps a "/" that lands before a new "/n" ("//n" gives
// "/" and a line feed), since each replacement removes the two characters it found.
QString ExpandMessageLineBreaks(QString text) {
    for (qsizetype at = text.indexOf(QLatin1String("/n")); at >= 0; at = text.indexOf(QLatin1String("/n")))
        text.replace(at, 2, QLatin1Char('\n'));
    return text;
}

}  // namespace

TMessageTextSet DefaultMessageTexts() {
    return TMessageTextSet{
        QStringLiteral("Error"),
        QStringLiteral("Can not open file"),
        QStringLiteral("Information"),
        ExpandMessageLineBreaks(QString::fromLatin1(kDefaultSave)),
    };
}

TMessageTextSet ReadMessageTexts(const QString& fileName) {
    const std::string localName = LocalFileName(fileName);
    const TFileTextEncoding encoding = DetectFileTextEncoding(localName);
    // Reading the whole section once and looking keys up without case gives what one lookup per
    // key would, and decodes with the file's own encoding.
    const auto entries = GetPrivateProfileSection("Messages", localName);
    auto read = [&](const char* key, const QString& fallback) {
        const QString wanted = QString::fromLatin1(key);
        for (const auto& [k, v] : entries)
            if (QString::fromStdString(k).compare(wanted, Qt::CaseInsensitive) == 0) return DecodeFileText(v, encoding);
        return fallback;
    };
    const TMessageTextSet defaults = DefaultMessageTexts();
    TMessageTextSet texts;
    texts.Ms_Error = read("Ms_Error", defaults.Ms_Error);
    texts.Ms_OpenError = read("Ms_OpenError", defaults.Ms_OpenError);
    texts.Ms_Info = read("Ms_Info", defaults.Ms_Info);
    texts.Ms_Save = ExpandMessageLineBreaks(read("Ms_Save", QString::fromLatin1(kDefaultSave)));
    return texts;
}

}  // namespace vellumor
