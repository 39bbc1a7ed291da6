#pragma once
// What a language file has to cover: every caption, hint and title the user can read on the
// window, except the texts the program writes itself.
#include <map>
#include <set>
#include <string>

#include <QString>
#include <QWidget>

#include "i18n/PublishedProperties.h"
#include "i18n/TranslateForm.h"
#include "platform/ProfileStrings.h"

namespace vellumor::test {

inline const char* const kLanguageFiles[] = {"English.isl", "German.isl",  "Spanish.isl",
                                             "French.isl",  "Italian.isl", "Dutch.isl"};

inline std::string ShippedLanguageFile(const char* name) { return std::string(VELLUMOR_LANGUAGES_DIR) + "/" + name; }

// Key (lower case) to value of the window's section of a shipped file.
inline std::map<QString, QString> WindowEntries(const char* file) {
    std::map<QString, QString> entries;
    for (const auto& [k, v] : GetPrivateProfileSection("FrmVellumor", ShippedLanguageFile(file)))
        entries[QString::fromUtf8(k).toLower()] = QString::fromUtf8(v);
    return entries;
}

// The percentages beside the sliders and the picture's path in the status bar change as the
// program runs; the window's title is the product's name.
inline bool SetByTheProgram(const QObject& o) {
    static const std::set<QString> names{"Label1", "Label2", "Label9", "RzStatusPane1"};
    return names.count(o.objectName()) > 0;
}

// "Component.Property" of every non-blank caption, hint and title the window owns.
inline std::set<QString> VisibleTextKeys(QWidget& form) {
    std::set<QString> keys;
    for (QObject* o : OwnedComponents(form)) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || SetByTheProgram(*o)) continue;
        for (const char* property : {"Caption", "Hint", "Title"}) {
            auto p = FindPublishedProperty(*o, property);
            if (!p || p->kind != TPropertyKind::Text) continue;
            const QString text = TrimControls(p->get().toString());
            if (text.isEmpty() || text == "-") continue;
            keys.insert(name + "." + property);
        }
    }
    return keys;
}

}  // namespace vellumor::test
