// Byte counts as the status bar shows them. Portable.
#pragma once

#include <cstdint>
#include <string>

// Below 1024: the count and " ﾊﾞｲﾄ"; from there on KB, MB or GB with at most two
// decimals ("0.##": rounded, trailing zeros and a bare separator dropped).
std::string FormatSizeText(std::int64_t bytes, const std::string& decimalSeparator);
