#pragma once
#include <cstdint>
#include <functional>

namespace vellumor {

// Platform colour value: red in the low byte, then green, then blue. A high byte of 0xFF names a
// system colour by the index in the low byte.
using TColor = std::uint32_t;

// Three-byte colour record in pixel order: blue, green, red.
struct RGB {
    std::uint8_t b = 0, g = 0, r = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};
static_assert(sizeof(RGB) == 3);

constexpr TColor MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// System colour indices (the low byte of a system colour value).
enum TSystemColorIndex : std::uint8_t {
    COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
};

constexpr TColor SystemColor(std::uint8_t index) { return 0xFF000000u | index; }
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBlack = MakeColor(0, 0, 0);
constexpr TColor clWhite = MakeColor(255, 255, 255);

constexpr bool IsSystemColor(TColor c) { return (c >> 24) == 0xFF; }

// Resolves a system colour index to an ordinary colour value. The window installs one that reads
// its palette; headless code uses the classic defaults (button face 240, 240, 240).
using TSystemColorProvider = std::function<TColor(std::uint8_t index)>;
void SetSystemColorProvider(TSystemColorProvider provider);  // empty restores the classic table
TColor ClassicSystemColor(std::uint8_t index);
TColor ResolveColor(TColor c);

// Splits a platform colour into the blue, green, red record, resolving system colours first.
RGB SplitColor(TColor c);

}  // namespace vellumor
