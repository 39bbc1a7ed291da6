#pragma once
// Whole numbers as settings and language files write them: decimal with an optional sign, or
// hexadecimal after "$", "0x" or "0X" (also signed). Hexadecimal takes up to 32 bits and wraps into
// the signed range, so a colour written as $FF00000F reads back as the same 32-bit value.
#include <cstdint>
#include <optional>
#include <string_view>

#include "imaging/Errors.h"

namespace vellumor {

// A text that is not a whole number where an integer is required.
class EConvertError : public EVellumorError {
public:
    using EVellumorError::EVellumorError;
};

// Nothing when the text is not a whole number in one of the accepted forms or lies outside the
// 32-bit range. No blanks are skipped: callers trim first.
std::optional<std::int32_t> TryTextToInteger(std::string_view text);

// Like TryTextToInteger, but a text that is no whole number raises EConvertError with the message
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

}  // namespace vellumor
