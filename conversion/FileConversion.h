// Converting one file in place: read it whole, apply the rule to every line,
// and write it back (safely) only when a line changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/FileStorePath.h"
#include "conversion/LineModel.h"

struct FileConversionResult {
    bool Changed = false;
    std::uint64_t LinksRewritten = 0;
    std::uint64_t BytesRead = 0;
    std::uint64_t BytesWritten = 0;  // what was (or, on a dry run, would be) written
};

enum class TWriteMode { Write, DryRun };

class TFileStoreBytes;
class TFileStoreBatch;

// How one file of a run is converted.
struct TConversionContext {
    ConversionObserver* Observer = nullptr;
    TWriteMode Mode = TWriteMode::Write;
    TFileStoreBytes* Buffer = nullptr;         // one buffer for every file of a run
    TFileStoreBatch* Deferred = nullptr;  // new contents put in place in batches
    std::string BackupSuffix = {};        // not empty: each replaced file's old content is kept as NAME + suffix
    LinkObserver* Links = nullptr;        // hears every link the conversion reads
};

// Raises EFileError, naming the file by its shown path. `keys` as MakeLinkKeys gives them.
FileConversionResult ConvertFileInPlace(const TFilePath& path, const std::vector<std::string>& keys,
                                        const LeadBytes& lead, const TConversionContext& context = {});
