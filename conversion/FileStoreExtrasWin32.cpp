/*
 * Carries the parts of an old page that plain content writing would lose: its named streams,
 * attributes and compression. Callers go through Current(), which hands out a built-in object
 * unless Use() has set another. NamedStreams lists what CopyStream later copies one by one, and
 * failures come back as return values, which the file store turns into errors.
 */
#include "conversion/FileStoreExtras.h"

#include <winioctl.h>

#include "conversion/FileStore.h"
#include "conversion/FileStoreImpl.h"

namespace {

// Not owned: the object must outlive its use here, and null brings back the built-in one.
TFileExtrasCalls* UsedCalls = nullptr;

}  // namespace

TFileExtrasCalls& TFileExtrasCalls::Current()
{
    static TFileExtrasCalls system;
    return UsedCalls ? *UsedCalls : system;
}

void TFileExtrasCalls::Use(TFileExtrasCalls* calls) { UsedCalls = calls; }

bool TFileExtrasCalls::NamedStreams(const std::wstring& path, std::vector<std::wstring>& streams)
{
    streams.clear();
    WIN32_FIND_STREAM_DATA data{};
    HANDLE find = FindFirstStreamW(path.c_str(), FindStreamInfoStandard, &data, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // No stream to list (the content has none of its own when empty), or a
        // file system without streams (FAT, and Wine's view of Linux).
        const DWORD error = GetLastError();
        return error == ERROR_HANDLE_EOF || error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
               error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED;
    }
    do {
        // The unnamed stream is the page's content itself, which the writer replaces, so only the
        // others are listed.
        if (std::wstring(data.cStreamName) != L"::$DATA") streams.push_back(data.cStreamName);
    } while (FindNextStreamW(find, &data));
    // Saved across FindClose, which may change it: the caller reports this code when false is
    // returned.
    const DWORD error = GetLastError();
    FindClose(find);
    SetLastError(error);
    return error == ERROR_HANDLE_EOF;
}

bool TFileExtrasCalls::CopyStream(const std::wstring& from, const std::wstring& to, const std::wstring& stream)
{
    // The listed name starts with its colon, so "a.htm" and ":x:$DATA" join to "a.htm:x:$DATA".
    TFileHandle source(
        CreateFileW((from + stream).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!source) return false;
    TFileHandle target(CreateFileW((to + stream).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!target) return false;
    char buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(source.Get(), buffer, sizeof buffer, &read, nullptr)) return false;
        // A 100 KB stream is read as 65536 and 36864 bytes, then 0, the end.
        if (read == 0) break;
        DWORD written = 0;
        if (!WriteFile(target.Get(), buffer, read, &written, nullptr) || written != read) return false;
    }
    return FlushFileBuffers(target.Get()) != 0;
}

DWORD TFileExtrasCalls::Attributes(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) ? info.dwFileAttributes : 0;
}

bool TFileExtrasCalls::Compress(HANDLE file)
{
    USHORT format = COMPRESSION_FORMAT_DEFAULT;
    DWORD returned = 0;
    return DeviceIoControl(file, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr) != 0;
}
