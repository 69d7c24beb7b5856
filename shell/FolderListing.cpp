#include "shell/FolderListing.h"

#include "base/SystemHandles.h"

bool IsFileSystemPath(const std::wstring& path)
{
    const auto letter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    if (path.size() >= 3 && letter(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
    return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.';
}

TFolderListing::TFolderListing(const std::wstring& path, TKeep keep, const std::function<bool()>& goOn)
{
    if (!IsFileSystemPath(path)) return;
    std::wstring pattern = path;
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    const HANDLE found = FindFirstFileW(pattern.c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) return;
    const TFindHandle search(found);
    do {
        const wchar_t* name = entry.cFileName;
        if (lstrcmpW(name, L".") == 0 || lstrcmpW(name, L"..") == 0) continue;
        if (lstrcmpiW(name, L"desktop.ini") == 0) FHasDesktopIni = true;
        FRead = true;
        if (keep && !keep(entry)) continue;
        FEntries.emplace(name, TEntry{entry.dwFileAttributes,
                                      (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                                      entry.ftLastWriteTime});
    } while ((!goOn || goOn()) && FindNextFileW(search.Get(), &entry));
}

const TFolderListing::TEntry* TFolderListing::Find(const std::wstring& name) const
{
    const auto found = FEntries.find(name);
    return found == FEntries.end() ? nullptr : &found->second;
}
