#include "app/SettingsFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QSpinBox>

#include "i18n/FileTextEncoding.h"
#include "i18n/PublishedProperties.h"
#include "i18n/TextToInteger.h"
#include "platform/ProfileStrings.h"

namespace vellumor {

namespace {

const char* const kSideButtons[4] = {"BtnLeft", "BtnTop", "BtnRight", "BtnBottom"};

QObject* Control(QWidget& form, const char* name) { return FindComponent(form, QString::fromLatin1(name)); }

class TSettingsReader {
public:
    explicit TSettingsReader(std::string fileName) : fileName_(std::move(fileName)) {}

    std::int32_t Integer(const char* section, const char* key, std::int32_t fallback) const {
        // A key that is absent and one whose value is no whole number both give the default; the
        // empty default cannot be told from an empty value, and neither is a number.
        const std::string text = GetPrivateProfileString(section, key, std::string(), fileName_);
        return TryTextToInteger(text).value_or(fallback);
    }
    bool Boolean(const char* section, const char* key) const { return Integer(section, key, 0) != 0; }

private:
    std::string fileName_;
};

class TSettingsWriter {
public:
    TSettingsWriter(std::string fileName, QString displayName)
        : fileName_(std::move(fileName)), displayName_(std::move(displayName)) {}

    void Integer(const char* section, const char* key, std::int32_t value) const {
        if (!WritePrivateProfileString(section, key, std::to_string(value), fileName_))
            throw EIniFileException("Unable to write to " + displayName_.toStdString());
    }
    void Boolean(const char* section, const char* key, bool value) const { Integer(section, key, value ? 1 : 0); }

private:
    std::string fileName_;
    QString displayName_;
};

void SetDown(QObject* button, bool down) {
    if (!button) return;
    if (auto* b = qobject_cast<QAbstractButton*>(button)) {
        if (down) b->setCheckable(true);
        if (b->isCheckable()) b->setChecked(down);
    } else {
        button->setProperty("checked", down);
    }
}

bool IsDown(QObject* button) {
    if (!button) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(button)) return b->isChecked();
    return button->property("checked").toBool();
}

// Puts one button of a group down and the others up, also when the window's widgets do not clear
// each other themselves.
void SelectOne(QWidget& form, std::initializer_list<const char*> group, const char* selected) {
    SetDown(Control(form, selected), true);
    for (const char* name : group)
        if (std::string_view(name) != selected) SetDown(Control(form, name), false);
}

// The spin edit brings the value into its range, as it does for any value the program sets.
void SetSpinValue(QObject* spin, std::int32_t value) {
    if (!spin) return;
    if (auto* s = qobject_cast<QSpinBox*>(spin)) s->setValue(value);
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(spin)) d->setValue(value);
    else spin->setProperty("value", value);
}

