// The Win32 file store's helpers, shared by its source files.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "conversion/FileStore.h"
#include "conversion/FileStoreImpl.h"

// Marks an open file of ours for deletion when its handle closes, or clears the mark.
bool SetDeleteOnClose(HANDLE file, bool remove);

// Removes a backup made for a replace that then failed, unless it is kept.
class TBackupUndo {
public:
    explicit TBackupUndo(std::wstring backup) : FBackup(std::move(backup)) {}
    ~TBackupUndo()
    {
        if (!FBackup.empty()) DeleteFileW(FBackup.c_str());
    }
    TBackupUndo(const TBackupUndo&) = delete;
    TBackupUndo& operator=(const TBackupUndo&) = delete;
    void Keep() { FBackup.clear(); }

private:
    std::wstring FBackup;
};

// A sharing or lock violation: another program (a virus scanner, an indexer)
// holds the file, most often for a moment only.
bool IsHeldByAnother(DWORD error);
// Runs `attempt` until it succeeds, or fails with an error that `held` does not
// take for a file held by another program, or five tries within 750
// milliseconds have failed. GetLastError tells the last failure.
bool RetryWhileHeld(const std::function<bool()>& attempt, const std::function<bool(DWORD)>& held);
// CreateFileW(OPEN_EXISTING), tried again while another program holds the file.
HANDLE OpenExisting(const std::wstring& path, DWORD access, DWORD share, DWORD flags);

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);
// The file's information at `path`, whoever holds it open.
bool InfoAt(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info);

// A path as a person writes it: without the "\\?\" of the long form.
std::string ShownPath(const std::wstring& path);

// The folder part of a path with its separator ("C:\x.html" gives "C:\",
// "C:x.html" gives "C:"), or nothing for a bare name.
std::wstring FolderOf(const std::wstring& path);
// The path under which its folder holds the file open as `file` (`opened`
// tells it apart), reached through `given`: another letter case or a short name
// in `given` gives the folder's own name, a symbolic link the file it leads
// to. Empty when no such path can be told.
std::wstring NameInFolder(const std::wstring& given, HANDLE file, const TFileIdentity& opened);
