/*
 * Reads the reflection options from a settings file's OPTIONS section and turns them into
 * ReflectionParams. ParseProfileInteger decides whether a raw string is a number.
 * ReadReflectionSettings falls back to the key's default when it is not, then clamps or filters
 * the value. ToReflectionParams maps the resulting control values to parameters, turning
 * transparencies into alphas.
 */
#include "cli/SettingsDefaults.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/ProfileStrings.h"

namespace vellumor {

std::optional<int> ParseProfileInteger(const std::string& text) {
    std::size_t i = 0;
    int base = 10;
    // A hex prefix needs a digit after it. "0x" alone falls through to decimal and fails on 'x';
    // "$" alone fails the same way.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (text.size() > 1 && text[0] == '$') {
        base = 16;
        i = 1;
    }
    bool negative = false;
    // Signs are read only in decimal, so "$-1" and "0x-1" give nothing.
    if (base == 10 && i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size()) return std::nullopt;
    std::uint64_t value = 0;
    const std::size_t digits = text.size() - i;
    // More than eight hex digits, leading zeros included, are refused before the loop.
    if (base == 16 && digits > 8) return std::nullopt;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(d);
        // Decimal stops once the value passes 2147483648, the largest magnitude an int takes (as
        // its minimum), so the 64-bit accumulator cannot overflow.
        if (base == 10 && value > std::uint64_t(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (base == 16) return int(std::uint32_t(value));  // $FFFFFFFF is -1, as a 32-bit pattern
    // "-2147483648" gives the int minimum; "2147483648" without a sign is refused below.
    if (negative) return int(-std::int64_t(value));
    if (value > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
    return int(value);
}

ReflectionSettings ReadReflectionSettings(const std::string& fileName) {
    ReflectionSettings s;
    // A missing key and a malformed value both give the fallback.
    auto read = [&](const char* key, int fallback) {
        return ParseProfileInteger(GetPrivateProfileString("OPTIONS", key, "", fileName)).value_or(fallback);
    };
    // Each value goes through its control: sliders and spin edits keep their range, the side
    // buttons ignore values other than 1 to 4, the colour buttons values other than 1 and 2.
    const int pos = read("Pos", 4);
    if (pos >= rsLeft && pos <= rsBottom) s.Side = pos;
    s.Space = std::clamp(read("Dis", 0), -500, 500);
    // Size and TranE sit on sliders that run the other way (position = 100 - value); clamping
    // the position is clamping the value.
    s.SizePercent = std::clamp(read("Size", 100), 0, 100);
    s.BeginTransparency = std::clamp(read("TranB", 0), 0, 100);
    s.EndTransparency = std::clamp(read("TranE", 100), 0, 100);
    s.Wave = read("Wave", 0) != 0;
    s.Amplitude = std::clamp(read("Amplitude", 10), 0, 100);
    s.WaveLength = std::clamp(read("WaveLength", 30), 0, 100);
    s.Phase = std::clamp(read("Phase", 0), 0, 359);
    const int color = read("Color", 0);
    s.ColorMode = (color == cmGray || color == cmBlackWhite) ? color : cmColorful;
    s.RemoveAlpha = read("RemoveAlpa", 0) != 0;
    // The value is taken as a 32-bit pattern, so a hex colour such as "$00FF0000" comes through
    // unchanged.
    s.BackgroundColor = TColor(read("BkColor", int(clWhite)));
    return s;
}

ReflectionParams ToReflectionParams(const ReflectionSettings& s) {
    ReflectionParams p;
    p.Side = s.Side;
    p.BeginAlpha = TransparencyToAlpha(s.BeginTransparency);
    p.EndAlpha = TransparencyToAlpha(s.EndTransparency);
    p.SizePercent = s.SizePercent;
    p.Space = s.Space;
    p.Amplitude = s.Amplitude;
    p.WaveLength = s.WaveLength;
    p.Phase = s.Phase;
    p.ColorMode = s.ColorMode;
    p.BackgroundColor = s.BackgroundColor;
    // Layer 1 is only a default; ReflectFile replaces it with the layer it adds.
    p.ReflectionLayer = 1;
    p.WaveEnabled = s.Wave;
    p.KeepAlpha = !s.RemoveAlpha;
    return p;
}

}  // namespace vellumor
