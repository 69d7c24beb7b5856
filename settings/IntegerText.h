// The text form of the stored integers: what counts as a number when reading,
// and the text written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The integer a stored text holds, or nothing when it holds none. Accepted:
// leading blanks (character 32 only), then either an optional "+" or "-" and
// decimal digits within the signed 32-bit range, or one of the prefixes "$",
// "x", "X", "0x", "0X" and hexadecimal digits within 32 bits, whose bits are
// taken as a signed value. Nothing may follow the digits.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

// The decimal text of `value`: "-" for a negative number, no leading zeros.
std::string IntegerText(std::int32_t value);
