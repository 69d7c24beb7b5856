// The platform-independent half of TFileStoreWriter: buffering.
#include "conversion/FileStore.h"

#include "conversion/FileStoreImpl.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdint>

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kBytesGrain = std::size_t{1} << 20;  // a page buffer's size is a multiple of it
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

void TFileStoreBatch::TakeOver(TFileStoreBatch& other)
{
    if (FEntries.empty()) {
        FEntries.swap(other.FEntries);
        return;
    }
    FEntries.reserve(FEntries.size() + other.FEntries.size());
    for (TEntry& entry : other.FEntries) FEntries.push_back(std::move(entry));
    other.FEntries.clear();
}

void TFileStoreBytes::Reserve(std::size_t capacity)
{
    BeforeFilling(capacity, false);
    if (capacity <= FCapacity) return;
    FData.reset();  // the old bytes are not kept: no moment with both buffers
    FStart = nullptr;
    FCapacity = 0;
    FSize = 0;
    // Rounded up, so that the pages of a run seldom need a new buffer: each new
    // one costs a fault for every 4 KiB the next read fills, which is dear
    // under a hypervisor. Memory never touched costs nothing.
    if (capacity <= SIZE_MAX - 2 * kBytesGrain) capacity = (capacity + kBytesGrain - 1) & ~(kBytesGrain - 1);
#ifdef __linux__
    // A large buffer starts on a 2 MiB boundary and is asked for in 2 MiB
    // pages: reading a large page then faults a handful of times, not once for
    // each 4 KiB (3,072 times for 12 MiB). The slack before the boundary is
    // never touched.
    constexpr std::size_t kLargePage = std::size_t{1} << 21;
    if (capacity >= kLargePage && capacity <= SIZE_MAX - 2 * kBytesGrain) {
        FData = std::make_unique_for_overwrite<char[]>(capacity + kLargePage);
        const auto base = reinterpret_cast<std::uintptr_t>(FData.get());
        FStart = FData.get() + (((base + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1}) - base);
        FCapacity = capacity;
        ::madvise(FStart, capacity & ~(kLargePage - 1), MADV_HUGEPAGE);
        return;
    }
#endif
    FData = std::make_unique_for_overwrite<char[]>(capacity);
    FStart = FData.get();
    FCapacity = capacity;
}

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
