/*
 * Converts between 32-bit integers and their stored text. Parsing drops leading blanks, then tries
 * the hexadecimal prefixes before sign and decimal digits; both ways end in one digit loop with a
 * limit to suit, and unusable text gives nothing instead of a partial number.
 */
#include "settings/IntegerText.h"

namespace {

int DigitValue(char c, int base)
{
    // Larger than either base, so a character that is no digit gives -1, as "a" does in base 10.
    int value = 99;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The value of a non-empty run of digits that makes up all of `digits`, or
// nothing when a character isn't a digit or the value passes `limit`.
std::optional<std::uint64_t> ParseDigits(std::string_view digits, int base, std::uint64_t limit)
{
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0) return std::nullopt;
        // Can't overflow 64 bits: before each step the value is at most `limit`, which is at most
        // 0xFFFFFFFF here.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > limit) return std::nullopt;
    }
    return value;
}

std::string_view HexDigitsAfterPrefix(std::string_view text, bool& isHex)
{
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            isHex = true;
            return text.substr(prefix.size());
        }
    }
    isHex = false;
    return text;
}

}  // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);

    bool isHex = false;
    const std::string_view hexDigits = HexDigitsAfterPrefix(text, isHex);
    if (isHex) {
        const auto bits = ParseDigits(hexDigits, 16, 0xFFFFFFFFu);
        if (!bits) return std::nullopt;
        // Takes the bits as they are: "$FFFFFFFF" gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
    }

    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" isn't.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const auto magnitude = ParseDigits(text, 10, limit);
    if (!magnitude) return std::nullopt;
    // Negated in 64 bits, as 2147483648 doesn't fit a signed 32-bit integer.
    const auto signedMagnitude = static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
}

std::string IntegerText(std::int32_t value)
{
    return std::to_string(value);
}
