#include "cli/FileWalk.h"

#include <algorithm>

#include "conversion/LinkData.h"
#include "conversion/SystemCodePage.h"
#include "conversion/UniqueHandle.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

#ifdef _WIN32
using TName = std::wstring;  // how the file system names an entry

std::string Join(const std::string& folder, const std::string& name)
{
    // The last byte may be the second half of a double-byte character.
    const bool endsInSeparator = EndsWithBackslash(folder, SystemLeadBytes()) || (!folder.empty() && folder.back() == '/');
    return endsInSeparator ? folder + name : folder + '\\' + name;
}

TFilePath Join(const TFilePath& folder, const std::wstring& name)
{
    const std::wstring& wide = folder.Wide();
    const bool endsInSeparator = !wide.empty() && (wide.back() == L'\\' || wide.back() == L'/');
    return TFilePath(endsInSeparator ? wide + name : wide + L'\\' + name, Join(folder.Shown(), WideToAnsi(name)));
}
#else
using TName = std::string;

TFilePath Join(const TFilePath& folder, const std::string& name)
{
    const std::string& path = folder.Shown();
    return (!path.empty() && path.back() == '/') ? path + name : path + '/' + name;
}
#endif

#ifdef _WIN32
struct TFolderTraits {
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE search) { FindClose(search); }
};
using TFolderHandle = TUniqueHandle<HANDLE, TFolderTraits>;
#else
struct TFolderTraits {
    static void Close(DIR* dir) { closedir(dir); }
};
using TFolderHandle = TUniqueHandle<DIR*, TFolderTraits>;
#endif

struct Entry {
    TName Name;
    bool Folder = false;
    bool Link = false;
};

// The folder's entries, or false when it can't be read.
bool ReadFolder(const TFilePath& folder, std::vector<Entry>& entries)
{
#ifdef _WIN32
    WIN32_FIND_DATAW data;
    const TFolderHandle find(FindFirstFileW(Join(folder, L"*").Wide().c_str(), &data));
    if (!find) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back({.Name = name,
                           .Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           .Link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (FindNextFileW(find.Get(), &data));
    return true;
#else
    const TFolderHandle dir(opendir(folder.Shown().c_str()));
    if (!dir) return false;
    while (const dirent* entry = readdir(dir.Get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (lstat(Join(folder, name).Shown().c_str(), &st) != 0) continue;
        entries.push_back({.Name = name, .Folder = S_ISDIR(st.st_mode), .Link = S_ISLNK(st.st_mode)});
    }
    return true;
#endif
}

template <typename TString>
bool HasHtmlExtensionOf(const TString& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == TString::npos) return false;
    std::string extension;
    for (std::size_t i = dot; i < name.size(); ++i) {
        const auto c = name[i];
        if (static_cast<unsigned long>(c) > 0x7F) return false;
        extension += static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    }
    return std::find(kPageExtensions.begin(), kPageExtensions.end(), extension) != kPageExtensions.end();
}

}  // namespace

TPathKind KindOfPath(const TFilePath& path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.Wide().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TPathKind::Folder : TPathKind::File;
#else
    struct stat st {};
    if (stat(path.Shown().c_str(), &st) != 0) return TPathKind::Missing;
    return S_ISDIR(st.st_mode) ? TPathKind::Folder : TPathKind::File;
#endif
}

bool HasHtmlExtension(const std::string& name)
{
    return HasHtmlExtensionOf(name);
}

void ListHtmlFiles(const TFilePath& folder, bool recursive, std::vector<TFilePath>& files,
                   std::vector<std::string>& unreadable)
{
    std::vector<Entry> entries;
    if (!ReadFolder(folder, entries)) {
        unreadable.push_back(folder.Shown());
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    for (const Entry& entry : entries)
        if (!entry.Folder && !entry.Link && HasHtmlExtensionOf(entry.Name)) files.push_back(Join(folder, entry.Name));
    if (!recursive) return;
    for (const Entry& entry : entries)
        if (entry.Folder && !entry.Link) ListHtmlFiles(Join(folder, entry.Name), true, files, unreadable);
}
