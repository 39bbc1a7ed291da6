#pragma once
// Reflection values from a settings file of the window's format (section OPTIONS), read with the
// window's rules: integers in decimal or hexadecimal ("0x", "0X", "$"), a missing or malformed
// value gives the key's default, out-of-range values are brought into the control's range.
#include <optional>
#include <string>

#include "reflection/Reflection.h"

namespace vellumor {

// The control values as the user sees them (percentages), before they become ReflectionParams.
struct ReflectionSettings {
    int Side = rsBottom;
    int Space = 0;              // -500..500
    int SizePercent = 100;      // 0..100
    int BeginTransparency = 0;  // 0..100
    int EndTransparency = 100;  // 0..100
    bool Wave = false;
    int Amplitude = 10;         // 0..100
    int WaveLength = 30;        // 0..100
    int Phase = 0;              // 0..359
    int ColorMode = cmColorful;
    bool RemoveAlpha = false;
    TColor BackgroundColor = clWhite;
};

// A whole number in decimal (optional sign) or hexadecimal with "0x", "0X" or "$" (up to eight
// digits, taken as a 32-bit pattern); nothing for anything else.
std::optional<int> ParseProfileInteger(const std::string& text);

// Applies the keys of section OPTIONS of `fileName` on top of the designed defaults.
ReflectionSettings ReadReflectionSettings(const std::string& fileName);

ReflectionParams ToReflectionParams(const ReflectionSettings& settings);

}  // namespace vellumor
