/*
 * Parses whole numbers by stripping an optional sign, then a hexadecimal prefix, then adding up
 * digits in 64 bits against a 32-bit limit; StrToInt turns a failed parse into EConvertError.
 */
#include "i18n/TextToInteger.h"

#include <string>

namespace vellumor {

namespace {

int DigitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    // A letter digit at or above the base is rejected too, so 'a' is no decimal digit.
    return d < base ? d : -1;
}

}  // namespace

std::optional<std::int32_t> TryTextToInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;

    // Hexadecimal may use all 32 bits; decimal must fit the signed range (its magnitude may reach
    // 2^31 only for the negative end).
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    for (char c : text) {
        int d = DigitValue(c, base);
        if (d < 0) return std::nullopt;
        magnitude = magnitude * std::uint64_t(base) + std::uint64_t(d);
        // Checking after each digit keeps the 64-bit sum from overflowing: before a step it is at
        // most the limit, so times 16 plus 15 still fits.
        if (magnitude > limit) return std::nullopt;
    }
    std::uint32_t bits = std::uint32_t(magnitude);
    // Negating in unsigned arithmetic avoids signed overflow: "-2147483648" gives magnitude
    // 0x80000000, and 0 - 0x80000000 is again 0x80000000, the signed minimum.
    if (negative) bits = 0u - bits;
    return std::int32_t(bits);
}

std::int32_t StrToInt(std::string_view text) {
    if (auto value = TryTextToInteger(text)) return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace vellumor
