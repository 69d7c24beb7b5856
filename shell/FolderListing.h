// A file-system folder's own directory, read in one pass: the attributes,
// size and last-write time of every entry by its name (a few bytes each: a
// folder may hold a hundred thousand). Reading it costs about as much as a few
// shell calls, and it holds what the shell's per-item find data lacks under
// some shells (sizes past 4 GiB).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <unordered_map>

// A drive path ("C:\...") or a network path ("\\server\share\..."): the
// folders a directory search can read. Parsing names of virtual folders
// ("::{...}") are not.
bool IsFileSystemPath(const std::wstring& path);

class TFolderListing {
public:
    TFolderListing() = default;
    // Reads the folder at `path` (a Windows path; anything else gives an empty
    // listing). `keep`, when given, picks the entries kept (the others are
    // only counted as read); `goOn`, when given, is asked after every entry,
    // and reading stops (the listing partial) once it answers false.
    using TKeep = bool (*)(const WIN32_FIND_DATAW& entry);
    explicit TFolderListing(const std::wstring& path, TKeep keep = nullptr, const std::function<bool()>& goOn = {});

    struct TEntry {
        DWORD Attributes;
        ULONGLONG Size;
        FILETIME LastWrite;
    };
    // The entry with exactly that name, or nullptr.
    const TEntry* Find(const std::wstring& name) const;
    bool Empty() const { return FEntries.empty(); }
    // Whether the folder was read (and held more than "." and ".."), whatever was kept.
    bool Read() const { return FRead; }
    // Whether the folder holds a desktop.ini (letter case ignored).
    bool HasDesktopIni() const { return FHasDesktopIni; }
    // Every entry by its name, in no particular order.
    const std::unordered_map<std::wstring, TEntry>& Entries() const { return FEntries; }

private:
    bool FHasDesktopIni = false;
    bool FRead = false;
    std::unordered_map<std::wstring, TEntry> FEntries;
};
