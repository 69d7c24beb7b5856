// The file store: reading a whole file, and replacing a file's content so that
// a failure at any point leaves the old content intact. Its pieces:
//
//   ReadFileBytes     reads a file into a TFileStoreBytes buffer that a run reuses.
//   TFileStoreWriter  takes the new content of one existing file. It goes to a
//                     temporary file beside the old one (FileStoreImpl.h), is
//                     flushed to disk, and only then takes the old one's place
//                     by one rename, so the name always holds one whole content.
//   TFileStoreBatch   new contents whose flush and rename are deferred, so that
//                     many files share one disk round trip.
//   TFileStoreCommitter  puts one batch in place on a thread of its own while
//                     the caller fills the next.
//
// What a deferred commit means on each platform:
//   POSIX    Commit(&batch) closes the temporary file unflushed and hands it to
//            the batch; the old file stays as it is until CommitAll, which syncs
//            each file system once, then renames each new content into place.
//            A batch destroyed before CommitAll removes its temporary files and
//            leaves every old file as it was.
//   Windows  there is no file-system sync to share, so Commit(&batch) flushes
//            and puts the file in place at once, as Commit() does; the batch
//            stays empty and CommitAll has nothing to report.
// Either way a failure names the file by the path the caller gave
// (EFileError), and a killed process leaves at most a temporary file beside
// the page, never a page cut short.
//
// One implementation per platform: FileStorePosix.cpp, FileStoreWin32.cpp;
// FileStore.cpp holds the writer's buffering, which both share.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/FileError.h"
#include "conversion/FileStorePath.h"
#include "conversion/LineModel.h"

// What tells a file apart, and whether it changed since it was read: the same
// file (device and inode; volume and file index) with the same size and
// last-write time. A page saved meanwhile by another program differs in one
// of them.
struct TFileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t File = 0;
    std::uint64_t Size = 0;
    std::int64_t WriteTime = 0;  // nanoseconds (POSIX), 100-nanosecond units (Windows)
    bool operator==(const TFileIdentity&) const = default;
};

// Asked before a buffer is filled with `capacity` bytes, so that buffers
// filled on several threads at once can be held to a bound over all of them:
// it may wait, and unless the buffer's bytes are to be kept (`keeping`: it
// grows by a copy of them) it may give the buffer memory of its own first.
class TFillGate {
public:
    virtual void BeforeFilling(std::size_t capacity, bool keeping) = 0;

protected:
    ~TFillGate() = default;
};

// A file's bytes, in a buffer that is neither zero-filled first nor grown by copying.
class TFileStoreBytes {
public:
    TFileStoreBytes() = default;
    explicit TFileStoreBytes(std::size_t capacity) { Reserve(capacity); }
    // A buffer moved from is empty: it holds no pointer into the bytes it gave
    // away. The gate stays with the buffer it was given to.
    TFileStoreBytes(TFileStoreBytes&& other) noexcept { *this = std::move(other); }
    TFileStoreBytes& operator=(TFileStoreBytes&& other) noexcept
    {
        FData = std::move(other.FData);
        FStart = std::exchange(other.FStart, nullptr);
        FCapacity = std::exchange(other.FCapacity, 0);
        FSize = std::exchange(other.FSize, 0);
        FSource = other.FSource;
        return *this;
    }
    // Room for at least `capacity` bytes; a buffer that has it already is
    // kept, so one buffer serves a run of files without new pages for each.
    // The bytes it held are gone when it grows.
    void Reserve(std::size_t capacity);
    // Asked by every Reserve of this buffer (none: it is filled freely).
    void SetFillGate(TFillGate* gate) { FGate = gate; }
    void BeforeFilling(std::size_t capacity, bool keeping)
    {
        if (FGate) FGate->BeforeFilling(capacity, keeping);
    }
    char* Data() { return FStart; }
    std::size_t Capacity() const { return FCapacity; }
    void SetSize(std::size_t size) { FSize = size; }
    std::string_view View() const { return std::string_view(FStart, FSize); }
    // The file the bytes were read from, as it was when it was opened.
    const TFileIdentity& Source() const { return FSource; }
    void SetSource(const TFileIdentity& source) { FSource = source; }

private:
    std::unique_ptr<char[]> FData;
    char* FStart = nullptr;  // within FData: where the bytes begin
    std::size_t FCapacity = 0;
    std::size_t FSize = 0;
    TFileIdentity FSource;
    TFillGate* FGate = nullptr;
};

// Reads the file's bytes into `bytes`, and notes which file they came from. The
// file is opened for reading only, and other programs may read it meanwhile but
// not write it; one that holds it for a moment (a virus scanner) is waited for,
// a second at most. Raises EFileError(OpenRead).
void ReadFileBytes(const TFilePath& path, TFileStoreBytes& bytes);

// New contents waiting to take the place of old ones. Flushing each file to
// disk on its own costs a disk round trip per file; a batch is flushed with
// one file-system sync and then put in place. Until then every old file is
// whole, and a new content left behind (a killed process) lies beside it.
class TFileStoreBatch {
public:
    TFileStoreBatch() = default;
    ~TFileStoreBatch();  // removes what was never put in place
    TFileStoreBatch(const TFileStoreBatch&) = delete;
    TFileStoreBatch& operator=(const TFileStoreBatch&) = delete;

