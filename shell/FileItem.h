// What the file list keeps of each item beyond its texts, read once while
// filling: the main window sums sizes and reaches files by these without
// asking the shell again, and the size and date columns sort by them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "vcl/ListView.h"

struct TFileFacts {
    // The file-system name (the last part of the parsing name) as the shell
    // gives it in UTF-16, so names the ANSI code page cannot hold survive.
    std::wstring WideName;
    bool IsFolder = false;
    // From the item's find data; without it, no size and no time.
    bool HasFindData = false;
    ULONGLONG Size = 0;
    FILETIME LastWrite{};
    // The file-system attributes, for an item read from its folder's
    // directory (0 for one the shell's enumeration handed out).
    DWORD Attributes = 0;
};

class TFileItem : public TListItem {
public:
    explicit TFileItem(TCustomListView* view) : TListItem(view) {}
    TFileFacts Facts;
};

// The part of a wide parsing name behind its last "\" or ":".
std::wstring LastWidePart(const std::wstring& parsingName);

// Names in the order the shell's items of a file-system folder give them:
// case ignored, in the user's locale, as the ANSI code page holds the names
// (a name it lacks compares as its ANSI form, as the shell's item keeps it).
// Names of ASCII letters, digits and dots, the usual file names, are compared
// here without the locale's tables (a name sort of a hundred thousand items
// makes nearly two million comparisons); any other through lstrcmpiA.
int CompareFileNames(const std::wstring& a, const std::wstring& b);

// A name's first sixteen characters, folded as CompareFileNames folds them,
// packed so that keys order as their names do: for sorts that compare each
// name many times. Keys decide between names wholly of plain characters
// (ASCII letters, digits, dots) where they differ; CompareKeyedNames leaves
// every other pair to CompareFileNames.
struct TNameKey {
    std::uint64_t First = 0;   // characters 0 to 7, the first in the top byte; 0 past the end
    std::uint64_t Second = 0;  // characters 8 to 15
    bool Plain = false;        // every character of the name is a plain one
};
TNameKey NameKeyOf(const std::wstring& name);
int CompareKeyedNames(const std::wstring& a, const TNameKey& aKey, const std::wstring& b, const TNameKey& bKey);

// The orders of the size and date columns: by byte count and by time stamp.
// An item that shows no size (a folder, or no find data) or no date sorts
// before every one that does, as its empty text would.
int CompareSizes(const TFileFacts& a, const TFileFacts& b);
int CompareDates(const TFileFacts& a, const TFileFacts& b);
