/*
 * Picks one unit for a byte count, works out hundredths of it in integers, then writes only the
 * decimals that are needed.
 */
#include "conversion/SizeText.h"

std::string FormatSizeText(std::int64_t bytes, const std::string& decimalSeparator)
{
    if (bytes < 1024) return std::to_string(bytes) + " ﾊﾞｲﾄ";
    struct Unit {
        std::int64_t Size;
        const char* Name;
    };
    static constexpr Unit kUnits[] = {{1073741824, "GB"}, {1048576, "MB"}, {1024, "KB"}};
    Unit unit = kUnits[2];
    // Largest unit first, so the first fit wins. The choice comes before the rounding: 1048575
    // stays in KB and gives "1024KB".
    for (const Unit& candidate : kUnits) {
        if (bytes >= candidate.Size) {
            unit = candidate;
            break;
        }
    }
    // Hundredths, rounded half up, in whole numbers: no floating-point surprises.
    const std::int64_t hundredths = (bytes * 100 + unit.Size / 2) / unit.Size;
    std::string text = std::to_string(hundredths / 100);
    const int cents = static_cast<int>(hundredths % 100);
    // 5 hundredths are written as "05", 50 as "5".
    if (cents != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text + unit.Name;
}
