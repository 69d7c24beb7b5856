// The platform half of SafeFileWriter: one temporary file beside the target.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

// The temporary file that holds the new content: its name and, while it is
// written, its open handle. Going out of scope closes it and removes it unless
// it was handed on (put in place, or left to a batch), so no error path leaves
// it behind, not even one in the middle of making it.
struct TTempFile {
#ifdef _WIN32
    std::wstring Path;
    HANDLE File = INVALID_HANDLE_VALUE;
#else
    std::string Path;
    int File = -1;
#endif
    bool HandedOn = false;

    TTempFile() = default;
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    // Closes the handle; false (with the system's error code at hand) when the
    // system reports a failure, which may be a delayed write error.
    bool Close();
};

struct SafeFileWriter::TImpl {
    // Checks the target may be written and creates the temporary file.
    explicit TImpl(const TFilePath& path);

    void WriteAll(std::string_view bytes);
    void Commit();
    // Closes the temporary file without flushing it, and leaves it for a batch.
    void Defer(TDeferredCommits& deferred);

    std::string Path;  // as shown in messages
#ifdef _WIN32
    std::wstring Target;
#else
    std::string Target;  // where the content goes: Path, or what a symbolic link names
#endif
    TTempFile Temp;
};
