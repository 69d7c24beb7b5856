// The file list's texts: extension filter, size and date, written with the
// user locale's separators.
#pragma once

#include <windows.h>

#include <string>

class TStringList;

// The user locale's separators, read once per filling of a list.
struct TLocaleSeparators {
    std::string Thousands;
    std::string Date;
    std::string Time;
    static TLocaleSeparators User();
};

// Offset of the last "." of the name, provided no "\" or ":" follows it, or
// npos. A byte that is the second byte of a double-byte character of the
// system code page is never one of them.
std::size_t ExtensionStart(const std::string& name);
// Offset just behind the last "\" or ":" (the same double-byte-aware search),
// or 0 when there is none: where the name's last part begins.
std::size_t LastPartStart(const std::string& name);

// Upper-cases the ASCII letters, never the second byte of a double-byte character.
std::string UpperAscii(std::string text);

// Whether the item is listed: an empty mask, a folder, or an extension equal
// to a mask entry (leading dot included) when ASCII letters are upper-cased.
bool PassesMask(const TStringList& mask, bool folder, const std::string& parsingName);

// The size in KB, rounded half up, grouped by thousands, padded to 8 characters.
std::string SizeText(DWORD size, const TLocaleSeparators& separators);

// The last-write time in local time as "yy/mm/dd hh:nn", seconds dropped;
// also for a time that a DOS date cannot hold (before 1980, after 2107).
// Empty only for a time beyond the calendar.
std::string DateText(const FILETIME& lastWrite, const TLocaleSeparators& separators);
