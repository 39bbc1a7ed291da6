#pragma once
// The settings file "Options.ini" beside the executable keeps the reflection controls and the
// language setting from one run to the next. Both functions find the controls by objectName, so
// they work on any window that carries the controls' names:
//   side buttons BtnLeft, BtnTop, BtnRight, BtnBottom (checkable buttons, "Tag" 1 to 4);
//   spin edits SpinEditSpc, SpinEditZF, SpinEditBC, SpinEditXW; sliders TrackBarSize,
//   TrackBarTranBegin, TrackBarTranEnd; check boxes CheckBoxWave, CheckBoxRemoveAlpa; radio buttons
//   RadioButtonColor, RadioButtonH, RadioButtonBW; the colour swatch PanelBkColor ("Color");
//   and the window's own "Tag", the language setting.
// A control the window lacks is skipped.
#include <QString>
#include <QWidget>

#include "imaging/Errors.h"

namespace vellumor {

// A settings file that cannot be written; the message names its full path.
class EIniFileException : public EVellumorError {
public:
    using EVellumorError::EVellumorError;
};

// appFolder ends in "/"; the file is appFolder + "Options.ini".
QString SettingsFileName(const QString& appFolder);

// Reads every key in turn and sets its control at once (a control brings the value into its own
// range), then the window's Tag (a value above 7 becomes 7). A missing file, section or key, or a
// value that is no whole number, gives the key's default.
void LoadSettings(QWidget& form, const QString& appFolder);

// Writes the thirteen keys in order, each at once. A key that cannot be written raises
// EIniFileException "Unable to write to <full path>"; the keys before it stay written, and the file
// is never left half-written.
void SaveSettings(QWidget& form, const QString& appFolder);

}  // namespace vellumor
