#include "cli/FileWalk.h"

#include <algorithm>

#include "conversion/SystemCodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string Join(const std::string& folder, const std::string& name)
{
#ifdef _WIN32
    // The last byte may be the second half of a double-byte character.
    const bool endsInSeparator = EndsWithBackslash(folder, SystemLeadBytes()) || (!folder.empty() && folder.back() == '/');
#else
    const bool endsInSeparator = !folder.empty() && folder.back() == '/';
#endif
    if (endsInSeparator) return folder + name;
    return folder + kSeparator + name;
}

struct Entry {
    std::string Name;
    bool Folder = false;
    bool Link = false;
};

// The folder's entries, or false when it can't be read.
bool ReadFolder(const std::string& folder, std::vector<Entry>& entries)
{
#ifdef _WIN32
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(Join(folder, "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
#else
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (lstat(Join(folder, name).c_str(), &st) != 0) continue;
        entries.push_back({name, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)});
    }
    closedir(dir);
    return true;
#endif
}

}  // namespace

TPathKind KindOfPath(const std::string& path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TPathKind::Folder : TPathKind::File;
#else
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return TPathKind::Missing;
    return S_ISDIR(st.st_mode) ? TPathKind::Folder : TPathKind::File;
#endif
}

bool HasHtmlExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    return extension == ".html" || extension == ".htm" || extension == ".shtml";
}

void ListHtmlFiles(const std::string& folder, bool recursive, std::vector<std::string>& files,
                   std::vector<std::string>& unreadable)
{
    std::vector<Entry> entries;
    if (!ReadFolder(folder, entries)) {
        unreadable.push_back(folder);
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    for (const Entry& entry : entries)
        if (!entry.Folder && !entry.Link && HasHtmlExtension(entry.Name)) files.push_back(Join(folder, entry.Name));
    if (!recursive) return;
    for (const Entry& entry : entries)
        if (entry.Folder && !entry.Link) ListHtmlFiles(Join(folder, entry.Name), true, files, unreadable);
}
