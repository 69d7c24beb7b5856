// The platform half of TFileStoreWriter: one temporary file beside the target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "base/SystemHandles.h"

// The temporary file that holds the new content: its name and, while it is
// written, its open handle. Going out of scope closes it and removes it unless
// it was handed on (put in place, or left to a batch), so no error path leaves
// it behind, not even one in the middle of making it.
struct TTempFile {
#ifdef _WIN32
    std::wstring Path;
#else
    std::string Path;
#endif
    TFileHandle File;
    bool HandedOn = false;

    TTempFile() = default;
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    // Closes the handle; false (with the system's error code at hand) when the
    // system reports a failure, which may be a delayed write error.
    bool Close();
};

// Why a file is left as it is, in words; shared by both platforms.
std::string ManyNamesReason(std::uint64_t names);
std::string BackupExistsReason(const std::string& backup);
extern const char kChangedSinceReadReason[];

#ifdef _WIN32
using TNativePath = std::wstring;
#else
using TNativePath = std::string;
#endif

// Creates a new, empty file of ours beside `target`, opened for writing (on
// Windows with `attributes`, and with the right to delete it).
void CreateTempBeside(const TNativePath& target, const std::string& shown, TTempFile& temp,
                      std::uint32_t attributes = 0);

// The old content kept under `backup` before `target` is replaced
// (FileStoreBackup*.cpp): a second name for the old file where the file system
// has them (Link), else a copy (Copy). An existing `backup` is never replaced:
// EFileError(OpenWrite), as for any failure, and nothing is left.
enum class TBackupKind { None, Link, Copy };
TBackupKind MakeBackup(const TNativePath& target, const TNativePath& backup, const std::string& shown);
// The copy on its own: written under a temporary name, flushed, and renamed
// onto `backup` only if no file has that name.
void MakeBackupCopy(const TNativePath& target, const TNativePath& backup, const std::string& shown);

struct TFileStoreWriter::TImpl {
    // Checks the target may be written and creates the temporary file.
    TImpl(const TFilePath& path, const std::optional<TFileIdentity>& read, const std::string& backupSuffix);

    void WriteAll(std::string_view bytes);
    void Commit();
    // Closes the temporary file without flushing it, and leaves it for a batch.
    void Defer(TFileStoreBatch& deferred);

    std::string Path;  // as shown in messages
#ifdef _WIN32
    std::wstring Target;
    std::vector<std::wstring> Streams;  // the old file's named streams, given to the new one
#else
    std::string Target;  // where the content goes: Path, or what a symbolic link names
#endif
    std::optional<TFileIdentity> Read;  // the file as it was read, checked before the replace
    TNativePath Backup;                 // where the old content is kept; empty: nowhere
    TTempFile Temp;
};
