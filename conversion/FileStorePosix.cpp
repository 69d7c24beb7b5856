// POSIX file store: the command-line converter on Linux.
#include <algorithm>
#include <string_view>
#include <atomic>
#include <exception>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "conversion/FileError.h"
#include "conversion/FileStore.h"
#include "conversion/FileStoreImpl.h"

namespace {

using TKind = EFileError::TKind;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a path that is no regular file can't be converted, in a person's words.
std::string NotRegularReason(mode_t mode)
{
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

// Reads into [at, capacity) of `bytes` until the end of the file or the
// buffer; returns the new size. A read that comes short exactly at `expected`
// (the size the file had when it was opened) is the end: the empty read that
// would confirm it is left out. (Had the file grown since, its size no longer
// matches what was read, and it is not replaced.)
std::size_t ReadInto(int fd, TFileStoreBytes& bytes, std::size_t at, std::size_t expected, const std::string& path)
{
    while (at < bytes.Capacity()) {
        const std::size_t asked = bytes.Capacity() - at;
        const ssize_t n = ::read(fd, bytes.Data() + at, asked);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0 && (flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) continue;
            errno = EAGAIN;
        }
        if (n < 0) throw EFileError(TKind::OpenRead, path, errno);
        if (n == 0) break;
        at += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < asked && at == expected) break;
    }
    return at;
}

