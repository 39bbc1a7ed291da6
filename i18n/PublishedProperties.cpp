/*
 * Maps property names as language and settings files write them, such as Caption, Hint, Left or
 * Items, onto Qt objects. Each name becomes a getter and setter pair tagged with a kind.
 * FindPublishedProperty tries the class's own capitalised Qt properties first, then a fixed table
 * of names tied to widget types, then capitalised dynamic properties. The Get and Set helpers act
 * only when the found kind matches, so a name with the wrong kind gives the fallback or does
 * nothing. Components are found by walking the object tree, without descending into dialogs,
 * trying an exact name before a case-insensitive one. Integers always pass as 32 bits, with wider
 * values wrapped.
 */
#include "i18n/PublishedProperties.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include "imaging/Color.h"

namespace vellumor {

namespace {

// Keeps the low 32 bits: unsigned 0xFFFFFFFF becomes -1, and 2^32 + 5 becomes 5. Unsigned types
// are read through toULongLong, so values above the signed 64-bit range are not lost before the
// cut.
std::int32_t VariantToInt32(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return std::int32_t(std::uint32_t(v.toULongLong()));
        default:
            return std::int32_t(std::uint32_t(std::uint64_t(v.toLongLong())));
    }
}

// Only these types can be edited through a file; char, bool, float and all other types count as
// Other.
TPropertyKind KindOfType(int typeId) {
    switch (typeId) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return TPropertyKind::Integer;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return TPropertyKind::Text;
        case QMetaType::QStringList:
            return TPropertyKind::StringList;
        default:
            return TPropertyKind::Other;
    }
}

// A value of the given kind converted to what a Qt property of typeId takes.
QVariant ToPropertyType(const QVariant& value, int typeId) {
    // Byte-array properties always receive the UTF-8 form of the text, which FromPropertyType
    // reverses.
    if (typeId == QMetaType::QByteArray) return value.toString().toUtf8();
    QVariant converted = value;
    // When the conversion fails, the original value is passed on and the property's own write
    // decides what to do with it.
    if (converted.convert(QMetaType(typeId))) return converted;
    return value;
}

QVariant FromPropertyType(const QVariant& value, TPropertyKind kind) {
    switch (kind) {
        case TPropertyKind::Integer: return QVariant(qint32(VariantToInt32(value)));
        case TPropertyKind::Text:
            return value.typeId() == QMetaType::QByteArray ? QVariant(QString::fromUtf8(value.toByteArray()))
                                                           : QVariant(value.toString());
        case TPropertyKind::StringList: return QVariant(value.toStringList());
        case TPropertyKind::Other: break;
    }
    return value;
}

TPublishedProperty Make(TPropertyKind kind, std::function<QVariant()> get, std::function<void(const QVariant&)> set) {
    return TPublishedProperty{kind, std::move(get), std::move(set)};
}

// The setter accepts any numeric variant through VariantToInt32, and the getter always yields
// qint32, so callers see one integer type.
TPublishedProperty IntegerProperty(std::function<std::int32_t()> get, std::function<void(std::int32_t)> set) {
    return Make(
        TPropertyKind::Integer, [get] { return QVariant(qint32(get())); },
        [set](const QVariant& v) { set(VariantToInt32(v)); });
}

TPublishedProperty TextProperty(std::function<QString()> get, std::function<void(const QString&)> set) {
    return Make(
        TPropertyKind::Text, [get] { return QVariant(get()); }, [set](const QVariant& v) { set(v.toString()); });
}

TPublishedProperty StringListProperty(std::function<QStringList()> get, std::function<void(const QStringList&)> set) {
    return Make(
        TPropertyKind::StringList, [get] { return QVariant(get()); },
        [set](const QVariant& v) { set(v.toStringList()); });
}

// The tab widget and index when w is a page of a QTabWidget.
std::optional<std::pair<QTabWidget*, int>> TabPageOf(QWidget* w) {
    // A QTabWidget keeps its pages in an internal QStackedWidget, so a page's parent is that stack
    // and the stack's parent is the tab widget; indexOf then confirms that the widget really is a
    // page.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack) return std::nullopt;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!tabs) return std::nullopt;
    int index = tabs->indexOf(w);
    if (index < 0) return std::nullopt;
    return std::make_pair(tabs, index);
}

// Nested layouts are searched recursively; only the parent's own layout is consulted.
bool LayoutHolds(const QLayout& layout, const QWidget* w) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == w) return true;
        if (item->layout() && LayoutHolds(*item->layout(), w)) return true;
    }
    return false;
}

