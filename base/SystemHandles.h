// Owners of the file-system handles that the file store, the converter and the
// shell views open: an open file, and on Windows a folder search.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "base/UniqueHandle.h"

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
#else
struct TFileHandleTraits {
    static int None() { return -1; }
    static void Close(int fd) { ::close(fd); }
};
using TFileHandle = TUniqueHandle<int, TFileHandleTraits>;
#endif