// The nearest whole number of what the field reads (halves to even); a blank field reads 0.
std::int32_t SpinValue(QObject* spin) {
    if (!spin) return 0;
    if (auto* box = qobject_cast<QAbstractSpinBox*>(spin); box && box->text().trimmed().isEmpty()) return 0;
    if (auto* s = qobject_cast<QSpinBox*>(spin)) return s->value();
    const double v = qobject_cast<QDoubleSpinBox*>(spin) ? qobject_cast<QDoubleSpinBox*>(spin)->value()
                                                         : spin->property("value").toDouble();
    if (!std::isfinite(v)) return 0;
    return std::int32_t(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// Positions outside the slider's range go to the nearer end. The position is computed in 64 bits:
// 100 minus the most negative 32-bit value does not fit 32.
void SetSliderPosition(QObject* slider, std::int64_t position) {
    auto* s = qobject_cast<QAbstractSlider*>(slider);
    if (!s) return;
    s->setValue(int(std::clamp<std::int64_t>(position, s->minimum(), s->maximum())));
}

std::int32_t SliderPosition(QObject* slider) {
    auto* s = qobject_cast<QAbstractSlider*>(slider);
    return s ? s->value() : 0;
}

// The Tag of the first side button that is down, 0 when none is. A button without a Tag is taken
// by its place in the group, which is the Tag it is designed with.
std::int32_t ReflectionSideOf(QWidget& form) {
    for (int i = 0; i < 4; ++i) {
        QObject* button = Control(form, kSideButtons[i]);
        if (!IsDown(button)) continue;
        return button->property("Tag").isValid() ? GetIntegerProperty(*button, QStringLiteral("Tag")) : i + 1;
    }
    return 0;
}

}  // namespace

QString SettingsFileName(const QString& appFolder) { return appFolder + QStringLiteral("Options.ini"); }

void LoadSettings(QWidget& form, const QString& appFolder) {
    const TSettingsReader ini(LocalFileName(SettingsFileName(appFolder)));

    const std::int32_t pos = ini.Integer("OPTIONS", "Pos", 4);
    if (pos >= 1 && pos <= 4)
        SelectOne(form, {kSideButtons[0], kSideButtons[1], kSideButtons[2], kSideButtons[3]}, kSideButtons[pos - 1]);

    SetSpinValue(Control(form, "SpinEditSpc"), ini.Integer("OPTIONS", "Dis", 0));
    SetSliderPosition(Control(form, "TrackBarSize"), 100 - std::int64_t(ini.Integer("OPTIONS", "Size", 100)));
    SetSliderPosition(Control(form, "TrackBarTranBegin"), ini.Integer("OPTIONS", "TranB", 0));
    SetSliderPosition(Control(form, "TrackBarTranEnd"), 100 - std::int64_t(ini.Integer("OPTIONS", "TranE", 100)));
    SetDown(Control(form, "CheckBoxWave"), ini.Boolean("OPTIONS", "Wave"));
    SetSpinValue(Control(form, "SpinEditZF"), ini.Integer("OPTIONS", "Amplitude", 10));
    SetSpinValue(Control(form, "SpinEditBC"), ini.Integer("OPTIONS", "WaveLength", 30));
    SetSpinValue(Control(form, "SpinEditXW"), ini.Integer("OPTIONS", "Phase", 0));

    const std::int32_t color = ini.Integer("OPTIONS", "Color", 0);
    SelectOne(form, {"RadioButtonColor", "RadioButtonH", "RadioButtonBW"},
              color == 1 ? "RadioButtonH" : color == 2 ? "RadioButtonBW" : "RadioButtonColor");

    SetDown(Control(form, "CheckBoxRemoveAlpa"), ini.Boolean("OPTIONS", "RemoveAlpa"));
    if (QObject* swatch = Control(form, "PanelBkColor"))
        SetIntegerProperty(*swatch, QStringLiteral("Color"), ini.Integer("OPTIONS", "BkColor", 16777215));

    SetIntegerProperty(form, QStringLiteral("Tag"), std::min(ini.Integer("LANGUAGE", "Default", -1), 7));
}

void SaveSettings(QWidget& form, const QString& appFolder) {
    const QString fileName = SettingsFileName(appFolder);
    const TSettingsWriter ini(LocalFileName(fileName), QFileInfo(fileName).absoluteFilePath());

    ini.Integer("OPTIONS", "Pos", ReflectionSideOf(form));
    ini.Integer("OPTIONS", "Dis", SpinValue(Control(form, "SpinEditSpc")));
    ini.Integer("OPTIONS", "Size", 100 - SliderPosition(Control(form, "TrackBarSize")));
    ini.Integer("OPTIONS", "TranB", SliderPosition(Control(form, "TrackBarTranBegin")));
    ini.Integer("OPTIONS", "TranE", 100 - SliderPosition(Control(form, "TrackBarTranEnd")));
    ini.Boolean("OPTIONS", "Wave", IsDown(Control(form, "CheckBoxWave")));
    ini.Integer("OPTIONS", "Amplitude", SpinValue(Control(form, "SpinEditZF")));
    ini.Integer("OPTIONS", "WaveLength", SpinValue(Control(form, "SpinEditBC")));
    ini.Integer("OPTIONS", "Phase", SpinValue(Control(form, "SpinEditXW")));
    ini.Integer("OPTIONS", "Color", IsDown(Control(form, "RadioButtonH"))    ? 1
                                    : IsDown(Control(form, "RadioButtonBW")) ? 2
                                                                             : 0);
    ini.Boolean("OPTIONS", "RemoveAlpa", IsDown(Control(form, "CheckBoxRemoveAlpa")));
    QObject* swatch = Control(form, "PanelBkColor");
    ini.Integer("OPTIONS", "BkColor", swatch ? GetIntegerProperty(*swatch, QStringLiteral("Color")) : 16777215);
    ini.Integer("LANGUAGE", "Default", GetIntegerProperty(form, QStringLiteral("Tag")));
}

}  // namespace vellumor