TFileIdentity IdentityOf(const struct stat& st)
{
    return {.Volume = static_cast<std::uint64_t>(st.st_dev),
            .File = static_cast<std::uint64_t>(st.st_ino),
            .Size = static_cast<std::uint64_t>(st.st_size),
            .WriteTime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Raises unless `target` may take a new content now: it has `names` names (a
// backup made as a second name counts) and, when `read` is given, is still the
// file that was read. Gives back the file found there, held open.
TFileHandle CheckReplaceable(const std::string& target, const std::string& shown, const std::optional<TFileIdentity>& read,
                             nlink_t names)
{
    TFileHandle old(::open(target.c_str(), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (!old || ::fstat(old.Get(), &st) != 0) throw EFileError(TKind::OpenWrite, shown, errno);
    if (read && IdentityOf(st) != *read) throw EFileError(TKind::OpenWrite, shown, std::string(kChangedSinceReadReason));
    if (st.st_nlink > names) throw EFileError(TKind::OpenWrite, shown, ManyNamesReason(st.st_nlink - names + 1));
    return old;
}

// Keeps the old content (when `backup` is given), checks the page, and renames
// the new content onto it. On failure the page is as it was and the backup
// made for it is gone.
//
// The replaced file is held open across the rename and let go after it: the
// rename then frees nothing, and the old file's blocks are freed when it is
// closed, outside the rename. (Freed within the rename, they are freed under
// the folder's lock, and where the file system discards freed blocks at once
// each such rename waits for the disk while every other rename in the folder
// waits for it.)
void PutInPlace(const std::string& temp, const std::string& target, const std::string& shown,
                const std::optional<TFileIdentity>& read, const std::string& backup)
{
    const TBackupKind kind = backup.empty() ? TBackupKind::None : MakeBackup(target, backup, shown);
    try {
        const TFileHandle old = CheckReplaceable(target, shown, read, kind == TBackupKind::Link ? 2 : 1);
        if (::rename(temp.c_str(), target.c_str()) != 0) throw EFileError(TKind::OpenWrite, shown, errno);
    } catch (const EFileError&) {
        if (kind != TBackupKind::None) ::unlink(backup.c_str());
        throw;
    }
}

// Gives the new file the old one's user attributes (the address a browser
// notes on a downloaded page), or raises: a page is never rewritten without them.
void CopyUserAttributes(const std::string& target, int temp, const std::string& shown)
{
    std::vector<char> names(4096);
    ssize_t length = ::listxattr(target.c_str(), names.data(), names.size());
    if (length < 0 && errno == ERANGE) {
        names.resize(static_cast<std::size_t>(::listxattr(target.c_str(), nullptr, 0)) + 1);
        length = ::listxattr(target.c_str(), names.data(), names.size());
    }
    if (length < 0) {
        if (errno == ENOTSUP) return;  // a file system without them
        throw EFileError(TKind::OpenWrite, shown, errno);
    }
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + length; name += std::strlen(name) + 1) {
        if (std::strncmp(name, "user.", 5) != 0) continue;
        const ssize_t size = ::getxattr(target.c_str(), name, nullptr, 0);
        value.resize(size > 0 ? static_cast<std::size_t>(size) : 1);
        const ssize_t got = size < 0 ? -1 : ::getxattr(target.c_str(), name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(temp, name, value.data(), static_cast<std::size_t>(got), 0) != 0)
            throw EFileError(TKind::OpenWrite, shown,
                             "carries the attribute " + std::string(name) +
                                 ", which could not be given to its new content; left as it is");
    }
}

// How many pages are put in place at once: the wait is the disk's, not the processor's.
constexpr std::size_t kPlacingThreads = 4;

// Puts one page of a synced batch in place; its error, if it stays as it was.
std::optional<EFileError> PutPendingInPlace(const std::string& temp, const std::string& target, const std::string& shown,
                                            const std::optional<TFileIdentity>& read, const std::string& backup,
                                            const std::vector<dev_t>& synced)
{
    struct stat st {};
    const bool onDisk =
        ::stat(temp.c_str(), &st) == 0 && std::find(synced.begin(), synced.end(), st.st_dev) != synced.end();
    if (!onDisk) {
        // Its file system could not be synced as a whole: this file on its own.
        TFileHandle fd(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd || ::fsync(fd.Get()) != 0) {
            EFileError error(TKind::WriteFailed, shown, errno);
            ::unlink(temp.c_str());
            return error;
        }
    }
    // The batch may have waited long for its last file: each page is
    // checked just before its new content goes in.
    try {
        PutInPlace(temp, target, shown, read, backup);
    } catch (const EFileError& error) {
        ::unlink(temp.c_str());
        return error;
    }
    return std::nullopt;
}

}  // namespace

void ReadFileBytes(const TFilePath& filePath, TFileStoreBytes& bytes)
{
    const std::string& path = filePath.Shown();
    // Without blocking: opening a named pipe would wait for a writer for ever.
    // A regular file reads the same either way (should a file system say
    // otherwise, ReadInto clears the flag), so the flag stays.
    TFileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throw EFileError(TKind::OpenRead, path, errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) throw EFileError(TKind::OpenRead, path, errno);
    if (!S_ISREG(st.st_mode)) throw EFileError(TKind::OpenRead, path, NotRegularReason(st.st_mode));
    bytes.SetSource(IdentityOf(st));

    // One byte more than the size tells, without a second read, whether the end was reached.
    const auto expected = static_cast<std::size_t>(st.st_size);
    bytes.Reserve(expected + 1);
    std::size_t size = ReadInto(fd.Get(), bytes, 0, expected, path);
    while (size == bytes.Capacity()) {  // the file grew meanwhile: rare, so copying is fine
        bytes.BeforeFilling(bytes.Capacity() * 2, true);
        TFileStoreBytes larger(bytes.Capacity() * 2);
        std::memcpy(larger.Data(), bytes.Data(), size);
        bytes = std::move(larger);
        size = ReadInto(fd.Get(), bytes, size, SIZE_MAX, path);
    }
    bytes.SetSize(size);
}

void CreateTempBeside(const std::string& target, const std::string& shown, TTempFile& temp, std::uint32_t)
{
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".hrefmend-XXXXXX";
    temp.File.Reset(::mkstemp(pattern.data()));
    if (!temp.File) throw EFileError(TKind::OpenWrite, shown, errno);
    temp.Path = pattern;
}

TFileStoreWriter::TImpl::TImpl(const TFilePath& filePath, const std::optional<TFileIdentity>& read,
                               const std::string& backupSuffix)
    : Path(filePath.Shown()), Read(read)
{
    const std::string& path = Path;
    // A symbolic link keeps pointing at the converted file: write where it leads.
    char resolved[PATH_MAX];
    Target = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;

    struct stat st {};
    if (::stat(Target.c_str(), &st) != 0) throw EFileError(TKind::OpenWrite, Path, errno);
    if (!S_ISREG(st.st_mode)) throw EFileError(TKind::OpenWrite, Path, NotRegularReason(st.st_mode));
    // A file without the owner's write bit is read-only, even to the superuser.
    if (!(st.st_mode & S_IWUSR)) throw EFileError(TKind::OpenWrite, Path, EACCES);
    if (st.st_nlink > 1) throw EFileError(TKind::OpenWrite, Path, ManyNamesReason(st.st_nlink));
    {
        TFileHandle probe(::open(Target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
        if (!probe) throw EFileError(TKind::OpenWrite, Path, errno);
    }

    if (!backupSuffix.empty()) {
        // Refused before anything is written; checked again when the backup is made.
        Backup = Target + backupSuffix;
        struct stat existing {};
        if (::lstat(Backup.c_str(), &existing) == 0) throw EFileError(TKind::OpenWrite, Path, BackupExistsReason(Backup));
    }

    CreateTempBeside(Target, Path, Temp);
    CopyUserAttributes(Target, Temp.File.Get(), Path);
    ::fchmod(Temp.File.Get(), st.st_mode & 07777);
    if (::fchown(Temp.File.Get(), st.st_uid, st.st_gid) != 0) {
        // Only the superuser may give a file away; the owner's own file keeps its owner anyway.
    }
}

TTempFile::~TTempFile()
{
    Close();
    if (!HandedOn && !Path.empty()) ::unlink(Path.c_str());
}

bool TTempFile::Close()
{
    if (!File) return true;
    return ::close(File.Release()) == 0;
}

void TFileStoreWriter::TImpl::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(Temp.File.Get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EFileError(TKind::WriteFailed, Path, n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TFileStoreWriter::TImpl::Defer(TFileStoreBatch& deferred)
{
#ifdef __linux__
    // Start the disk writing this content now, while the next pages are
    // converted, so that the batch's sync finds little left to wait for. It
    // only starts the writeback: the sync stays the one durability barrier.
    ::sync_file_range(Temp.File.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (!Temp.Close()) throw EFileError(TKind::WriteFailed, Path, errno);
    deferred.FEntries.push_back({.Path = Path, .Target = Target, .Temp = Temp.Path, .Read = Read, .Backup = Backup});
    Temp.HandedOn = true;  // the batch owns the temporary file now
}

TFileStoreBatch::~TFileStoreBatch()
{
    for (const TEntry& entry : FEntries) ::unlink(entry.Temp.c_str());
}

std::vector<TFileStoreBatch::TOutcome> TFileStoreBatch::CommitAll()
{
    std::vector<TOutcome> outcomes;
    if (FEntries.empty()) return outcomes;
    outcomes.reserve(FEntries.size());
    // One sync per file system holding a pending file: every new content is on
    // disk before any takes its old one's place.
    std::vector<dev_t> synced;
    for (const TEntry& entry : FEntries) {
        struct stat st {};
        if (::stat(entry.Temp.c_str(), &st) != 0) continue;
        if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) continue;
        TFileHandle fd(::open(entry.Temp.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd && ::syncfs(fd.Get()) == 0) synced.push_back(st.st_dev);
    }
    // Putting a page in place waits on the disk (on a file system that
    // discards freed blocks, the replaced page's blocks are freed and discarded
    // within the rename), so a few pages go in at once. Each page is still
    // checked, backed up and renamed in that order, on one thread; the
    // outcomes come back in the order the pages were handed over.
    std::vector<std::optional<EFileError>> errors(FEntries.size());
    std::atomic<std::size_t> next{0};
    // A file handed over twice (under two names) goes in on one thread, in
    // order, so that the second finds the first's content and is refused.
    std::vector<std::string_view> targets;
    for (const TEntry& entry : FEntries) targets.push_back(entry.Target);
    std::sort(targets.begin(), targets.end());
    const bool twice = std::adjacent_find(targets.begin(), targets.end()) != targets.end();
    const std::size_t count = twice ? 1 : std::min<std::size_t>(kPlacingThreads, FEntries.size());
    // Out of memory, say: no more pages are taken, and the first such failure is passed on.
    std::vector<std::exception_ptr> failures(count);
    const auto putPages = [&](std::size_t t) {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < FEntries.size();) {
                const TEntry& entry = FEntries[i];
                errors[i] = PutPendingInPlace(entry.Temp, entry.Target, entry.Path, entry.Read, entry.Backup, synced);
            }
        } catch (...) {
            next = FEntries.size();
            failures[t] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    try {
        for (std::size_t t = 1; t < count; ++t) threads.emplace_back(putPages, t);
    } catch (...) {
        // No more threads to be had: the pages go in on those there are.
    }
    putPages(0);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        outcomes.push_back({.Path = FEntries[i].Path, .Error = std::move(errors[i])});
    FEntries.clear();
    return outcomes;
}

void TFileStoreWriter::TImpl::Commit()
{
    if (::fsync(Temp.File.Get()) != 0) throw EFileError(TKind::WriteFailed, Path, errno);
    if (!Temp.Close()) throw EFileError(TKind::WriteFailed, Path, errno);
    PutInPlace(Temp.Path, Target, Path, Read, Backup);
    // The folder is not synced: should the rename not reach the disk, the old
    // content is still there, whole.
    Temp.HandedOn = true;
}
