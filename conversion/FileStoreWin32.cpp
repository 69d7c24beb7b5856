// Win32 file store: the program and the Windows console converter.
#include "conversion/FileStoreWin32.h"

#include <cwchar>
#include <utility>

#include "conversion/FileError.h"
#include "conversion/FileStoreExtras.h"

namespace {

using TKind = EFileError::TKind;

int LastError() { return static_cast<int>(GetLastError()); }

constexpr DWORD kProtectedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// What the old file carried that a person would miss once it is replaced: the
// index setting. The archive bit is set, as any write sets it, so that a backup
// takes the new content. Read-only, hidden and system files are never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool SetDeleteOnClose(HANDLE file, bool remove)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

void ReadFileBytes(const TFilePath& filePath, TFileStoreBytes& bytes)
{
    const std::string& path = filePath.Shown();
    TFileHandle file(OpenExisting(filePath.Wide(), GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN));
    if (!file) throw EFileError(TKind::OpenRead, path, LastError());
    // Only files on disk are pages: reading the console, a pipe or a port (CON,
    // COM1, a named pipe) could wait for ever.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        throw EFileError(TKind::OpenRead, path, std::string("is a device or pipe, not a file on disk"));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info)) throw EFileError(TKind::OpenRead, path, LastError());
    const TFileIdentity source = IdentityOf(info);
    if (source.Size >= std::string().max_size() / 2) throw EFileError(TKind::OpenRead, path, ERROR_NOT_ENOUGH_MEMORY);

    // Nobody can write the file while we hold it, so its size stays as read.
    const std::size_t total = static_cast<std::size_t>(source.Size);
    bytes.Reserve(total);
    std::size_t got = 0;
    while (got < total) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(total - got, 16u << 20));
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.Data() + got, chunk, &read, nullptr))
            throw EFileError(TKind::OpenRead, path, LastError());
        if (read == 0) break;
        got += read;
    }
    bytes.SetSize(got);
    bytes.SetSource(source);
}

TTempFile::~TTempFile()
{
    Close();  // removes a file still marked for deletion
    if (!HandedOn && !Path.empty()) DeleteFileW(Path.c_str());
}

bool TTempFile::Close()
{
    if (!File) return true;
    return CloseHandle(File.Release()) != 0;
}

// Makes a new file of ours beside the target and opens it in one step, with the
// right to remove it: where the folder lets us create a file but not delete
// it, nothing is made.
void CreateTempBeside(const std::wstring& target, const std::string& shown, TTempFile& temp, std::uint32_t attributes)
{
    const std::wstring folder = FolderOf(target);
    static DWORD counter = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        wchar_t name[16];
        swprintf(name, sizeof name / sizeof name[0], L"hmd%04X.tmp", static_cast<unsigned>(++counter & 0xFFFF));
        const std::wstring path = folder + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            temp.Path = path;
            temp.File.Reset(file);
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            throw EFileError(TKind::OpenWrite, shown, static_cast<int>(error));
    }
    throw EFileError(TKind::OpenWrite, shown, ERROR_FILE_EXISTS);
}

