// The platform-independent half of TFileStoreWriter: buffering.
#include "conversion/FileStore.h"

#include "conversion/FileStoreImpl.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}

TFileStoreWriter::TFileStoreWriter(TFilePath path) : FPath(std::move(path)) {}

TFileStoreWriter::~TFileStoreWriter() = default;  // TImpl's destructor removes an uncommitted temporary file

void TFileStoreWriter::Begin()
{
    FImpl = std::make_unique<TImpl>(FPath);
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
    if (!FImpl) FImpl = std::make_unique<TImpl>(FPath);  // an empty new content still replaces the old
    Flush();
    if (deferred) {
        FImpl->Defer(*deferred);
    } else {
        FImpl->Commit();
    }
}
