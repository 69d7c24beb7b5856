// Reading a whole file, and replacing a file's content so that a failure at
// any point leaves the old content intact: the new content goes to a temporary
// file beside the old one, is flushed to disk, and only then takes its place.
// One implementation per platform (FileStorePosix.cpp, FileStoreWin32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/FileError.h"
#include "conversion/FileStorePath.h"
#include "conversion/LineModel.h"

// A file's bytes, in a buffer that is neither zero-filled first nor grown by copying.
class TFileBytes {
public:
    TFileBytes() = default;
    explicit TFileBytes(std::size_t capacity) { Reserve(capacity); }
    // Room for `capacity` bytes; a buffer that has it already is kept, so one
    // buffer serves a run of files without new pages for each.
    void Reserve(std::size_t capacity)
    {
        if (capacity <= FCapacity) return;
        FData = std::make_unique_for_overwrite<char[]>(capacity);
        FCapacity = capacity;
    }
    char* Data() { return FData.get(); }
    std::size_t Capacity() const { return FCapacity; }
    void SetSize(std::size_t size) { FSize = size; }
    std::string_view View() const { return std::string_view(FData.get(), FSize); }

private:
    std::unique_ptr<char[]> FData;
    std::size_t FCapacity = 0;
    std::size_t FSize = 0;
};

// Reads the file's bytes into `bytes`. The file is opened for reading only, and
// other programs may read it meanwhile but not write it. Raises EFileError(OpenRead).
void ReadFileBytes(const TFilePath& path, TFileBytes& bytes);

// New contents waiting to take the place of old ones. Flushing each file to
// disk on its own costs a disk round trip per file; a batch is flushed with
// one file-system sync and then put in place. Until then every old file is
// whole, and a new content left behind (a killed process) lies beside it.
class TDeferredCommits {
public:
    TDeferredCommits() = default;
    ~TDeferredCommits();  // removes what was never put in place
    TDeferredCommits(const TDeferredCommits&) = delete;
    TDeferredCommits& operator=(const TDeferredCommits&) = delete;

    std::size_t Pending() const { return FEntries.size(); }
    struct TFailure {
        std::size_t Index;  // of the content among those pending, in the order they were handed over
        EFileError Error;
    };
    // Flushes the pending contents to disk and puts each in place; returns the
    // failures of those that could not be (their old files stay as they were).
    std::vector<TFailure> CommitAll();

private:
    friend class SafeFileWriter;
    struct TEntry {
        std::string Path;    // as the caller named it
        std::string Target;  // the file replaced
        std::string Temp;    // the new content
    };
    std::vector<TEntry> FEntries;
};

// A TextWriter whose text replaces the content of one existing file on Commit.
// Until then the file is untouched; a writer destroyed without Commit removes
// its temporary file.
class SafeFileWriter final : public TextWriter {
public:
    explicit SafeFileWriter(TFilePath path);
    ~SafeFileWriter() override;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Checks that the file may be written (a read-only, hidden or system file,
    // or one another program holds, may not: EFileError(OpenWrite)) and creates
    // the temporary file.
    void Begin() override;
    // Raises EFileError(WriteFailed) when the disk takes less than it is given.
    void Write(std::string_view bytes) override;
    // Puts the new content in place of the old, or hands it to `deferred` to be
    // put in place with a batch.
    void Commit(TDeferredCommits* deferred = nullptr);

    std::uint64_t BytesWritten() const { return FBytesWritten; }

private:
    struct TImpl;
    void Flush();

    TFilePath FPath;
    std::unique_ptr<TImpl> FImpl;
    std::string FBuffer;
    std::uint64_t FBytesWritten = 0;
};
