// The platform-independent half of TFileStoreWriter: buffering.
#include "conversion/FileStore.h"

#include "conversion/FileStoreImpl.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}

std::string ManyNamesReason(std::uint64_t names)
{
    return "has " + std::to_string(names) +
           " names (hard links), and a new file under one name would part it from the others; left as it is";
}

std::string BackupExistsReason(const std::string& backup)
{
    return "its backup " + backup + " exists already; left as it is";
}

const char kChangedSinceReadReason[] = "was changed by another program after it was read; left as that program saved it";

TFileStoreWriter::TFileStoreWriter(TFilePath path, std::optional<TFileIdentity> read, std::string backupSuffix)
    : FPath(std::move(path)), FRead(read), FBackupSuffix(std::move(backupSuffix))
{
}

TFileStoreWriter::~TFileStoreWriter() = default;  // TImpl's destructor removes an uncommitted temporary file

void TFileStoreWriter::Begin()
{
    FImpl = std::make_unique<TImpl>(FPath, FRead, FBackupSuffix);
    FBuffer.reserve(kBufferSize);
}

void TFileStoreWriter::Write(std::string_view bytes)
{
    if (FBuffer.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
        FImpl->WriteAll(bytes);
    } else {
        FBuffer.append(bytes);
    }
    FBytesWritten += bytes.size();
}

void TFileStoreWriter::Flush()
{
    if (FBuffer.empty()) return;
    FImpl->WriteAll(FBuffer);
    FBuffer.clear();
}

void TFileStoreWriter::Commit(TFileStoreBatch* deferred)
{
    if (!FImpl) FImpl = std::make_unique<TImpl>(FPath, FRead, FBackupSuffix);  // an empty new content still replaces the old
    Flush();
    if (deferred) {
        FImpl->Defer(*deferred);
    } else {
        FImpl->Commit();
    }
}
