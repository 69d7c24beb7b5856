// Gives a file a size, from outside the program's views: made when missing,
// and past the disk's free space too (the bytes beyond the old end are sparse).
#pragma once

#include <windows.h>

#include <string>

inline void SetFileSize(const std::wstring& path, unsigned long long bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = static_cast<LONGLONG>(bytes);
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
}
