// Win32 file store: the program and the Windows console converter.
#include <windows.h>

#include "conversion/FileError.h"
#include "conversion/FileStore.h"
#include "conversion/FileStoreImpl.h"

namespace {

using TKind = EFileError::TKind;

class UniqueFileHandle {
public:
    explicit UniqueFileHandle(HANDLE handle) : FHandle(handle) {}
    ~UniqueFileHandle()
    {
        if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
    }
    UniqueFileHandle(const UniqueFileHandle&) = delete;
    UniqueFileHandle& operator=(const UniqueFileHandle&) = delete;
    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

int LastError() { return static_cast<int>(GetLastError()); }

// The folder part of a UTF-16 path, "\\" kept ("C:\\" stays whole), or "." for a bare name.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep == std::wstring::npos) return L".";
    return path.substr(0, sep + 1);
}

constexpr DWORD kProtectedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

void ReadFileBytes(const TFilePath& filePath, TFileBytes& bytes)
{
    const std::string& path = filePath.Shown();
    UniqueFileHandle file(CreateFileW(filePath.Wide().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) throw EFileError(TKind::OpenRead, path, LastError());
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

SafeFileWriter::TImpl::TImpl(const TFilePath& path) : Path(path.Shown()), Target(path.Wide())
{
    const DWORD attributes = GetFileAttributesW(Target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw EFileError(TKind::OpenWrite, Path, LastError());
    // Checked here, not left to the open below: the system lets an administrator
    // (and Wine's root) open a read-only file for writing.
    if (attributes & (kProtectedAttributes | FILE_ATTRIBUTE_DIRECTORY))
        throw EFileError(TKind::OpenWrite, Path, ERROR_ACCESS_DENIED);
    {
        // Fails when another program holds the file, or we have no right to write it.
        UniqueFileHandle probe(
            CreateFileW(Target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!probe.Valid()) throw EFileError(TKind::OpenWrite, Path, LastError());
    }

    wchar_t temp[MAX_PATH];
    if (!GetTempFileNameW(FolderOf(Target).c_str(), L"hmd", 0, temp)) throw EFileError(TKind::OpenWrite, Path, LastError());
    TempPath = temp;
    File = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) throw EFileError(TKind::OpenWrite, Path, LastError());
}

SafeFileWriter::TImpl::~TImpl()
{
    if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
    if (!Committed && !TempPath.empty()) DeleteFileW(TempPath.c_str());
}

void SafeFileWriter::TImpl::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 16u << 20));
        DWORD written = 0;
        if (!WriteFile(File, bytes.data(), chunk, &written, nullptr) || written == 0)
            throw EFileError(TKind::WriteFailed, Path, LastError());
        bytes.remove_prefix(written);
    }
}

// Windows has no file-system sync to batch on: each file is put in place at once.
void SafeFileWriter::TImpl::Defer(TDeferredCommits&)
{
    Commit();
}

TDeferredCommits::~TDeferredCommits() = default;

std::vector<EFileError> TDeferredCommits::CommitAll()
{
    return {};
}

void SafeFileWriter::TImpl::Commit()
{
    if (!FlushFileBuffers(File)) throw EFileError(TKind::WriteFailed, Path, LastError());
    HANDLE file = File;
    File = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) throw EFileError(TKind::WriteFailed, Path, LastError());

    // ReplaceFile keeps the old file's creation time, attributes and security.
    if (ReplaceFileW(Target.c_str(), TempPath.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        Committed = true;
        return;
    }
    const DWORD error = GetLastError();
    // The old file may already be gone while the new content still has its
    // temporary name: move it into place rather than lose both.
    if (MoveFileExW(TempPath.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Committed = true;
        return;
    }
    throw EFileError(TKind::OpenWrite, Path, static_cast<int>(error));
}
