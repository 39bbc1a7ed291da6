/*
 * Maps classic Windows system colour indices onto the roles of a Qt palette and installs the
 * result as the colour provider. PaletteSystemColor picks the palette role that plays the same
 * part for each index and falls back to the classic table otherwise. InstallPaletteColorProvider
 * evaluates it once for all 256 indices.
 */
#include "platform/qt/SystemColors.h"

#include <array>

namespace vellumor {

namespace {

// The QColor's alpha is dropped; only red, green and blue reach the TColor.
TColor FromQColor(const QColor& c) { return MakeColor(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())); }

}  // namespace

TColor PaletteSystemColor(const QPalette& palette, std::uint8_t index) {
    switch (index) {
        case COLOR_BTNFACE: return FromQColor(palette.color(QPalette::Active, QPalette::Button));
        case COLOR_BTNTEXT: return FromQColor(palette.color(QPalette::Active, QPalette::ButtonText));
        case COLOR_BTNSHADOW: return FromQColor(palette.color(QPalette::Active, QPalette::Mid));
        case COLOR_BTNHIGHLIGHT: return FromQColor(palette.color(QPalette::Active, QPalette::Light));
        case COLOR_WINDOW: return FromQColor(palette.color(QPalette::Active, QPalette::Base));
        case COLOR_WINDOWTEXT: return FromQColor(palette.color(QPalette::Active, QPalette::Text));
        case COLOR_MENU: return FromQColor(palette.color(QPalette::Active, QPalette::Window));
        case COLOR_MENUTEXT: return FromQColor(palette.color(QPalette::Active, QPalette::WindowText));
        case COLOR_HIGHLIGHT: return FromQColor(palette.color(QPalette::Active, QPalette::Highlight));
        case COLOR_HIGHLIGHTTEXT: return FromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
        // Gray text is the only index taken from the Disabled group rather than the Active one.
        case COLOR_GRAYTEXT: return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
        case COLOR_APPWORKSPACE: return FromQColor(palette.color(QPalette::Active, QPalette::Dark));
        default: return ClassicSystemColor(index);
    }
}

void InstallPaletteColorProvider(const QPalette& palette) {
    std::array<TColor, 256> table{};
    for (int i = 0; i < 256; ++i) table[std::size_t(i)] = PaletteSystemColor(palette, std::uint8_t(i));
    // The table is captured by copy, and a uint8_t index cannot leave its 256 entries, so the
    // provider needs no bounds check and never reads the palette again.
    SetSystemColorProvider([table](std::uint8_t index) { return table[index]; });
}

}  // namespace vellumor
