// Win32 file store: telling files apart, the name a folder holds for a file,
// and trying again while another program holds one for a moment.
#include "conversion/FileStoreWin32.h"

#include <iterator>

namespace {

// The waits between tries: five tries within 750 milliseconds in all.
constexpr DWORD kRetryWaits[] = {50, 100, 200, 400};

bool SameFile(const TFileIdentity& a, const TFileIdentity& b) { return a.Volume == b.Volume && a.File == b.File; }

std::wstring FolderPart(const std::wstring& path)
{
    const std::size_t sep = path.find_last_of(L"\\/:");
    return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

}  // namespace

bool IsHeldByAnother(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

bool RetryWhileHeld(const std::function<bool()>& attempt, const std::function<bool(DWORD)>& held)
{
    for (std::size_t tries = 0;; ++tries) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        if (tries == std::size(kRetryWaits) || !held(error)) {
            SetLastError(error);
            return false;
        }
        Sleep(kRetryWaits[tries]);
    }
}

HANDLE OpenExisting(const std::wstring& path, DWORD access, DWORD share, DWORD flags)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    RetryWhileHeld(
        [&] {
            file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
            return file != INVALID_HANDLE_VALUE;
        },
        IsHeldByAnother);
    return file;
}

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return {.Volume = info.dwVolumeSerialNumber,
            .File = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            .Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
            .WriteTime = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                                   info.ftLastWriteTime.dwLowDateTime)};
}

bool InfoAt(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // Asking for no access but the attributes, with every sharing allowed, opens
    // a file whoever holds it.
    TFileHandle file(OpenExisting(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
    return file && GetFileInformationByHandle(file.Get(), &info);
}

std::wstring FolderOf(const std::wstring& path) { return FolderPart(path); }

std::string ShownPath(const std::wstring& path)
{
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return WideToAnsi(L"\\" + path.substr(7));
    if (path.rfind(L"\\\\?\\", 0) == 0) return WideToAnsi(path.substr(4));
    return WideToAnsi(path);
}

std::wstring NameInFolder(const std::wstring& given, HANDLE file, const TFileIdentity& opened)
{
    BY_HANDLE_FILE_INFORMATION info{};
    const auto isTheFile = [&](const std::wstring& path) {
        return !path.empty() && InfoAt(path, info) && SameFile(IdentityOf(info), opened);
    };
    // The handle's final path: the folder's own spelling of every part, the
    // long names, and the file a symbolic link leads to.
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    final.resize(length < final.size() ? length : 0);
    if (isTheFile(final)) return final;
    // Else the directory entry's own name in the folder as given. (Wine's final
    // path drops a name's trailing dot, and so names another file or none.)
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(given.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return std::wstring();
    FindClose(find);
    const std::wstring byEntry = FolderPart(given) + entry.cFileName;
    return isTheFile(byEntry) ? byEntry : std::wstring();
}
