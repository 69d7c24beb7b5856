// The platform half of SafeFileWriter: one temporary file beside the target.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

struct SafeFileWriter::TImpl {
    // Checks the target may be written and creates the temporary file.
    explicit TImpl(const TFilePath& path);
    // Removes the temporary file unless it was committed.
    ~TImpl();
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;

    void WriteAll(std::string_view bytes);
    void Commit();
    // Closes the temporary file without flushing it, and leaves it for a batch.
    void Defer(TDeferredCommits& deferred);

    std::string Path;  // as shown in messages
#ifdef _WIN32
    std::wstring Target;
    std::wstring TempPath;
    HANDLE File = INVALID_HANDLE_VALUE;
#else
    std::string Target;  // where the content goes: Path, or what a symbolic link names
    std::string TempPath;
    int File = -1;
#endif
    bool Committed = false;
};
