// Win32 file store: the old content kept beside the page before it is replaced.
#include <vector>

#include "conversion/FileError.h"
#include "conversion/FileStoreWin32.h"

namespace {

using TKind = EFileError::TKind;

bool IsNameTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

}  // namespace

TBackupKind MakeBackup(const std::wstring& target, const std::wstring& backup, const std::string& shown)
{
    if (CreateHardLinkW(backup.c_str(), target.c_str(), nullptr)) return TBackupKind::Link;
    if (IsNameTaken(GetLastError())) throw EFileError(TKind::OpenWrite, shown, BackupExistsReason(ShownPath(backup)));
    // A file system without second names (FAT, some network shares): a copy.
    MakeBackupCopy(target, backup, shown);
    return TBackupKind::Copy;
}

void MakeBackupCopy(const std::wstring& target, const std::wstring& backup, const std::string& shown)
{
    TFileHandle source(OpenExisting(target, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN));
    if (!source) throw EFileError(TKind::OpenWrite, shown, static_cast<int>(GetLastError()));
    TTempFile copy;
    CreateTempBeside(backup, shown, copy);
    // Removed by the system should the process die before it is in place.
    if (!SetDeleteOnClose(copy.File.Get(), true))
        throw EFileError(TKind::OpenWrite, shown, static_cast<int>(GetLastError()));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            throw EFileError(TKind::OpenWrite, shown, static_cast<int>(GetLastError()));
        if (got == 0) break;
        DWORD written = 0;
        if (!WriteFile(copy.File.Get(), buffer.data(), got, &written, nullptr) || written != got)
            throw EFileError(TKind::WriteFailed, shown, static_cast<int>(GetLastError()));
    }
    // The old page's times, so that putting it back restores them too.
    FILE_BASIC_INFO times{};
    if (GetFileInformationByHandleEx(source.Get(), FileBasicInfo, &times, sizeof times)) {
        times.FileAttributes = 0;
        SetFileInformationByHandle(copy.File.Get(), FileBasicInfo, &times, sizeof times);
    }
    if (!FlushFileBuffers(copy.File.Get()) || !SetDeleteOnClose(copy.File.Get(), false) || !copy.Close())
        throw EFileError(TKind::WriteFailed, shown, static_cast<int>(GetLastError()));
    // Without MOVEFILE_REPLACE_EXISTING: a backup that appeared meanwhile stays.
    if (!MoveFileExW(copy.Path.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (IsNameTaken(error)) throw EFileError(TKind::OpenWrite, shown, BackupExistsReason(ShownPath(backup)));
        throw EFileError(TKind::OpenWrite, shown, static_cast<int>(error));
    }
    copy.HandedOn = true;
}
