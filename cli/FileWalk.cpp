/*
 * Collects the pages in a folder, or in the whole tree below it, as paths in a repeatable order.
 * ListHtmlFiles has ReadFolder gather one folder's entries, sorts them, appends the pages and then
 * calls itself for each subfolder. What can't be read goes to a list of failures, and the walk
 * carries on with the rest. Folders are read through the TFolderCalls passed in, so a caller can
 * put other functions in place of the system's.
 */
#include "cli/FileWalk.h"

#include <algorithm>
#include <cerrno>

#include "conversion/LinkData.h"
#include "conversion/SystemCodePage.h"
#include "base/SystemHandles.h"

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace {

#ifdef _WIN32
using TName = std::wstring;  // how the file system names an entry

// A drive's current folder ("C:") takes a name with no separator between.
bool TakesNameAsIs(const std::string& folder)
{
    // "C:" with "a.htm" must give "C:a.htm"; "C:\a.htm" would name a file in the drive's root
    // instead.
    return folder.size() == 2 && folder[1] == ':';
}

std::string Join(const std::string& folder, const std::string& name)
{
    // The last byte may be the second half of a double-byte character.
    const bool endsInSeparator =
        EndsWithBackslash(folder, SystemLeadBytes()) || (!folder.empty() && folder.back() == '/');
    return endsInSeparator || TakesNameAsIs(folder) ? folder + name : folder + '\\' + name;
}

TFilePath Join(const TFilePath& folder, const std::wstring& name)
{
    const std::wstring& wide = folder.Wide();
    // In wide text a backslash is a whole character, so no lead byte has to be looked for here.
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
using TFolderHandle = TFindHandle;
#else
struct TFolderTraits {
    static void Close(DIR* dir) { closedir(dir); }
};
using TFolderHandle = TUniqueHandle<DIR*, TFolderTraits>;
#endif

struct Entry {
    TName Name;
    bool Folder = false;
    // On Windows a link to a folder sets both flags; elsewhere an entry has one at most.
    bool Link = false;
};

template <typename TString>
bool HasHtmlExtensionOf(const TString& name)
{
    // The extension runs from the last dot and includes it: "a.b.HTML" is looked up as ".html".
    const std::size_t dot = name.rfind('.');
    if (dot == TString::npos) return false;
    std::string extension;
    for (std::size_t i = dot; i < name.size(); ++i) {
        const auto c = name[i];
        // A negative char becomes a huge value in this cast, so bytes above 0x7F end the test too
        // where char is signed.
        if (static_cast<unsigned long>(c) > 0x7F) return false;
        extension += static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    }
    return std::find(kPageExtensions.begin(), kPageExtensions.end(), extension) != kPageExtensions.end();
}

// The folder's entries. What can't be read is added to `failures`.
void ReadFolder(const TFilePath& folder, bool recursive, const TFolderCalls& calls, std::vector<Entry>& entries,
                std::vector<TWalkFailure>& failures)
{
#ifdef _WIN32
    (void)recursive;
    WIN32_FIND_DATAW data;
    const TFolderHandle find(calls.FindFirst(Join(folder, L"*").Wide().c_str(), &data));
    if (!find) {
        const DWORD error = GetLastError();
        // A drive's root has no "." entry, so an empty one matches nothing: that is no failure.
        if (error != ERROR_FILE_NOT_FOUND)
            failures.push_back({folder.Shown(), "folder cannot be read", static_cast<int>(error)});
        return;
    }
    // FindFirst has already filled in the first entry, so the body runs before FindNext is asked.
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        // Only a reparse point that stands for another name (a symbolic link,
        // a junction) is a link; a file a server de-duplicated or keeps in the
        // cloud is an ordinary file. The tag is in dwReserved0 for reparse points.
        const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back({.Name = name,
                           .Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           .Link = reparse && IsReparseTagNameSurrogate(data.dwReserved0)});
    } while (calls.FindNext(find.Get(), &data));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES)
        failures.push_back({folder.Shown(), "folder cannot be read to its end", static_cast<int>(error)});
#else
    const TFolderHandle dir(calls.Open(folder.Shown().c_str()));
    if (!dir) {
        failures.push_back({folder.Shown(), "folder cannot be read", errno});
        return;
    }
    for (;;) {
        // Next gives null both at the end and on an error, and only errno tells them apart. It is
        // cleared on each round because the calls made for the entry before may have set it.
        errno = 0;
        const dirent* entry = calls.Next(dir.Get());
        if (!entry) break;
        // Copied, since the next read may overwrite the entry.
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        // Some file systems leave the type out of the listing, so it has to be asked for.
        if (type == DT_UNKNOWN) {
            // A folder that may be listed but not searched (no "x" right) gives
            // the names and nothing more.
            struct stat st {};
            if (calls.Examine(dir.Get(), name.c_str(), &st) != 0) {
                // Only a name that could be a page, or a folder that holds some, is missed.
                if (recursive || HasHtmlExtensionOf(name))
                    failures.push_back({Join(folder, name).Shown(), "cannot be examined", errno});
                continue;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        entries.push_back({.Name = name, .Folder = type == DT_DIR, .Link = type == DT_LNK});
    }
    // The entries read before the error stay in the list and are still walked.
    if (errno != 0) failures.push_back({folder.Shown(), "folder cannot be read to its end", errno});
#endif
}

}  // namespace

const TFolderCalls& SystemFolderCalls()
{
#ifdef _WIN32
    static const TFolderCalls calls = {
        .FindFirst = [](const wchar_t* pattern, WIN32_FIND_DATAW* data) { return FindFirstFileW(pattern, data); },
        .FindNext = [](HANDLE find, WIN32_FIND_DATAW* data) { return FindNextFileW(find, data); },
    };
#else
    // Examine looks the name up relative to the open folder and doesn't follow a link, so that a
    // link is seen as one.
    static const TFolderCalls calls = {
        .Open = [](const char* path) { return opendir(path); },
        .Next = [](DIR* dir) { return readdir(dir); },
        .Examine = [](DIR* dir, const char* name,
                      struct stat* st) { return fstatat(dirfd(dir), name, st, AT_SYMLINK_NOFOLLOW); },
    };
#endif
    return calls;
}

TPathKind KindOfPath(const TFilePath& path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.Wide().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TPathKind::Folder : TPathKind::File;
#else
    struct stat st {};
    // stat follows links, so a link named here counts as what it leads to, unlike one met in the
    // walk. Any failure, a missing right too, gives Missing.
    if (stat(path.Shown().c_str(), &st) != 0) return TPathKind::Missing;
    return S_ISDIR(st.st_mode) ? TPathKind::Folder : TPathKind::File;
#endif
}

bool HasHtmlExtension(const std::string& name)
{
    return HasHtmlExtensionOf(name);
}

void ListHtmlFiles(const TFilePath& folder, bool recursive, std::vector<TFilePath>& files,
                   std::vector<TWalkFailure>& failures, const TFolderCalls& calls)
{
    std::vector<Entry> entries;
    ReadFolder(folder, recursive, calls, entries, failures);
    // Folders list their entries in no set order. Names compare by code value, so "Z.html" comes
    // before "a.html".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    // A folder's own pages come before those of its subfolders: "z.html" precedes "a/b.html".
    for (const Entry& entry : entries)
        if (!entry.Folder && !entry.Link && HasHtmlExtensionOf(entry.Name)) files.push_back(Join(folder, entry.Name));
    if (!recursive) return;
    // Links are not entered, since one leading back to a folder above would make the walk go
    // round. ReadFolder has closed its handle by now, so depth doesn't add open folders.
    for (const Entry& entry : entries)
        if (entry.Folder && !entry.Link) ListHtmlFiles(Join(folder, entry.Name), true, files, failures, calls);
}
