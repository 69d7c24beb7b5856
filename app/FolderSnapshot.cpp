#include "app/FolderSnapshot.h"

#include "conversion/Util.h"

namespace {

struct TSearch {
    HANDLE Handle;
    ~TSearch()
    {
        if (Handle != INVALID_HANDLE_VALUE) FindClose(Handle);
    }
};

}  // namespace

TFolderSnapshot::TFolderSnapshot(const std::wstring& folder)
{
    if (folder.empty()) return;
    WIN32_FIND_DATAW find;
    TSearch search{FindFirstFileW(JoinFolderFile(folder, L"*").c_str(), &find)};
    if (search.Handle == INVALID_HANDLE_VALUE) return;
    do {
        const unsigned long long size = (static_cast<unsigned long long>(find.nFileSizeHigh) << 32) | find.nFileSizeLow;
        FEntries.emplace(find.cFileName, TEntry{find.dwFileAttributes, size});
    } while (FindNextFileW(search.Handle, &find));
}

const TFolderSnapshot::TEntry* TFolderSnapshot::Find(const std::wstring& name) const
{
    const auto found = FEntries.find(name);
    return found == FEntries.end() ? nullptr : &found->second;
}
