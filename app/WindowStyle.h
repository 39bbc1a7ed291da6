#pragma once
// The window's designed colours and font, and the style sheet that gives the Qt controls the
// look of the original design (gradient menu bar, flat tool buttons, slim sliders).
#include <QColor>
#include <QFont>
#include <QString>

#include "imaging/Color.h"

namespace vellumor {

// Designed colours (platform colour values, red in the low byte).
inline constexpr TColor kWindowColor = 16183522;      // 226, 240, 246
inline constexpr TColor kFrameColor = 13408306;       // 50, 152, 204
inline constexpr TColor kGroupGradientStop = 15853777;  // 209, 232, 241
inline constexpr TColor kSelectionStart = 15979149;   // 141, 210, 243
inline constexpr TColor kSelectionEnd = 14789433;     // 57, 171, 225
inline constexpr TColor kSelectionFrame = 13664560;   // 48, 129, 208
inline constexpr TColor kStatusGradientEnd = 16112549;  // 165, 219, 245
inline constexpr TColor kStatusBorder = 14458981;     // 101, 160, 220
inline constexpr TColor kMarkStart = 11005439;        // 255, 237, 167
inline constexpr TColor kSeparatorColor = 15130800;   // 176, 224, 230
inline constexpr TColor kTitleColor = MakeColor(0, 0, 128);  // navy

// The colour on screen, system colours resolved through the installed provider.
QColor ToQColor(TColor color);
// "rgb(r, g, b)" for style sheets.
QString CssColor(TColor color);

// "Tahoma" 8 point where it is installed, otherwise the desktop's sans-serif at 8 point.
QFont DesignedFont();
// Bold variant used by the group titles.
QFont TitleFont();

QString WindowStyleSheet();

}  // namespace vellumor
