#include "cli/FullPath.h"

#include <vector>

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool StartsWith(const std::wstring& text, const std::wstring& head)
{
    return text.compare(0, head.size(), head) == 0;
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// "X:" at the start of `path`.
bool HasDrive(const std::wstring& path)
{
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':';
}

bool IsUnc(const std::wstring& path)
{
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// The names of `path` from `from` on, separated by "\" or "/".
void AppendNames(const std::wstring& path, std::size_t from, std::vector<std::wstring>& names)
{
    std::size_t start = from;
    for (std::size_t i = from; i <= path.size(); ++i) {
        if (i < path.size() && !IsSeparator(path[i])) continue;
        if (i > start) names.push_back(path.substr(start, i - start));
        start = i + 1;
    }
}

// An absolute path ("X:\..." or "\\server\share\...") in the "\\?\" form. "."
// and ".." are resolved here, since that form leaves them to nobody; every
// other name is kept exactly as it is.
std::wstring ExtendAbsolute(std::wstring absolute)
{
    // A current folder the system already gives in the long form.
    if (StartsWith(absolute, L"\\\\?\\UNC\\"))
        absolute = L"\\\\" + absolute.substr(8);
    else if (StartsWith(absolute, L"\\\\?\\"))
        absolute = absolute.substr(4);
    std::vector<std::wstring> names;
    std::wstring root;
    std::size_t rootNames = 0;  // names that belong to the root: a share's server and name
    if (IsUnc(absolute)) {
        root = L"\\\\?\\UNC";
        AppendNames(absolute, 2, names);
        rootNames = names.size() < 2 ? names.size() : 2;
    } else {
        root = L"\\\\?\\" + absolute.substr(0, 2);
        AppendNames(absolute, 2, names);
    }
    std::vector<std::wstring> kept;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i >= rootNames && names[i] == L".") continue;
        if (i >= rootNames && names[i] == L"..") {
            if (kept.size() > rootNames) kept.pop_back();  // never above the root
            continue;
        }
        kept.push_back(names[i]);
    }
    std::wstring result = root;
    for (const std::wstring& name : kept) result += L'\\' + name;
    if (kept.size() == rootNames) result += L'\\';  // the root folder itself
    return result;
}

}  // namespace

std::wstring ExtendedFullPath(const std::wstring& typed, const TSystemFullPath& systemFullPath)
{
    if (typed.empty() || StartsWith(typed, L"\\\\?\\") || StartsWith(typed, L"\\\\.\\")) return typed;
    const std::wstring system = systemFullPath(typed);
    if (StartsWith(system, L"\\\\.\\")) return system;  // a device: NUL, CON, COM1
    // The system's full path drops the dots and spaces that end a name, so it
    // is asked only for where a relative path starts.
    if (IsUnc(typed)) return ExtendAbsolute(typed);
    if (HasDrive(typed)) {
        if (typed.size() >= 3 && IsSeparator(typed[2])) return ExtendAbsolute(typed);
        // "C:x.html": relative to drive C's current folder.
        return ExtendAbsolute(systemFullPath(typed.substr(0, 2)) + L'\\' + typed.substr(2));
    }
    if (!typed.empty() && IsSeparator(typed[0])) return ExtendAbsolute(systemFullPath(L"\\") + typed.substr(1));
    return ExtendAbsolute(systemFullPath(L".") + L'\\' + typed);
}

#ifdef _WIN32
#include <windows.h>

std::wstring ExtendedFullPath(const std::wstring& typed)
{
    return ExtendedFullPath(typed, [](const std::wstring& path) {
        DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
        if (size == 0) return path;  // the file layer names what is wrong with it
        std::wstring full(size, L'\0');
        size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        full.resize(size);
        return full;
    });
}
#endif
