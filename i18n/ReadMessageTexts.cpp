#include "i18n/ReadMessageTexts.h"

#include "i18n/FileTextEncoding.h"
#include "platform/ProfileStrings.h"

namespace vellumor {

TMessageTexts ReadMessageTexts(const QString& fileName) {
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
    const TMessageTexts defaults = DefaultMessageTexts();
    TMessageTexts texts;
    texts.Ms_Error = read("Ms_Error", defaults.Ms_Error);
    texts.Ms_OpenError = read("Ms_OpenError", defaults.Ms_OpenError);
    texts.Ms_Info = read("Ms_Info", defaults.Ms_Info);
    texts.Ms_Save = ExpandLineBreaks(read("Ms_Save", kDefaultMsSave));
    return texts;
}

}  // namespace vellumor
