#pragma once
// The properties that language files (and the settings file) set by name on the window's widgets.
// Each published name maps to a way of getting and setting it on the Qt object that stands for the
// component, and has one of four kinds; only integer, text and string-list properties can be set
// from a text value, every other kind is reported as TPropertyKind::Other and left alone.
//
// Names compare without case. A property that the object's class declares (Q_PROPERTY) under a
// capitalised name is published under that name and goes first, its kind following its type; then
// come the mapped names:
//   Caption  text         button, label, group box, menu, action text; tab page's tab text;
//                         the main window's title. A label, check box or radio button placed
//                         by hand (not by a layout) sizes itself to the new caption, keeping its
//                         right edge when right-aligned.
//   Hint     text         tool tip of a widget; status-bar tip of a menu item (action)
//   Title    text         a dialog's window title
//   Left, Top, Width, Height   integer   a widget's geometry (not a menu)
//   Tag      integer      the dynamic property "Tag" of any object (0 when unset)
//   Color    integer      a platform colour value (red in the low byte) as the background of the
//                         widget's palette
//   Position, Min, Max    integer   a slider's value and range
//   Items    string list  a combo box's or list's entries;  Lines  string list  a text editor's lines
// Last, a property set on the object dynamically under a capitalised name. Qt's own properties all
// start in lower case and are never reached by name.
#include <cstdint>
#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellumor {

enum class TPropertyKind { Integer, Text, StringList, Other };

struct TPublishedProperty {
    TPropertyKind kind = TPropertyKind::Other;
    // Values travel as qint32 (Integer), QString (Text) or QStringList (StringList); both are
    // empty for TPropertyKind::Other.
    std::function<QVariant()> get;
    std::function<void(const QVariant&)> set;
};

std::optional<TPublishedProperty> FindPublishedProperty(QObject& component, const QString& name);

// Shorthands for callers that know the property exists with that kind; they do nothing (or give
// the empty value) when it does not.
std::int32_t GetIntegerProperty(QObject& component, const QString& name, std::int32_t fallback = 0);
void SetIntegerProperty(QObject& component, const QString& name, std::int32_t value);
QString GetTextProperty(QObject& component, const QString& name);
void SetTextProperty(QObject& component, const QString& name, const QString& value);

// The objects the window owns: everything below it at any depth, except the inner parts of its
// dialogs (a dialog is the window's; the dialog's own buttons and panels are the dialog's).
QList<QObject*> OwnedComponents(QObject& owner);

// The owned component of that name, compared without case; an exact match wins. Nothing for an
// empty name.
QObject* FindComponent(QObject& owner, const QString& name);

}  // namespace vellumor