// Labels, check boxes and radio buttons that stand at a fixed place size themselves to their
// caption, as designed labels do, so a longer translation is not cut off; a right-aligned one keeps
// its right edge. Widgets that a layout places are left to it.
void FitToCaption(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (parent && parent->layout() && LayoutHolds(*parent->layout(), w)) return;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) return;
    // A widget on a page not yet shown has not taken its style sheet; its size would be off.
    w->ensurePolished();
    const QRect before = w->geometry();
    const QSize hint = w->sizeHint();
    const auto* label = qobject_cast<QLabel*>(w);
    // Only labels can keep their right edge; check boxes and radio buttons always keep their left
    // edge.
    const bool keepRightEdge = label && (label->alignment() & Qt::AlignRight);
    // The height never shrinks: a height of 21 with a hint of 17 stays 21.
    const int height = std::max(before.height(), hint.height());
    // right() is x + width - 1, so with x 100 and width 80 the right edge is 179; a hint width of
    // 95 gives x 85, which still ends at 179.
    if (keepRightEdge) w->setGeometry(before.right() + 1 - hint.width(), before.y(), hint.width(), height);
    else w->setGeometry(before.x(), before.y(), hint.width(), height);
}

// The order of the casts matters: menus and actions first, and check boxes and radio buttons
// before other buttons, so that only those two resize to their caption while push buttons keep
// their size.
std::optional<TPublishedProperty> Caption(QObject& o) {
    if (auto* menu = qobject_cast<QMenu*>(&o))
        return TextProperty([menu] { return menu->title(); }, [menu](const QString& s) { menu->setTitle(s); });
    if (auto* action = qobject_cast<QAction*>(&o))
        return TextProperty([action] { return action->text(); }, [action](const QString& s) { action->setText(s); });
    if (qobject_cast<QCheckBox*>(&o) || qobject_cast<QRadioButton*>(&o)) {
        auto* button = qobject_cast<QAbstractButton*>(&o);
        return TextProperty([button] { return button->text(); },
                            [button](const QString& s) {
                                button->setText(s);
                                FitToCaption(button);
                            });
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&o))
        return TextProperty([button] { return button->text(); }, [button](const QString& s) { button->setText(s); });
    if (auto* label = qobject_cast<QLabel*>(&o))
        return TextProperty([label] { return label->text(); },
                            [label](const QString& s) {
                                label->setText(s);
                                FitToCaption(label);
                            });
    if (auto* group = qobject_cast<QGroupBox*>(&o))
        return TextProperty([group] { return group->title(); }, [group](const QString& s) { group->setTitle(s); });
    auto* w = qobject_cast<QWidget*>(&o);
    if (!w) return std::nullopt;
    if (auto page = TabPageOf(w)) {
        QTabWidget* tabs = page->first;
        // The tab index is looked up again on every call, so reordering the tabs does not leave a
        // stale index.
        return TextProperty([tabs, w] { return tabs->tabText(tabs->indexOf(w)); },
                            [tabs, w](const QString& s) { tabs->setTabText(tabs->indexOf(w), s); });
    }
    // A dialog's title is its Title; Caption is the main window's.
    if (w->isWindow() && !qobject_cast<QDialog*>(w))
        return TextProperty([w] { return w->windowTitle(); }, [w](const QString& s) { w->setWindowTitle(s); });
    return std::nullopt;
}

std::optional<TPublishedProperty> Hint(QObject& o) {
    // A menu item's hint is the line shown in the status bar while the item is highlighted.
    if (auto* action = qobject_cast<QAction*>(&o))
        return TextProperty([action] { return action->statusTip(); },
                            [action](const QString& s) { action->setStatusTip(s); });
    // Any other widget's hint is its tool tip.
    if (auto* w = qobject_cast<QWidget*>(&o))
        return TextProperty([w] { return w->toolTip(); }, [w](const QString& s) { w->setToolTip(s); });
    return std::nullopt;
}

// Only dialogs have a Title; a main window's title is its Caption.
std::optional<TPublishedProperty> Title(QObject& o) {
    if (auto* dialog = qobject_cast<QDialog*>(&o))
        return TextProperty([dialog] { return dialog->windowTitle(); },
                            [dialog](const QString& s) { dialog->setWindowTitle(s); });
    return std::nullopt;
}

// A widget that can be placed and sized; a menu is a popup the platform places itself.
QWidget* PlacedWidget(QObject& o) {
    auto* w = qobject_cast<QWidget*>(&o);
    return (w && !qobject_cast<QMenu*>(w)) ? w : nullptr;
}

