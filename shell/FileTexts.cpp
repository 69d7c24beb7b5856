/*
 * Turns raw file facts into list column texts and decides by extension which items pass a filter.
 * Name searches share one scan that steps over double-byte characters, and the filter builds on
 * it. The size and date texts take their separators as a parameter, so one locale lookup can serve
 * many items.
 */
#include "shell/FileTexts.h"

#include <cmath>
#include <cstdio>

#include "vcl/StringList.h"

namespace {

std::string LocaleText(LCTYPE type, const char* fallback)
{
    char text[16] = "";
    // A setting that is empty or does not fit the buffer also gives the fallback.
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text) || !text[0]) return fallback;
    return text;
}

}  // namespace

std::string UpperAscii(std::string text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char& c = text[i];
        // The byte after a lead byte is skipped, since its value can fall within 'a' to 'z' and
        // changing it would turn the character into another.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (IsDBCSLeadByte(static_cast<BYTE>(c))) ++i;
    }
    return text;
}

namespace {

std::string TwoDigits(unsigned value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

// Offsets of the last "." and of the last "\" or ":", counting only bytes
// that begin a character.
struct Delimiters {
    std::size_t Dot = std::string::npos;
    std::size_t Separator = std::string::npos;
};

Delimiters FindDelimiters(const std::string& name)
{
    Delimiters found;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Later hits overwrite earlier ones, which leaves the last of each. In some code pages a
        // second byte can equal '\\', hence the skip below.
        if (c == '.') found.Dot = i;
        else if (c == '\\' || c == ':') found.Separator = i;
        else if (IsDBCSLeadByte(static_cast<BYTE>(c))) ++i;
    }
    return found;
}

}  // namespace

TLocaleSeparators TLocaleSeparators::User()
{
    return {LocaleText(LOCALE_STHOUSAND, ","), LocaleText(LOCALE_SDATE, "/"), LocaleText(LOCALE_STIME, ":")};
}

std::size_t ExtensionStart(const std::string& name)
{
    const Delimiters found = FindDelimiters(name);
    if (found.Dot == std::string::npos) return std::string::npos;
    // A dot before the last separator belongs to a folder: "C:\a.b\file" has its dot at 4 and its
    // separator at 6, so no extension.
    if (found.Separator != std::string::npos && found.Separator > found.Dot) return std::string::npos;
    return found.Dot;
}

std::size_t LastPartStart(const std::string& name)
{
    const Delimiters found = FindDelimiters(name);
    return found.Separator == std::string::npos ? 0 : found.Separator + 1;
}

bool PassesMask(const TStringList& mask, bool folder, const std::string& parsingName)
{
    if (mask.Count() == 0 || folder) return true;
    const std::size_t start = ExtensionStart(parsingName);
    if (start == std::string::npos) return false;
    const std::string extension = UpperAscii(parsingName.substr(start));
    for (const std::string& entry : mask.Items())
        if (UpperAscii(entry) == extension) return true;
    return false;
}

std::string SizeText(DWORD size, const TLocaleSeparators& separators)
{
    // 1536 bytes give 1.5 + 0.5, so 2; anything under 512 bytes gives 0.
    const auto kilobytes = static_cast<unsigned long long>(std::floor(size / 1024.0 + 0.5));
    std::string digits = std::to_string(kilobytes);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: "1234" gets one at i = 1.
        // Without i > 0, "123" would start with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separators.Thousands;
        grouped += digits[i];
    }
    // The width excludes "KB": "1,234" gets three leading spaces.
    if (grouped.size() < 8) grouped.insert(0, 8 - grouped.size(), ' ');
    return grouped + "KB";
}

std::string DateText(const FILETIME& lastWrite, const TLocaleSeparators& separators)
{
    // Read from the calendar rather than from a DOS date: the same text for
    // 1980 to 2107 (the DOS date's two-second steps only touch the seconds,
    // which are dropped), and a true one outside that range, where DOS dates
    // fail or wrap round.
    FILETIME local{};
    SYSTEMTIME time{};
    // Converted to local time first, because FileTimeToSystemTime only splits the time into fields
    // and applies no time zone.
    if (!FileTimeToLocalFileTime(&lastWrite, &local) || !FileTimeToSystemTime(&local, &time)) return {};
    return TwoDigits(time.wYear) + separators.Date + TwoDigits(time.wMonth) + separators.Date + TwoDigits(time.wDay) +
           " " + TwoDigits(time.wHour) + separators.Time + TwoDigits(time.wMinute);
}
