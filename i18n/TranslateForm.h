#pragma once
// Language files name the window's components and their properties and give new values:
//   [FrmVellumor]
//   BtnOpen.Caption=&Open
//   Label6.Width=40
// A key without a dot (or with nothing before it) names a property of the window itself. Keys and
// values are trimmed of blanks and control characters. Integer, text and string-list properties are
// set (string lists take their lines from "||"-separated values); anything else, and any name the
// window does not know, is skipped in silence.
#include <QObject>
#include <QString>
#include <QStringList>

namespace vellumor {

// Sets the property when the component has it with a kind that can be set. A value that is no
// whole number for an integer property raises EConvertError (i18n/TextToInteger.h).
void SetPropertyByName(QObject* component, const QString& propertyName, const QString& value);

// Applies every entry of the window's section (named after the window's objectName) in file order.
// An integer entry that is no whole number stops the translation with EConvertError; the entries
// before it have taken effect. A missing file or section changes nothing. Always returns true.
bool TranslateForm(QObject& form, const QString& fileName);

// Drops leading and trailing characters up to and including the blank, as language files expect.
QString TrimControls(const QString& text);

// The lines of a string-list value: the pieces between the "||" separators, in order.
QStringList SplitListValue(const QString& value);

}  // namespace vellumor
