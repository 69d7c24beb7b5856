#include "shell/FolderChanges.h"

#include "shell/FolderListing.h"
#include "shell/Pidl.h"
#include "shell/ShellServices.h"

namespace {

// FNV-1a over the bytes of one value.
void Mix(std::uint64_t& hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

}  // namespace

TFolderStamp::TFolderStamp(const std::wstring& path)
{
    const TFolderListing listing(path);
    // An empty listing is a folder outside the file system, one that cannot
    // be read, or an empty one: read again either way.
    FKnown = !listing.Empty();
    for (const auto& [name, entry] : listing.Entries()) {
        std::uint64_t hash = 14695981039346656037ull;
        Mix(hash, name.data(), name.size() * sizeof(wchar_t));
        Mix(hash, &entry.Attributes, sizeof entry.Attributes);
        Mix(hash, &entry.Size, sizeof entry.Size);
        Mix(hash, &entry.LastWrite, sizeof entry.LastWrite);
        // A sum: the order of the entries does not count.
        FDigest += hash;
        ++FEntries;
    }
}

std::wstring ParsingPathOf(LPCITEMIDLIST pidl)
{
    std::wstring path;
    if (pidl && DesktopFolder) GetWideDisplayName(DesktopFolder.Get(), pidl, SHGDN_FORPARSING, path);
    return path;
}

bool ItemIsGone(IShellFolder* folder, LPCITEMIDLIST item)
{
    std::wstring path;
    if (!folder || !item || !GetWideDisplayName(folder, item, SHGDN_FORPARSING, path)) return false;
    if (!IsFileSystemPath(path) || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
