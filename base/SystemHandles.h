// Owners of the file-system handles that the file store, the converter and the
// shell views open: an open file, and on Windows a folder search (and the
// search of every entry of a folder) and a watch for changes in a folder.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "base/UniqueHandle.h"

#ifdef _WIN32
#include <string>
#endif

#ifdef _WIN32
struct TFileHandleTraits {
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE file) { CloseHandle(file); }
};
using TFileHandle = TUniqueHandle<HANDLE, TFileHandleTraits>;

// FindFirstFileW's handle: INVALID_HANDLE_VALUE owns nothing, FindClose gives it back.
struct TFindHandleTraits {
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE search) { FindClose(search); }
};
using TFindHandle = TUniqueHandle<HANDLE, TFindHandleTraits>;

// Searches every entry of `folder` ("folder\*"), the first into `entry`. The
// basic level leaves out the short names (Wine makes one up for every long
// name it lists), and a large fetch asks for many entries a call; a system
// that knows neither gets the plain search. When nothing is found the handle
// owns nothing, and GetLastError tells why.
inline TFindHandle FindFolderEntries(const std::wstring& folder, WIN32_FIND_DATAW& entry)
{
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    HANDLE found = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
    if (found == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
        found = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch, nullptr, 0);
    return TFindHandle(found);
}

// FindFirstChangeNotificationW's handle.
struct TChangeHandleTraits {
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE watch) { FindCloseChangeNotification(watch); }
};
using TChangeHandle = TUniqueHandle<HANDLE, TChangeHandleTraits>;
#else
struct TFileHandleTraits {
    static int None() { return -1; }
    static void Close(int fd) { ::close(fd); }
};
using TFileHandle = TUniqueHandle<int, TFileHandleTraits>;
#endif