namespace {

// Gives the new file the old one's encryption and compression, or raises: a
// page is never rewritten without them.
void CarryAttributes(DWORD oldAttributes, const std::string& shown, TTempFile& temp)
{
    TFileExtrasCalls& calls = TFileExtrasCalls::Current();
    const DWORD attributes = calls.Attributes(temp.File.Get());
    if ((oldAttributes & FILE_ATTRIBUTE_ENCRYPTED) && !(attributes & FILE_ATTRIBUTE_ENCRYPTED))
        throw EFileError(TKind::OpenWrite, shown,
                         std::string("is encrypted, and its new content could not be; left as it is"));
    if ((oldAttributes & FILE_ATTRIBUTE_COMPRESSED) && !(attributes & FILE_ATTRIBUTE_COMPRESSED) &&
        !calls.Compress(temp.File.Get()))
        throw EFileError(TKind::OpenWrite, shown,
                         std::string("is compressed, and its new content could not be; left as it is"));
}

// Gives the new file the old one's named streams, or raises.
void CopyStreams(const std::wstring& target, const std::vector<std::wstring>& streams, const std::string& shown,
                 const TTempFile& temp)
{
    for (const std::wstring& stream : streams)
        if (!TFileExtrasCalls::Current().CopyStream(target, temp.Path, stream))
            throw EFileError(TKind::OpenWrite, shown,
                             "carries the stream " + WideToAnsi(stream) +
                                 ", which could not be copied to its new content; left as it is");
}

// A page another program holds can't be replaced, nor its backup (a second
// name of the held file) removed again: the backup waits until it is free.
void WaitUntilFree(const std::wstring& target, const std::string& shown)
{
    const bool free = RetryWhileHeld(
        [&] {
            const TFileHandle probe(CreateFileW(target.c_str(), DELETE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
            return static_cast<bool>(probe);
        },
        IsHeldByAnother);
    if (!free) throw EFileError(TKind::OpenWrite, shown, LastError());
}

}  // namespace

TFileStoreWriter::TImpl::TImpl(const TFilePath& path, const std::optional<TFileIdentity>& read,
                               const std::string& backupSuffix)
    : Path(path.Shown()), Read(read)
{
    // Opened with the rights the replace needs, deletion included, so that a
    // file we may not replace is refused before anything is made. Fails too
    // when another program holds the file for longer than a moment.
    TFileHandle probe(OpenExisting(path.Wide(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, 0));
    if (!probe) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED &&
            TFileHandle(CreateFileW(path.Wide().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                    nullptr)))
            throw EFileError(TKind::OpenWrite, Path,
                             std::string("may be written but not replaced: its folder gives no right to delete it; "
                                         "left as it is"));
        throw EFileError(TKind::OpenWrite, Path, static_cast<int>(error));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(probe.Get(), &info)) throw EFileError(TKind::OpenWrite, Path, LastError());
    // Checked here, not left to the open: the system lets an administrator (and
    // Wine's root) open a read-only file for writing.
    if (info.dwFileAttributes & (kProtectedAttributes | FILE_ATTRIBUTE_DIRECTORY))
        throw EFileError(TKind::OpenWrite, Path, ERROR_ACCESS_DENIED);
    if (info.nNumberOfLinks > 1) throw EFileError(TKind::OpenWrite, Path, ManyNamesReason(info.nNumberOfLinks));
    Target = NameInFolder(path.Wide(), probe.Get(), IdentityOf(info));
    if (Target.empty())
        throw EFileError(TKind::OpenWrite, Path, std::string("its name in its folder cannot be told; left as it is"));

    TFileExtrasCalls& calls = TFileExtrasCalls::Current();
    const DWORD oldAttributes = calls.Attributes(probe.Get());
    if (!calls.NamedStreams(Target, Streams)) throw EFileError(TKind::OpenWrite, Path, LastError());
    probe.Reset();
    if (!backupSuffix.empty()) {
        // Refused before anything is written; checked again when the backup is made.
        Backup = Target + AnsiToWide(backupSuffix);
        if (GetFileAttributesW(Backup.c_str()) != INVALID_FILE_ATTRIBUTES)
            throw EFileError(TKind::OpenWrite, Path, BackupExistsReason(ShownPath(Backup)));
    }

    CreateTempBeside(Target, Path, Temp, (oldAttributes & FILE_ATTRIBUTE_ENCRYPTED) ? FILE_ATTRIBUTE_ENCRYPTED : 0);
    // Until it is put in place the new file is marked for deletion, so that the
    // system removes it when its handle closes, even when the process is killed.
    if (!SetDeleteOnClose(Temp.File.Get(), true)) throw EFileError(TKind::OpenWrite, Path, LastError());
    CarryAttributes(oldAttributes, Path, Temp);
}

void TFileStoreWriter::TImpl::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 16u << 20));
        DWORD written = 0;
        if (!WriteFile(Temp.File.Get(), bytes.data(), chunk, &written, nullptr) || written == 0)
            throw EFileError(TKind::WriteFailed, Path, LastError());
        bytes.remove_prefix(written);
    }
}

