// The entries of one folder as one file search lists them, looked up by name.
// Asking many items of a folder whether they are folders, and how big they
// are, costs one search this way instead of one or two file-system calls per
// item (each a server round trip under Wine).
#pragma once

#include <windows.h>

#include <string>
#include <unordered_map>

class TFolderSnapshot {
public:
    // Lists `folder` (a file-system path; empty lists nothing).
    explicit TFolderSnapshot(const std::wstring& folder);

    struct TEntry {
        DWORD Attributes = 0;
        unsigned long long Size = 0;
    };
    // The entry of exactly that name (the file system's own spelling), or
    // nullptr when the search listed none: the caller asks the file system.
    const TEntry* Find(const std::wstring& name) const;

private:
    std::unordered_map<std::wstring, TEntry> FEntries;
};
