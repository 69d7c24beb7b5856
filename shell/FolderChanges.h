// What the views need to see that a shell command changed a folder: a short
// stamp of a folder's directory, and whether an item still exists.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <cstdint>
#include <string>

// A folder's directory in short: two stamps of one folder differ when an
// entry came or went, or changed its name, size, time or attributes. A stamp
// of a folder that is not in the file system (or cannot be read) matches no
// stamp, so what it stands for is always read again.
class TFolderStamp {
public:
    explicit TFolderStamp(const std::wstring& path);
    bool Matches(const TFolderStamp& other) const
    {
        return FKnown && other.FKnown && FEntries == other.FEntries && FDigest == other.FDigest;
    }

private:
    bool FKnown = false;
    std::uint64_t FEntries = 0;
    std::uint64_t FDigest = 0;
};

// The parsing name of an item (a full list relative to the desktop), or empty.
std::wstring ParsingPathOf(LPCITEMIDLIST pidl);

// Whether the file-system item that `item` (a one-item list of `folder`)
// names is no longer there. Items outside the file system count as there.
bool ItemIsGone(IShellFolder* folder, LPCITEMIDLIST item);
