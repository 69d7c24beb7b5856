// POSIX file store: the old content kept beside the page before it is replaced.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/FileError.h"
#include "conversion/FileStore.h"
#include "conversion/FileStoreImpl.h"

namespace {

using TKind = EFileError::TKind;

// Renames `from` onto `to` unless a file has that name.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that can't rename so: a name taken between the look and
    // the rename is the only gap, and only another program could fill it.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

TBackupKind MakeBackup(const std::string& target, const std::string& backup, const std::string& shown)
{
    if (::link(target.c_str(), backup.c_str()) == 0) return TBackupKind::Link;
    if (errno == EEXIST) throw EFileError(TKind::OpenWrite, shown, BackupExistsReason(backup));
    // A file system without second names (FAT, some network shares): a copy.
    MakeBackupCopy(target, backup, shown);
    return TBackupKind::Copy;
}

void MakeBackupCopy(const std::string& target, const std::string& backup, const std::string& shown)
{
    TFileHandle source(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) throw EFileError(TKind::OpenWrite, shown, errno);
    struct stat st {};
    if (::fstat(source.Get(), &st) != 0) throw EFileError(TKind::OpenWrite, shown, errno);
    TTempFile copy;
    CreateTempBeside(backup, shown, copy);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(source.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EFileError(TKind::OpenWrite, shown, errno);
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::write(copy.File.Get(), buffer + done, static_cast<std::size_t>(got - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw EFileError(TKind::WriteFailed, shown, n < 0 ? errno : ENOSPC);
            done += n;
        }
    }
    ::fchmod(copy.File.Get(), st.st_mode & 07777);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(copy.File.Get(), times);  // the old page's time, so that putting it back restores that too
    if (::fsync(copy.File.Get()) != 0 || !copy.Close()) throw EFileError(TKind::WriteFailed, shown, errno);
    if (!RenameNoReplace(copy.Path, backup)) {
        if (errno == EEXIST) throw EFileError(TKind::OpenWrite, shown, BackupExistsReason(backup));
        throw EFileError(TKind::OpenWrite, shown, errno);
    }
    copy.HandedOn = true;
}
