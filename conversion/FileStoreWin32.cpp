// Win32 file store: the program and the Windows console converter.
#include <windows.h>

#include <cwchar>

#include "conversion/FileError.h"
#include "conversion/FileStore.h"
#include "conversion/FileStoreImpl.h"

namespace {

using TKind = EFileError::TKind;

int LastError() { return static_cast<int>(GetLastError()); }

// The folder part of a UTF-16 path with its separator ("C:\x.html" gives "C:\"),
// or "." for a bare name.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep == std::wstring::npos) return L".";
    return path.substr(0, sep + 1);
}

constexpr DWORD kProtectedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

void ReadFileBytes(const TFilePath& filePath, TFileStoreBytes& bytes)
{
    const std::string& path = filePath.Shown();
    TFileHandle file(CreateFileW(filePath.Wide().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) throw EFileError(TKind::OpenRead, path, LastError());
    // Only files on disk are pages: reading the console, a pipe or a port (CON,
    // COM1, a named pipe) could wait for ever.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        throw EFileError(TKind::OpenRead, path, std::string("is a device or pipe, not a file on disk"));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) throw EFileError(TKind::OpenRead, path, LastError());
    if (static_cast<unsigned long long>(size.QuadPart) >= std::string().max_size() / 2)
        throw EFileError(TKind::OpenRead, path, ERROR_NOT_ENOUGH_MEMORY);

    // Nobody can write the file while we hold it, so its size stays as read.
    bytes.Reserve(static_cast<std::size_t>(size.QuadPart));
    std::size_t got = 0;
    const std::size_t total = static_cast<std::size_t>(size.QuadPart);
    while (got < total) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(total - got, 16u << 20));
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.Data() + got, chunk, &read, nullptr))
            throw EFileError(TKind::OpenRead, path, LastError());
        if (read == 0) break;
        got += read;
    }
    bytes.SetSize(got);
}

TTempFile::~TTempFile()
{
    Close();
    if (!HandedOn && !Path.empty()) DeleteFileW(Path.c_str());
}

bool TTempFile::Close()
{
    if (!File) return true;
    return CloseHandle(File.Release()) != 0;
}

namespace {

// Makes a new file of ours beside the target and opens it in one step, so that
// there is never a file of ours without a handle on it (a name reserved first
// and opened second stays behind when the second step fails).
void CreateTempBeside(const std::wstring& target, const std::string& shown, TTempFile& temp)
{
    const std::wstring folder = FolderOf(target);
    static DWORD counter = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        wchar_t name[16];
        swprintf(name, sizeof name / sizeof name[0], L"hmd%04X.tmp", static_cast<unsigned>(++counter & 0xFFFF));
        const std::wstring path = folder + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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

// What the old file carried that a person would miss once it is replaced: the
// index setting. The archive bit is set, as any write sets it, so that a backup
// takes the new content. Read-only, hidden and system files are never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

TFileStoreWriter::TImpl::TImpl(const TFilePath& path) : Path(path.Shown()), Target(path.Wide())
{
    const DWORD attributes = GetFileAttributesW(Target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw EFileError(TKind::OpenWrite, Path, LastError());
    // Checked here, not left to the open below: the system lets an administrator
    // (and Wine's root) open a read-only file for writing.
    if (attributes & (kProtectedAttributes | FILE_ATTRIBUTE_DIRECTORY))
        throw EFileError(TKind::OpenWrite, Path, ERROR_ACCESS_DENIED);
    {
        // Fails when another program holds the file, or we have no right to write it.
        TFileHandle probe(
            CreateFileW(Target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!probe) throw EFileError(TKind::OpenWrite, Path, LastError());
    }
    CreateTempBeside(Target, Path, Temp);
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
    WIN32_FILE_ATTRIBUTE_DATA old{};
    // The old file deleted meanwhile: its content is not brought back.
    if (!GetFileAttributesExW(Target.c_str(), GetFileExInfoStandard, &old))
        throw EFileError(TKind::OpenWrite, Path, LastError());
    SetFileTime(Temp.File.Get(), &old.ftCreationTime, nullptr, nullptr);  // a time not kept is no reason to fail
    if (!Temp.Close()) throw EFileError(TKind::WriteFailed, Path, LastError());
    SetFileAttributesW(Temp.Path.c_str(), (old.dwFileAttributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE);

    if (!MoveFileExW(Temp.Path.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EFileError(TKind::OpenWrite, Path, LastError());
    Temp.HandedOn = true;
}
