#include "app/FolderSnapshot.h"

#include "conversion/Util.h"

std::wstring AnsiToWide(const std::string& text)
{
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

namespace {

struct TSearch {
    HANDLE Handle;
    ~TSearch()
    {
        if (Handle != INVALID_HANDLE_VALUE) FindClose(Handle);
    }
};

}  // namespace

TFolderSnapshot::TFolderSnapshot(const std::string& folder)
{
    if (folder.empty()) return;
    WIN32_FIND_DATAW find;
    TSearch search{FindFirstFileW(AnsiToWide(JoinFolderFile(folder, "*")).c_str(), &find)};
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

const TFolderSnapshot::TEntry* TFolderSnapshot::Find(const std::string& name) const
{
    return Find(AnsiToWide(name));
}
