// The entries of one folder as one file search lists them, looked up by name.
// Asking many items of a folder whether they are folders, and how big they
// are, costs one search this way instead of one or two file-system calls per
// item (each a server round trip under Wine).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    const TEntry* Find(std::wstring_view name) const;
    // The folder listed, as given.
    const std::wstring& Folder() const { return FFolder; }

private:
    struct TListed {
        TEntry Entry;
        std::uint32_t NameStart = 0;
        std::uint32_t NameLength = 0;
    };
    std::wstring_view NameOf(const TListed& listed) const;
    void Index();

    std::wstring FFolder;
    // Every name in one block and a table of slots over the entries: a
    // hundred thousand entries are a few allocations, not one or two each
    // (each dear under Wine's heap).
    std::wstring FNames;
    std::vector<TListed> FListed;
    // Open addressing: an entry's index + 1, 0 for a free slot.
    std::vector<std::uint32_t> FSlots;
};