std::optional<TPublishedProperty> Geometry(QObject& o, const QString& name) {
    QWidget* w = PlacedWidget(o);
    if (!w) return std::nullopt;
    if (name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return IntegerProperty([w] { return w->x(); }, [w](std::int32_t v) { w->move(v, w->y()); });
    if (name.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0)
        return IntegerProperty([w] { return w->y(); }, [w](std::int32_t v) { w->move(w->x(), v); });
    if (name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
        return IntegerProperty([w] { return w->width(); }, [w](std::int32_t v) { w->resize(v, w->height()); });
    // Any other name is treated as Height; Geometry is only reached with one of the four names.
    return IntegerProperty([w] { return w->height(); }, [w](std::int32_t v) { w->resize(w->width(), v); });
}

std::optional<TPublishedProperty> Tag(QObject& o) {
    QObject* p = &o;
    // An object with no Tag property yields an invalid variant, which reads as 0.
    return IntegerProperty([p] { return VariantToInt32(p->property("Tag")); },
                           [p](std::int32_t v) { p->setProperty("Tag", qint32(v)); });
}

std::optional<TPublishedProperty> ColorProperty(QObject& o) {
    QWidget* w = PlacedWidget(o);
    if (!w) return std::nullopt;
    return IntegerProperty(
        [w] {
            const QColor c = w->palette().color(w->backgroundRole());
            // Only red, green and blue are kept; the alpha is dropped.
            return std::int32_t(MakeColor(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())));
        },
        [w](std::int32_t v) {
            const RGB rgb = SplitColor(TColor(std::uint32_t(v)));
            QPalette palette = w->palette();
            palette.setColor(w->backgroundRole(), QColor(rgb.r, rgb.g, rgb.b));
            w->setPalette(palette);
            // Without autoFillBackground, the widget would not paint the palette colour behind
            // itself.
            w->setAutoFillBackground(true);
        });
}

std::optional<TPublishedProperty> SliderProperty(QObject& o, const QString& name) {
    auto* s = qobject_cast<QAbstractSlider*>(&o);
    if (!s) return std::nullopt;
    if (name.compare(QLatin1String("Position"), Qt::CaseInsensitive) == 0)
        return IntegerProperty([s] { return s->value(); }, [s](std::int32_t v) { s->setValue(v); });
    if (name.compare(QLatin1String("Min"), Qt::CaseInsensitive) == 0)
        return IntegerProperty([s] { return s->minimum(); }, [s](std::int32_t v) { s->setMinimum(v); });
    // Any name other than Position or Min is treated as Max.
    return IntegerProperty([s] { return s->maximum(); }, [s](std::int32_t v) { s->setMaximum(v); });
}

std::optional<TPublishedProperty> Items(QObject& o) {
    if (auto* combo = qobject_cast<QComboBox*>(&o))
        return StringListProperty(
            [combo] {
                QStringList items;
                for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
                return items;
            },
            [combo](const QStringList& items) {
                // The list is replaced wholesale; clearing it also resets the current index.
                combo->clear();
                combo->addItems(items);
            });
    if (auto* list = qobject_cast<QListWidget*>(&o))
        return StringListProperty(
            [list] {
                QStringList items;
                for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
                return items;
            },
            [list](const QStringList& items) {
                list->clear();
                list->addItems(items);
            });
    return std::nullopt;
}

std::optional<TPublishedProperty> Lines(QObject& o) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&o))
        return StringListProperty([plain] { return plain->toPlainText().split(QLatin1Char('\n')); },
                                  [plain](const QStringList& l) { plain->setPlainText(l.join(QLatin1Char('\n'))); });
    if (auto* rich = qobject_cast<QTextEdit*>(&o))
        return StringListProperty([rich] { return rich->toPlainText().split(QLatin1Char('\n')); },
                                  [rich](const QStringList& l) { rich->setPlainText(l.join(QLatin1Char('\n'))); });
    return std::nullopt;
}

bool IsPublishedName(const QString& propertyName, const QString& wanted) {
    // A capital first letter marks a property as published; the match itself ignores case, so a
    // wanted "caption" finds "Caption".
    return !propertyName.isEmpty() && propertyName.front().isUpper() &&
           propertyName.compare(wanted, Qt::CaseInsensitive) == 0;
}

