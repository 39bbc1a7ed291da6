/*
 * Applies a language file's section to a window: each entry is decoded, cut into component name,
 * property name and value, and handed to SetPropertyByName, which converts the text to the
 * property's kind.
 */
#include "i18n/TranslateForm.h"

#include "i18n/FileTextEncoding.h"
#include "i18n/PublishedProperties.h"
#include "i18n/SplitText.h"
#include "i18n/TextToInteger.h"
#include "platform/ProfileStrings.h"

namespace vellumor {

QString TrimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    return text.mid(begin, end - begin);
}

QStringList SplitListValue(const QString& value) { return value.split(QStringLiteral("||")); }

void SetPropertyByName(QObject* component, const QString& propertyName, const QString& value) {
    if (!component) return;
    auto property = FindPublishedProperty(*component, propertyName);
    if (!property) return;
    switch (property->kind) {
        case TPropertyKind::Integer:
            // StrToInt throws on a bad number, leaving this property unchanged and ending
            // TranslateForm's loop.
            property->set(QVariant(qint32(StrToInt(value.toStdString()))));
            break;
        case TPropertyKind::Text:
            property->set(QVariant(value));
            break;
        case TPropertyKind::StringList:
            property->set(QVariant(SplitListValue(value)));
            break;
        case TPropertyKind::Other:
            break;
    }
}

bool TranslateForm(QObject& form, const QString& fileName) {
    const std::string localName = LocalFileName(fileName);
    const TFileTextEncoding encoding = DetectFileTextEncoding(localName);
    const auto entries = GetPrivateProfileSection(form.objectName().toStdString(), localName);
    QStringList parts;
    for (const auto& [key, value] : entries) {
        // Rejoining and splitting at the first '=' gives parts[1] as key and parts[0] as value;
        // for Label6.Width=40 the dot at 6 yields component Label6, property Width, value 40.
        const QString line = DecodeFileText(key, encoding) + QLatin1Char('=') + DecodeFileText(value, encoding);
        SplitText(line, QStringLiteral("="), parts);
        const QString fullKey = TrimControls(parts.value(1));
        const qsizetype dot = fullKey.indexOf(QLatin1Char('.'));
        const QString componentName = dot < 0 ? QString() : TrimControls(fullKey.left(dot));
        const QString propertyName = dot < 0 ? fullKey : TrimControls(fullKey.mid(dot + 1));
        // A leading dot leaves the component name empty and targets the window; an unknown name
        // gives null, which SetPropertyByName skips.
        QObject* component = componentName.isEmpty() ? &form : FindComponent(form, componentName);
        SetPropertyByName(component, propertyName, TrimControls(parts.value(0)));
    }
    return true;
}

}  // namespace vellumor
