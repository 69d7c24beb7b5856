// One run of the command-line converter over a list of files: converting,
// putting new contents in place in batches, and reporting each file and the totals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/FileWalk.h"
#include "cli/LinkCheck.h"
#include "cli/Options.h"
#include "cli/PagePool.h"
#include "conversion/FileConversion.h"
#include "conversion/FileStore.h"

struct TRunTotals {
    std::uint64_t Read = 0, Changed = 0, Failed = 0, Links = 0, BytesRead = 0, BytesWritten = 0;
};

class TLinkCheckWorker;

class TConverterRun {
public:
    // Reports go to `out` (changed files, diffs, the summary) and `err`
    // (failures, the progress line when `err` is a terminal).
    TConverterRun(const CliOptions& options, std::FILE* out, std::FILE* err);
    TConverterRun(const TConverterRun&) = delete;
    TConverterRun& operator=(const TConverterRun&) = delete;

    // Counts a failure that happened before conversion (a folder that can't be read).
    void ReportWalkFailure(const TWalkFailure& failure);
    // Converts the files (several at once, see Threads); a file is reported
    // changed, and counted, once its new content is in place. Reports come in
    // the files' order.
    void ConvertAll(const std::vector<TFilePath>& files);
    // Converts one file on this thread; its new content may wait for the batch.
    void Convert(const TFilePath& file);
    // Puts every waiting new content in place and reports them.
    void CommitBatch();
    void PrintSummary() const;
    // With --check: the links reported, sorted by path and line, and their count.
    // Returns how many there are.
    std::size_t PrintLinkFindings();
    const TRunTotals& Totals() const { return FTotals; }

private:
    struct TChange {
        std::string Path;
        FileConversionResult Result;
    };
    // Reads `file` into `read` and converts it (on any thread); its outcome,
    // a failure too, goes to `page`.
    void ConvertPage(const TFilePath& file, TConvertedPage& page, TCheckedPage& read,
                     ConversionObserver* observer) const;
    // Reports, counts and checks a page converted, in the run's order.
    void Accept(const TFilePath& file, TConvertedPage& page);
    void HandOverBatch();
    void ReportPlaced(const std::vector<TFileStoreBatch::TOutcome>& outcomes);
    // On the converting thread, in the pool's `slot`: checks the page's links
    // with the slot's checker.
    void CheckWhereConverted(const TFilePath& file, std::size_t index, std::size_t slot, TConvertedPage& page,
                             const TCheckedPage& read) const;
    // Checks the links of the page converted, or hands them to the worker.
    void CheckPage(const TFilePath& file, const TConvertedPage& page);
    // A page the check did not see (it could not be read): its turn passes.
    void PassOver();
    void WriteOut(std::string_view text);
    void ReportChanged(const TChange& change);
    void ReportFailure(const std::string& text);
    void ShowProgress(std::size_t done, std::size_t total);
    void ClearProgress();

    const CliOptions& FOptions;
    std::FILE* FOut;
    std::FILE* FErr;
    const LeadBytes FLead;
    const std::vector<std::string> FKeys;
    std::size_t FThreads;  // pages ConvertAll converts at once on threads of their own; 0: on the caller's
    struct TSinglePage {
        TConvertedPage Page;
        TCheckedPage Read;
    };
    std::unique_ptr<TSinglePage> FSingle;  // for Convert
    TFileStoreBatch FDeferred;
    std::vector<TChange> FWaiting;  // one for each content FDeferred holds, in its order
    TFileStoreCommitter FCommitter;
    std::vector<TChange> FPlacing;  // one for each content FCommitter was handed last, in its order
    TRunTotals FTotals;
    std::unique_ptr<TLinkChecker> FChecker;  // with --check
    TLinkCheckWorker* FWorker = nullptr;     // while ConvertAll checks pages on a thread of their own
    bool FCheckedAlongside = false;          // ConvertAll's pages are checked where they are converted
    bool FProgressEnabled;
    bool FProgressShown = false;
    std::uint64_t FStart;
    std::uint64_t FLastProgress = 0;
};

// The text for a failure: the path, what failed and the system's reason.
std::string DescribeFailure(const EFileError& error);