// Windows has no file-system sync to batch on: each file is put in place at once.
void TFileStoreWriter::TImpl::Defer(TFileStoreBatch&)
{
    Commit();
}

TFileStoreBatch::~TFileStoreBatch() = default;

std::vector<TFileStoreBatch::TOutcome> TFileStoreBatch::CommitAll()
{
    return {};
}

// One rename puts the new content in place: at every moment the page's name
// holds either the old content or the new one, whole. (ReplaceFile moves the
// old file aside first and the new one in second: a process killed between the
// two leaves no file under the name.)
//
// The new file keeps the old one's creation time and index setting. Its
// security is what the folder gives a new file, which is what the old file had
// unless someone set rights on that one page by hand: copying those would need
// the right to change rights, which a person who may write a page often lacks,
// and would make such a conversion fail where it can succeed.
void TFileStoreWriter::TImpl::Commit()
{
    if (!FlushFileBuffers(Temp.File.Get())) throw EFileError(TKind::WriteFailed, Path, LastError());
    BY_HANDLE_FILE_INFORMATION old{};
    // The old file deleted meanwhile: its content is not brought back.
    if (!InfoAt(Target, old)) throw EFileError(TKind::OpenWrite, Path, LastError());
    FILE_BASIC_INFO basic{};
    basic.CreationTime.LowPart = old.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(old.ftCreationTime.dwHighDateTime);
    basic.FileAttributes = (old.dwFileAttributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
    // A time or setting not kept is no reason to fail.
    SetFileInformationByHandle(Temp.File.Get(), FileBasicInfo, &basic, sizeof basic);

    // The old content is kept first; then the page is checked just before the
    // replace, and before each further try: another program may save it while
    // we wait for it.
    if (!Backup.empty()) WaitUntilFree(Target, Path);
    const TBackupKind backup = Backup.empty() ? TBackupKind::None : MakeBackup(Target, Backup, Path);
    TBackupUndo undo(backup == TBackupKind::None ? std::wstring() : Backup);
    const DWORD names = backup == TBackupKind::Link ? 2 : 1;
    const auto checkUnchanged = [&] {
        BY_HANDLE_FILE_INFORMATION now{};
        if (!InfoAt(Target, now)) throw EFileError(TKind::OpenWrite, Path, LastError());
        if (Read && IdentityOf(now) != *Read)
            throw EFileError(TKind::OpenWrite, Path, std::string(kChangedSinceReadReason));
        if (now.nNumberOfLinks > names)
            throw EFileError(TKind::OpenWrite, Path, ManyNamesReason(now.nNumberOfLinks - names + 1));
    };
    checkUnchanged();  // while a kill still removes the new file
    if (!SetDeleteOnClose(Temp.File.Get(), false)) throw EFileError(TKind::WriteFailed, Path, LastError());
    // A file marked for deletion takes no new stream: they come last.
    CopyStreams(Target, Streams, Path, Temp);
    if (!Temp.Close()) throw EFileError(TKind::WriteFailed, Path, LastError());

    // A page held for a moment (a virus scanner) is waited for; the system
    // reports that as a sharing violation or as denied access.
    bool firstTry = true;
    const bool replaced = RetryWhileHeld(
        [&] {
            if (!std::exchange(firstTry, false)) checkUnchanged();
            return MoveFileExW(Temp.Path.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                   0;
        },
        [](DWORD error) { return IsHeldByAnother(error) || error == ERROR_ACCESS_DENIED; });
    if (!replaced) throw EFileError(TKind::OpenWrite, Path, LastError());
    Temp.HandedOn = true;
    undo.Keep();
}