    std::size_t Pending() const { return FEntries.size(); }
    // Takes `other`'s pending contents after this batch's own, leaving it empty.
    void TakeOver(TFileStoreBatch& other);
    struct TOutcome {
        std::string Path;                 // as the writer was given it
        std::optional<EFileError> Error;  // none: the new content is in place; else the old file stays as it was
    };
    // Flushes the pending contents to disk and puts each in place; gives one
    // outcome per pending content, in the order they were handed over. The
    // batch is empty afterwards.
    std::vector<TOutcome> CommitAll();

private:
    friend class TFileStoreWriter;
    friend class TFileStoreCommitter;
    struct TEntry {
        std::string Path;    // as the caller named it
        std::string Target;  // the file replaced
        std::string Temp;    // the new content
        std::optional<TFileIdentity> Read;  // the file as it was read
        std::string Backup;                 // where the old content is kept; empty: nowhere
    };
    std::vector<TEntry> FEntries;
};

// Puts batches in place on a thread of its own, one batch at a time, so that
// the next pages are read and converted while the disk takes the last ones
// (on Windows, where a batch is always empty, there is nothing to wait for and
// no thread). A batch handed over is in the same state as one given to
// CommitAll: every old file whole until its new content takes its place.
class TFileStoreCommitter {
public:
    TFileStoreCommitter();
    ~TFileStoreCommitter();  // waits for the batch in hand; what it did not put in place is removed
    TFileStoreCommitter(const TFileStoreCommitter&) = delete;
    TFileStoreCommitter& operator=(const TFileStoreCommitter&) = delete;

    // Whether the batch handed over last is still being put in place.
    bool Busy() const;
    // Waits for the batch handed over before (its outcomes are given back),
    // then takes over `batch`'s pending contents, leaving `batch` empty, and
    // starts putting them in place.
    std::vector<TFileStoreBatch::TOutcome> Start(TFileStoreBatch& batch);
    // Waits for the batch handed over last and gives its outcomes, as
    // CommitAll does (none when there is none); passes on what CommitAll raised.
    std::vector<TFileStoreBatch::TOutcome> Finish();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// A TextWriter whose text replaces the content of one existing file on Commit.
// Until then the file is untouched; a writer destroyed without Commit removes
// its temporary file.
//
// The new content goes where the old one is, under the name the folder holds
// for it (not the spelling it was given in: another letter case, a short
// name), and through a symbolic link to the file it names; the link stays a
// link. A file is refused, and left as it is, when:
//   - it is read-only (or, on Windows, hidden or system), or another program
//     holds it for longer than a moment (on Windows five tries within 750
//     milliseconds, for a virus scanner or an indexer);
//   - it has more than one name (hard links): a new file under one name would
//     part it from the others, which would keep the old content;
//   - given `read`, it is no longer the file that was read (another program
//     saved it meanwhile): checked just before the new content takes its
//     place, in a batch too;
//   - what it carries beside its content cannot be carried over to the new
//     file: on Windows named streams (a browser's mark on a downloaded page),
//     encryption, compression; on Linux user attributes (where a browser
//     notes a page's address);
//   - on Windows, the folder lets us write it but not delete it, so that it
//     could not be replaced (nor a temporary file of ours removed).
// Each refusal is EFileError(OpenWrite) with the reason in words.
//
// Given a `backupSuffix`, the old content is kept beside the file as NAME +
// suffix just before the new one takes its place: a second name for the old
// file where the file system has them, else a copy written under a temporary
// name and renamed into place, so that the backup's name never holds part of
// a content. An existing backup is never replaced: the file is refused, and
// left as it is. When the replace fails, the backup made for it is removed.
class TFileStoreWriter final : public TextWriter {
public:
    explicit TFileStoreWriter(TFilePath path, std::optional<TFileIdentity> read = std::nullopt,
                              std::string backupSuffix = {});
    ~TFileStoreWriter() override;
    TFileStoreWriter(const TFileStoreWriter&) = delete;
    TFileStoreWriter& operator=(const TFileStoreWriter&) = delete;

    // Checks that the file may be written (a read-only, hidden or system file,
    // or one another program holds, may not: EFileError(OpenWrite)) and creates
    // the temporary file.
    void Begin() override;
    // Raises EFileError(WriteFailed) when the disk takes less than it is given.
    void Write(std::string_view bytes) override;
    // Puts the new content in place of the old, or hands it to `deferred` to be
    // put in place with a batch.
    void Commit(TFileStoreBatch* deferred = nullptr);

    std::uint64_t BytesWritten() const { return FBytesWritten; }

private:
    struct TImpl;
    void Flush();

    TFilePath FPath;
    std::optional<TFileIdentity> FRead;
    std::string FBackupSuffix;
    std::unique_ptr<TImpl> FImpl;
    std::string FBuffer;
    std::uint64_t FBytesWritten = 0;
};