// A property the class declares under a published (capitalised) name: the class knows best how
// its own caption or colour is kept, so it goes before the table.
std::optional<TPublishedProperty> ClassProperty(QObject& o, const QString& name) {
    QObject* p = &o;
    const QMetaObject* meta = o.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        QMetaProperty mp = meta->property(i);
        if (!IsPublishedName(QString::fromLatin1(mp.name()), name)) continue;
        const TPropertyKind kind = mp.isEnumType() || !mp.isWritable() ? TPropertyKind::Other : KindOfType(mp.typeId());
        // An engaged but default-built property ends the lookup here: for that name, a class
        // property of an unsupported type hides the table and the dynamic properties.
        if (kind == TPropertyKind::Other) return TPublishedProperty{};
        return Make(
            kind, [p, mp, kind] { return FromPropertyType(mp.read(p), kind); },
            [p, mp](const QVariant& v) { mp.write(p, ToPropertyType(v, mp.typeId())); });
    }
    return std::nullopt;
}

// A property set on the object by name, published when its name is capitalised.
std::optional<TPublishedProperty> DynamicProperty(QObject& o, const QString& name) {
    QObject* p = &o;
    for (const QByteArray& dynamicName : o.dynamicPropertyNames()) {
        if (!IsPublishedName(QString::fromLatin1(dynamicName), name)) continue;
        // The type is read once at lookup time, and the setter converts every value to that type.
        const int typeId = o.property(dynamicName.constData()).typeId();
        const TPropertyKind kind = KindOfType(typeId);
        if (kind == TPropertyKind::Other) return TPublishedProperty{};
        return Make(
            kind, [p, dynamicName, kind] { return FromPropertyType(p->property(dynamicName.constData()), kind); },
            [p, dynamicName, typeId](const QVariant& v) {
                p->setProperty(dynamicName.constData(), ToPropertyType(v, typeId));
            });
    }
    return std::nullopt;
}

bool Is(const QString& name, const char* published) { return name.compare(QLatin1String(published), Qt::CaseInsensitive) == 0; }

}  // namespace

std::optional<TPublishedProperty> FindPublishedProperty(QObject& component, const QString& name) {
    std::optional<TPublishedProperty> found = ClassProperty(component, name);
    if (found) return found;
    // The table is consulted only when the class declares no matching published property.
    if (Is(name, "Caption")) found = Caption(component);
    else if (Is(name, "Hint")) found = Hint(component);
    else if (Is(name, "Title")) found = Title(component);
    else if (Is(name, "Left") || Is(name, "Top") || Is(name, "Width") || Is(name, "Height"))
        found = Geometry(component, name);
    else if (Is(name, "Tag")) found = Tag(component);
    else if (Is(name, "Color")) found = ColorProperty(component);
    else if (Is(name, "Position") || Is(name, "Min") || Is(name, "Max")) found = SliderProperty(component, name);
    else if (Is(name, "Items")) found = Items(component);
    else if (Is(name, "Lines")) found = Lines(component);
    if (found) return found;
    // Dynamic properties come last, so a table name always takes precedence over a dynamic
    // property of the same name.
    return DynamicProperty(component, name);
}

std::int32_t GetIntegerProperty(QObject& component, const QString& name, std::int32_t fallback) {
    auto p = FindPublishedProperty(component, name);
    // A wrong kind, for example asking for an integer where the property is text, gives the
    // fallback.
    if (!p || p->kind != TPropertyKind::Integer) return fallback;
    return VariantToInt32(p->get());
}

void SetIntegerProperty(QObject& component, const QString& name, std::int32_t value) {
    auto p = FindPublishedProperty(component, name);
    if (p && p->kind == TPropertyKind::Integer) p->set(QVariant(qint32(value)));
}

QString GetTextProperty(QObject& component, const QString& name) {
    auto p = FindPublishedProperty(component, name);
    if (!p || p->kind != TPropertyKind::Text) return {};
    return p->get().toString();
}

void SetTextProperty(QObject& component, const QString& name, const QString& value) {
    auto p = FindPublishedProperty(component, name);
    if (p && p->kind == TPropertyKind::Text) p->set(QVariant(value));
}

QList<QObject*> OwnedComponents(QObject& owner) {
    QList<QObject*> owned;
    // Held in a std::function so that the lambda can call itself.
    const std::function<void(QObject&)> collect = [&](QObject& parent) {
        for (QObject* child : parent.children()) {
            owned << child;
            // A dialog is collected, but its children are not, so its parts must be reached
            // through the dialog itself.
            if (!qobject_cast<QDialog*>(child)) collect(*child);
        }
    };
    collect(owner);
    return owned;
}

QObject* FindComponent(QObject& owner, const QString& name) {
    if (name.isEmpty()) return nullptr;
    const QList<QObject*> owned = OwnedComponents(owner);
    // Exact matches are tried first, so when two names differ only in case, the one that matches
    // exactly wins.
    for (QObject* o : owned)
        if (o->objectName() == name) return o;
    for (QObject* o : owned)
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) return o;
    return nullptr;
}

}  // namespace vellumor
